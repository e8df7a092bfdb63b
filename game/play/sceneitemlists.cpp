// The shown item list: its cells, their colours by whether the player can
// reach the item now, and the move from one list to the next.

#include "core/files/log.h"
#include "core/windows/text.h"
#include "game/data/gameprogress.h"
#include "game/play/autotypedcell.h"
#include "game/play/gametutor.h"
#include "game/play/itemlist.h"
#include "game/play/itemlistdisplay.h"
#include "game/play/maingameres.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/button.h"
#include "game/play/pictmix.h"

using namespace gameevent;

namespace {

TText* MakeCellText(const ItemList_t& list, const std::string& value, const TRgbaColor& colour, bool centred) {
  auto* text = new TText();
  const int32_t w = list.rect.right - list.rect.left, h = list.rect.bottom - list.rect.top;
  // A list without a size still gets a block, so that its cells can type.
  text->Setup(TSharedString(value.c_str()), w > 0 ? w : 1, h > 0 ? h : 1, centred ? 1 : 0,
              TSharedString(list.fontName.c_str()), list.lineHeight, colour);
  return text;
}

bool ShownAsCell(const ListItem_t& item) {
  return item.questType == ListItem_t::kOrdinary || item.showExplainingText;
}

}  // namespace

LocInfo_t& MainGameRes_t::CurrentRecord() { return GetGameProgress().GetLocInfo(TSharedString(locationName.c_str())); }

void MainGameRes_t::DeleteListCells() {
  for (ListCell_t* cell : listCells) delete cell;
  listCells.clear();
}

ListCell_t* MainGameRes_t::FindListCell(const ListItem_t* item) const {
  if (!item) return nullptr;
  for (ListCell_t* cell : listCells)
    if (cell->item == item) return cell;
  return nullptr;
}

void MainGameRes_t::SetCellText(ListCell_t* cell, const std::string& value) {
  if (cell->text) cell->text->SetText(TSharedString(value.c_str()));
  if (cell->foundText && cell->foundText != cell->text) cell->foundText->SetText(TSharedString(value.c_str()));
}

ListCell_t* MainGameRes_t::AddListCell(ItemList_t* list, ListItem_t* item, TText* normal, TText* found, bool typed) {
  auto* cell = new ListCell_t(normal ? std::string(normal->GetText().CStr()) : std::string());
  cell->item = item;
  cell->text = normal;
  cell->foundText = found;
  cell->lineHeight = list->lineHeight;
  cell->SetTypingSound(typingInterval, typingSound);
  cell->SetTyping(typed);
  cell->SetTimes(0, textDelayAfterObliterate, list->pauseBeforeObliterating);
  if (scenePaused) cell->PauseSound(true);
  listCells.push_back(cell);
  return cell;
}

void MainGameRes_t::AddItemCell(ItemList_t* list, ListItem_t* item) {
  const std::string value = item->GetDisplayText();
  // The cell's rectangle centres an item's line (ListCell_t::SetRect); a
  // centred block as well would push the text right by half the space left.
  TText* normal = MakeCellText(*list, value, item->art ? artListColor : list->color, false);
  TText* found = MakeCellText(*list, value, obliterateColor, false);
  AddListCell(list, item, normal, found, true);
  if (item->startPictAnimation && !item->instances.empty() && picts)
    if (PictSmall_t* pict = picts->FindPict(item->instances.front().name)) pict->ShowFrame(false, 0);
}

void MainGameRes_t::BuildListCells() {
  DeleteListCells();
  ItemList_t* list = GetCurrentList();
  if (!list) return;
  if (list->collectMode == ItemList_t::kPair || list->collectMode == ItemList_t::kSolvePuzzle) {
    const std::string heading = list->GetCommonText();
    TText* normal = MakeCellText(*list, heading, list->color, true);
    TText* found = MakeCellText(*list, heading, obliterateColor, true);
    const bool notStarted = CurrentRecord().listDone == 0 && !list->IsStarted();
    const bool puzzle = list->collectMode == ItemList_t::kSolvePuzzle;
    ListCell_t* cell = AddListCell(list, nullptr, normal, found, !(puzzle && notStarted));
    if (puzzle) {
      for (size_t i = 0; i < list->items.size(); ++i) {
        const ListItem_t* item = list->items[i];
        if (item->questType == ListItem_t::kOrdinary && item->done)
          cell->AddPendingLetters({item->text, static_cast<int32_t>(i), false, list->puzzleString});
      }
      if (notStarted) cell->ProcessPendingLetters();
    }
  } else {
    auto addAll = [&](const std::vector<ListItem_t*>& items) {
      for (ListItem_t* item : items)
        if (ShownAsCell(*item) && (itemTextPause == 0 || !item->done)) AddItemCell(list, item);
    };
    addAll(list->items);
    addAll(list->waitingItems);
  }
  if (picts) list->ShowPictsAtVisibleMoment(picts);
  OpenPortalItemPortal();
  LayoutListCells();
}

void MainGameRes_t::AddCellsForNewItems() {
  ItemList_t* list = GetCurrentList();
  if (!list || list->collectMode != ItemList_t::kOrdinary) return;
  bool added = false;
  for (ListItem_t* item : list->items) {
    if (!ShownAsCell(*item) || item->done || FindListCell(item)) continue;
    AddItemCell(list, item);
    added = true;
  }
  if (added) LayoutListCells();
}

void MainGameRes_t::LayoutListCells() {
  const ItemList_t* list = GetCurrentList();
  if (!list) return;
  for (size_t k = 0; k < listCells.size(); ++k) {
    const TPixelRect r =
        ListCellRect(static_cast<int32_t>(k), list->rect, list->numRows, list->lineShiftX, list->lineShiftY);
    listCells[k]->SetRect(r.left, r.top, r.right, r.bottom);
  }
}

bool MainGameRes_t::IsPictAccessible(const PictSmall_t* pict, int32_t depth) const {
  if (!pict) return false;
  if (!pict->forTool.empty()) return PanesHaveTool(pict->forTool, true);
  if (pict->visible && !pict->dependOn.empty() && picts && depth < 64) {
    const PictSmall_t* q = picts->FindPict(pict->dependOn);
    if (!q) return false;
    if (!q->forTool.empty()) return PanesHaveTool(q->forTool, true);
    // Follow the chain of dependencies to its last picture (bounded: a cycle ends it).
    const PictSmall_t* r = q;
    for (int32_t steps = 0; steps < 64 && !r->dependOn.empty(); ++steps) {
      const PictSmall_t* next = picts->FindPict(r->dependOn);
      if (!next) break;
      r = next;
    }
    return r->forTool.empty() || PanesHaveTool(r->forTool, true);
  }
  return pict->active;
}

void MainGameRes_t::RefreshItemAccess() {
  if (!toolsPane) return;
  ItemList_t* list = GetCurrentList();
  if (!list) return;
  LocInfo_t& record = CurrentRecord();
  record.accessibleCount = 0;
  auto openPict = [&](const ListItem_t* item) -> PictSmall_t* {
    for (const ListInstance_t& instance : item->instances)
      if (!instance.found && !instance.touched) return picts ? picts->FindPict(instance.name) : nullptr;
    return nullptr;
  };
  if (list->collectMode == ItemList_t::kOrdinary) {
    for (ListCell_t* cell : listCells) {
      ListItem_t* item = cell->item;
      if (!item || !ShownAsCell(*item) || item->done) continue;
      PictSmall_t* pict = openPict(item);
      const bool accessible = IsPictAccessible(pict, 0);
      if (pict) pict->active = accessible;
      if (cell->text) cell->text->SetColor(accessible ? list->color : inaccessibleColor);
      if (accessible) ++record.accessibleCount;
    }
  } else {
    for (const ListItem_t* item : list->items)
      if (!item->done && IsPictAccessible(openPict(item), 0)) record.accessibleCount = 1;
  }
  if (list->allowAccessToPortal && !OpenPortalItemPortal()) RefreshPortals(record.accessibleCount > 0);
}

bool MainGameRes_t::AreFreeItemsDone() const {
  const ItemList_t* list = GetCurrentList();
  if (!list) return true;
  for (const ListItem_t* item : list->items) {
    if (item->done || item->questType == ListItem_t::kQuest || item->questType == ListItem_t::kQuestIdle) continue;
    for (const ListInstance_t& instance : item->instances) {
      if (instance.found) continue;
      const PictSmall_t* pict = picts ? picts->FindPict(instance.name) : nullptr;
      if (pict && pict->forTool.empty() && pict->dependOn.empty()) return false;
    }
  }
  return true;
}

bool MainGameRes_t::IsLastListDone() {
  ItemList_t* list = GetCurrentList();
  return list && currentList + 1 >= lists.size() && list->CompleteIdleQuests();
}

void MainGameRes_t::RefreshPortals(bool someAccessible) {
  if (portals.Empty()) return;
  if (IsLastListDone() && portals.BlinkAfterAllItems()) return;
  if (toolsPane)
    for (const Tool_t* tool : toolsPane->GetTools())
      if (tool->button && tool->button->IsVisible() && portals.BlinkForTool(tool->id)) return;
  if (someAccessible) return;
  if (!portals.BlinkFreeOfTool(GetCurrentList())) portals.BlinkAny();
}

bool MainGameRes_t::OpenPortalItemPortal() {
  const ItemList_t* list = GetCurrentList();
  if (!list || listCells.size() != 1 || list->items.empty()) return false;
  const ListItem_t* first = list->items.front();
  if (first->done || first->questType != ListItem_t::kQuestPortal || first->instances.empty()) return false;
  PictSmall_t* pict = picts ? picts->FindPict(first->instances.front().name) : nullptr;
  if (!pict || !portals.BlinkPortalOf(pict)) return false;
  return true;
}

void MainGameRes_t::SkipSecretToolLists() {
  while (secretToolsPane && currentList + 1 < lists.size()) {
    ItemList_t* list = GetCurrentList();
    if (!list || list->showIfAbsentTool.empty() || !secretToolsPane->HasTool(list->showIfAbsentTool, false)) return;
    for (ListItem_t* item : list->items) item->MarkAllFound();
    ++currentList;
  }
}

void MainGameRes_t::StepBackForSecretTool() {
  if (!secretToolsPane || currentList == 0 || currentList > lists.size()) return;
  ItemList_t* previous = lists[currentList - 1];
  if (previous->showIfAbsentTool.empty() || secretToolsPane->HasTool(previous->showIfAbsentTool, false)) return;
  for (ListItem_t* item : previous->items) item->ResetFound();
  --currentList;
}

void MainGameRes_t::AdvanceItemList(float dt) {
  while (listCells.empty() && currentList + 1 < lists.size()) {
    ItemList_t* current = GetCurrentList();
    if (!current || !current->CompleteIdleQuests()) return;
    SetQuestHint(false, false);
    ++currentList;
    SkipSecretToolLists();
    ItemList_t* next = GetCurrentList();
    if (next->CompleteIdleQuests()) continue;
    const bool paused = next->pauseBeforeEnter > 0 && next->pauseTimer < next->pauseBeforeEnter;
    const bool elsewhere = next->numScreenToEnter > 0 && next->numScreenToEnter != currentScreen;
    if (currentList != 0 && (paused || elsewhere)) {
      if (next->tutorMayShowBeforeList && next->pauseTimer == 0)
        RaiseEvent(kChangeItemsList, next->name, kNoNumber, false, false);
      next->pauseTimer += dt;
      --currentList;
      return;
    }
    BuildListCells();
    RefreshItemAccess();
    LogPrintf("scene: list %u '%s' comes in", currentList, next->name.c_str());
    if (screenInfo) screenInfo->SetItemLists(next, picts, toolsPane);
    SetQuestHint(true, false);
    RaiseEvent(kChangeItemsList, next->name, kNoNumber, false, false);
    CurrentRecord().listDone = 0;
    if (picts) next->SetupQuestDetectors(picts);
    return;
  }
  if (listCells.empty() && currentList + 1 >= lists.size() && !lists.empty() && !IsSecretPaneMoving()) {
    const ItemList_t* current = GetCurrentList();
    RaiseEvent(kFinishItemsList, current ? current->name : std::string(), kNoNumber, false, false);
  }
}

bool MainGameRes_t::ShowPendingItemInfo() {
  GameProgress_t& progress = GetGameProgress();
  ItemList_t* list = GetCurrentList();
  if (progress.itemMessOnEnterLoc.IsEmpty() || !list) return false;
  const std::string name = progress.itemMessOnEnterLoc.CStr();
  progress.itemMessOnEnterLoc = TSharedString();
  const int32_t index = list->FindItemByInstance(name);
  PictSmall_t* pict = picts ? picts->FindPict(name) : nullptr;
  if (index < 0 || !pict) return false;
  ShowToolNotice(pict->name, list->GetItem(index)->showInfo, pict->tool);
  return true;
}

void MainGameRes_t::SyncToolPanes() {
  const bool freeDone = AreFreeItemsDone();
  CurrentRecord().freeItemsDone = freeDone ? 1 : 0;
  for (ToolsPane_t* pane : {toolsPane, secretToolsPane}) {
    if (!pane) continue;
    pane->CheckPresence();
    if (pane->IsShown() != freeDone) pane->SetToolsVisible(freeDone, nullptr);
    pane->SortTools("");
  }
  if (screenInfo) screenInfo->SetItemLists(GetCurrentList(), picts, toolsPane);
}
