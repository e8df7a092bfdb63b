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

// Builds a new text block sized to the list's rectangle, for the caller to hand to a cell. A
// centred block passes alignment 1, any other passes 0. For example, a rect from left 10 to right
// 210 gives a width of 200, and a rect with right equal to left gives a width of 1.
TText* MakeCellText(const ItemList_t& list, const std::string& value, const TRgbaColor& colour, bool centred) {
  auto* text = new TText();
  const int32_t w = list.rect.right - list.rect.left, h = list.rect.bottom - list.rect.top;
  // A list without a size still gets a block, so that its cells can type.
  text->Setup(TSharedString(value.c_str()), w > 0 ? w : 1, h > 0 ? h : 1, centred ? 1 : 0,
              TSharedString(list.fontName.c_str()), list.lineHeight, colour);
  return text;
}

// Ordinary items get a cell in every case, while quest items get one only when they carry
// explaining text. The same test picks the items that BuildListCells, AddCellsForNewItems and
// RefreshItemAccess work on.
bool ShownAsCell(const ListItem_t& item) {
  return item.questType == ListItem_t::kOrdinary || item.showExplainingText;
}

}  // namespace

// Looks up the progress record of this location by its name and returns a reference into the game
// progress. Several methods write counters and flags through it.
LocInfo_t& MainGameRes_t::CurrentRecord() { return GetGameProgress().GetLocInfo(TSharedString(locationName.c_str())); }

// Clearing written lets Update log "written" again once the next set of cells has finished typing.
void SceneItems_t::DeleteCells() {
  for (ListCell_t* cell : cells) delete cell;
  cells.clear();
  written = false;
}

// A null item returns at once, so the item-less heading cell of a pair or puzzle list is never
// found this way. The search is linear over the cells in layout order.
ListCell_t* SceneItems_t::FindCell(const ListItem_t* item) const {
  if (!item) return nullptr;
  for (ListCell_t* cell : cells)
    if (cell->item == item) return cell;
  return nullptr;
}

// The second check keeps one block from being set twice when the normal and found texts are the
// same object.
void MainGameRes_t::SetCellText(ListCell_t* cell, const std::string& value) {
  if (cell->text) cell->text->SetText(TSharedString(value.c_str()));
  if (cell->foundText && cell->foundText != cell->text) cell->foundText->SetText(TSharedString(value.c_str()));
}

// The cell starts with the normal block's text, or empty when there is none. Typing sound,
// interval and obliterate delay come from the shared item settings, and the pause before
// obliterating comes from the list. Cells are appended, so the order in which they are added is
// their slot order in LayoutListCells.
ListCell_t* MainGameRes_t::AddListCell(ItemList_t* list, ListItem_t* item, TText* normal, TText* found, bool typed) {
  auto* cell = new ListCell_t(normal ? std::string(normal->GetText().CStr()) : std::string());
  cell->item = item;
  cell->text = normal;
  cell->foundText = found;
  cell->lineHeight = list->lineHeight;
  cell->SetTypingSound(items.typingInterval, items.typingSound);
  cell->SetTyping(typed);
  cell->SetTimes(0, items.textDelayAfterObliterate, list->pauseBeforeObliterating);
  // A cell added while the scene is paused starts with its sound paused, as the cells already
  // there are.
  if (pause.on) cell->PauseSound(true);
  items.cells.push_back(cell);
  return cell;
}

// An art item's normal block uses artColor instead of the list colour, and the found block uses
// obliterateColor. The cell is added with typing on.
void MainGameRes_t::AddItemCell(ItemList_t* list, ListItem_t* item) {
  const std::string value = item->GetDisplayText();
  // The cell's rectangle centres an item's line (ListCell_t::SetRect); a
  // centred block as well would push the text right by half the space left.
  TText* normal = MakeCellText(*list, value, item->art ? items.artColor : list->color, false);
  TText* found = MakeCellText(*list, value, items.obliterateColor, false);
  AddListCell(list, item, normal, found, true);
  // Only the picture of the item's first instance gets ShowFrame(false, 0). This needs the item's
  // flag, at least one instance and a picture mix.
  if (item->startPictAnimation && !item->instances.empty() && pictures.mix)
    if (PictSmall_t* pict = pictures.mix->FindPict(item->instances.front().name)) pict->ShowFrame(false, 0);
}

// Rebuilds every cell from scratch. A pair or puzzle list gets one centred heading cell with no
// item. Any other list gets one cell per shown item, followed by its waiting items. Then it shows
// the pictures due at this moment, tries the quest-portal blink and lays the cells out.
void MainGameRes_t::BuildListCells() {
  items.DeleteCells();
  ItemList_t* list = items.Current();
  if (!list) return;
  if (list->collectMode == ItemList_t::kPair || list->collectMode == ItemList_t::kSolvePuzzle) {
    const std::string heading = list->GetCommonText();
    TText* normal = MakeCellText(*list, heading, list->color, true);
    TText* found = MakeCellText(*list, heading, items.obliterateColor, true);
    // A puzzle counts as not started only while the record's listDone is 0 and the list itself
    // reports it has not started.
    const bool notStarted = CurrentRecord().listDone == 0 && !list->IsStarted();
    const bool puzzle = list->collectMode == ItemList_t::kSolvePuzzle;
    // Typing is off only for a puzzle that has not started. Its heading then shows the letters of
    // items already done at once, through ProcessPendingLetters, instead of typing them in.
    ListCell_t* cell = AddListCell(list, nullptr, normal, found, !(puzzle && notStarted));
    if (puzzle) {
      for (size_t i = 0; i < list->items.size(); ++i) {
        const ListItem_t* item = list->items[i];
        // Each done ordinary item queues its text with its index in the list. For example, with
        // items 0 and 2 done, letters are queued for 0 and then for 2, in list order.
        if (item->questType == ListItem_t::kOrdinary && item->done)
          cell->AddPendingLetters({item->text, static_cast<int32_t>(i), false, list->puzzleString});
      }
      if (notStarted) cell->ProcessPendingLetters();
    }
  } else {
    auto addAll = [&](const std::vector<ListItem_t*>& entries) {
      for (ListItem_t* item : entries)
        if (ShownAsCell(*item) && (items.textPause == 0 || !item->done)) AddItemCell(list, item);
    };
    addAll(list->items);
    addAll(list->waitingItems);
  }
  if (pictures.mix) list->ShowPictsAtVisibleMoment(pictures.mix);
  // Called here only for its blinking; the result does not matter.
  OpenPortalItemPortal();
  LayoutListCells();
}

// Works only for ordinary lists and only on list->items, not waitingItems. Each shown, undone item
// that has no cell yet gets one at the end of the cells, and the cells are laid out again only if
// something was added.
void MainGameRes_t::AddCellsForNewItems() {
  ItemList_t* list = items.Current();
  if (!list || list->collectMode != ItemList_t::kOrdinary) return;
  bool added = false;
  for (ListItem_t* item : list->items) {
    if (!ShownAsCell(*item) || item->done || items.FindCell(item)) continue;
    AddItemCell(list, item);
    added = true;
  }
  if (added) LayoutListCells();
}

// A cell's slot comes from its index in cells, through ListCellRect with the list's rows and line
// shifts. After a faded cell is erased, the cells behind it move up one slot on the next layout.
void MainGameRes_t::LayoutListCells() {
  const ItemList_t* list = items.Current();
  if (!list) return;
  for (size_t k = 0; k < items.cells.size(); ++k) {
    const TPixelRect r =
        ListCellRect(static_cast<int32_t>(k), list->rect, list->numRows, list->lineShiftX, list->lineShiftY);
    items.cells[k]->SetRect(r.left, r.top, r.right, r.bottom);
  }
}

// Checks are made in this order: a null picture gives false, a picture that needs a tool needs
// that tool reached, a hidden picture gives false, and a dependency is resolved through its chain.
// Anything else gives true. Callers pass depth 0. With no mix, or at depth 64 or more, a
// dependency is not checked and the picture counts as reachable.
bool MainGameRes_t::IsPictAccessible(const PictSmall_t* pict, int32_t depth) const {
  if (!pict) return false;
  // A tool the pane shows or the player holds in hand reaches the picture.
  const Tool_t* held = tools.Selected();
  // The tool must be present in either pane (present=true), or be the selected tool.
  auto reached = [&](const std::string& tool) { return tools.Have(tool, true) || (held && held->id == tool); };
  if (!pict->forTool.empty()) return reached(pict->forTool);
  // What does not show yet (the rose a tool's water brings back, the key
  // beyond a gap) cannot be taken now, whatever it waits for.
  if (!pict->visible) return false;
  if (!pict->dependOn.empty() && pictures.mix && depth < 64) {
    const PictSmall_t* q = pictures.mix->FindPict(pict->dependOn);
    // A dependency whose picture cannot be found makes this picture unreachable.
    if (!q) return false;
    if (!q->forTool.empty()) return reached(q->forTool);
    // Follow the chain of dependencies to its last picture (bounded: a cycle ends it).
    const PictSmall_t* r = q;
    // Only the direct dependency and the last picture the walk reaches are checked for a tool. A
    // link that cannot be found stops the walk at the picture before it.
    for (int32_t steps = 0; steps < 64 && !r->dependOn.empty(); ++steps) {
      const PictSmall_t* next = pictures.mix->FindPict(r->dependOn);
      if (!next) break;
      r = next;
    }
    // For example, A depends on B, B depends on C, and only C needs "water": B has no tool, the
    // walk moves to C and stops there, so A's result is reached("water").
    return r->forTool.empty() || reached(r->forTool);
  }
  return true;
}

// Needs the main tool pane. The accessible count is reset here and rebuilt from scratch. The
// picture checked for an item is that of its first instance that is neither found nor touched, and
// it is null when there is no mix or no such instance.
void MainGameRes_t::RefreshItemAccess() {
  if (!tools.pane) return;
  ItemList_t* list = items.Current();
  if (!list) return;
  LocInfo_t& record = CurrentRecord();
  record.accessibleCount = 0;
  auto openPict = [&](const ListItem_t* item) -> PictSmall_t* {
    for (const ListInstance_t& instance : item->instances)
      if (!instance.found && !instance.touched) return pictures.mix ? pictures.mix->FindPict(instance.name) : nullptr;
    return nullptr;
  };
  // An ordinary list judges each cell's item on its own. A null picture is unreachable, so its
  // text gets inaccessibleColor.
  if (list->collectMode == ItemList_t::kOrdinary) {
    for (ListCell_t* cell : items.cells) {
      ListItem_t* item = cell->item;
      if (!item || !ShownAsCell(*item) || item->done) continue;
      PictSmall_t* pict = openPict(item);
      // A click takes it only when the thing is reachable and the list lets it go now.
      const bool accessible = IsPictAccessible(pict, 0) && !list->WaitsForOtherEntries(*item);
      if (pict) pict->accessible = accessible;
      if (cell->text) cell->text->SetColor(accessible ? list->color : items.inaccessibleColor);
      if (accessible) ++record.accessibleCount;
    }
  } else {
    // The other modes keep no per-item colours. The count ends at 0 or 1, telling only whether any
    // item can be taken now.
    for (const ListItem_t* item : list->items)
      if (!item->done && !list->WaitsForOtherEntries(*item) && IsPictAccessible(openPict(item), 0))
        record.accessibleCount = 1;
  }
  // Portals blink for access only on lists that allow it, and only when the quest-portal blink did
  // not already take over.
  if (list->allowAccessToPortal && !OpenPortalItemPortal()) RefreshPortals(record.accessibleCount > 0);
}

// A free item is one that is not done and is neither a kQuest nor a kQuestIdle item, with an
// unfound instance whose picture needs no tool, has no dependency and is not revealed by a tool.
// One such instance is enough for false. Instances without a picture are passed over, and no
// current list gives true.
bool MainGameRes_t::AreFreeItemsDone() const {
  const ItemList_t* list = items.Current();
  if (!list) return true;
  for (const ListItem_t* item : list->items) {
    if (item->done || item->questType == ListItem_t::kQuest || item->questType == ListItem_t::kQuestIdle) continue;
    for (const ListInstance_t& instance : item->instances) {
      if (instance.found) continue;
      const PictSmall_t* pict = pictures.mix ? pictures.mix->FindPict(instance.name) : nullptr;
      if (pict && pict->forTool.empty() && pict->dependOn.empty() && !pict->revealedByTool) return false;
    }
  }
  return true;
}

// The current list must be the last or beyond, and CompleteIdleQuests must return true. For
// example, with 3 lists and current 2, 2 + 1 >= 3 holds.
bool MainGameRes_t::IsLastListDone() {
  ItemList_t* list = items.Current();
  return list && items.current + 1 >= items.lists.size() && list->CompleteIdleQuests();
}

// Tries, in order, the blink for all items once the last list is done, the blink for any tool
// whose button is visible, and then, only when nothing is accessible, a tool-free portal or else
// any portal. It stops at the first blink that succeeds.
void MainGameRes_t::RefreshPortals(bool someAccessible) {
  if (portals.list.Empty()) return;
  if (IsLastListDone() && portals.list.BlinkAfterAllItems()) return;
  if (tools.pane)
    for (const Tool_t* tool : tools.pane->GetTools())
      if (tool->button && tool->button->IsVisible() && portals.list.BlinkForTool(tool->id)) return;
  if (someAccessible) return;
  if (!portals.list.BlinkFreeOfTool(items.Current())) portals.list.BlinkAny();
}

// Applies only when exactly one cell is shown and the list's first item is an undone kQuestPortal
// item with an instance. It returns true only when that first instance's picture has a portal that
// starts blinking.
bool MainGameRes_t::OpenPortalItemPortal() {
  const ItemList_t* list = items.Current();
  if (!list || items.cells.size() != 1 || list->items.empty()) return false;
  const ListItem_t* first = list->items.front();
  if (first->done || first->questType != ListItem_t::kQuestPortal || first->instances.empty()) return false;
  PictSmall_t* pict = pictures.mix ? pictures.mix->FindPict(first->instances.front().name) : nullptr;
  if (!pict || !portals.list.BlinkPortalOf(pict)) return false;
  return true;
}

// Each list whose showIfAbsentTool sits in the secret pane is skipped: its items are all marked
// found and current moves on. It stops at the first list that does not qualify and never moves
// current past the last list.
void MainGameRes_t::SkipSecretToolLists() {
  while (tools.secretPane && items.current + 1 < items.lists.size()) {
    ItemList_t* list = items.Current();
    if (!list || list->showIfAbsentTool.empty() || !tools.secretPane->HasTool(list->showIfAbsentTool, false)) return;
    for (ListItem_t* item : list->items) item->MarkAllFound();
    ++items.current;
  }
}

// Undoes one skip: if the previous list is tied to a secret tool that the secret pane no longer
// has, that list's finds are reset and it becomes current again.
void MainGameRes_t::StepBackForSecretTool() {
  if (!tools.secretPane || items.current == 0 || items.current > items.lists.size()) return;
  ItemList_t* previous = items.lists[items.current - 1];
  if (previous->showIfAbsentTool.empty() || tools.secretPane->HasTool(previous->showIfAbsentTool, false)) return;
  for (ListItem_t* item : previous->items) item->ResetFound();
  --items.current;
}

// Runs only while no cells are shown. The current list must complete its idle quests before the
// next one is taken. A next list that is already complete makes the loop go on to the list after
// it.
void MainGameRes_t::AdvanceItemList(float dt) {
  while (items.cells.empty() && items.current + 1 < items.lists.size()) {
    ItemList_t* current = items.Current();
    if (!current || !current->CompleteIdleQuests()) return;
    SetQuestHint(false, false);
    ++items.current;
    SkipSecretToolLists();
    ItemList_t* next = items.Current();
    if (next->CompleteIdleQuests()) continue;
    const bool paused = next->pauseBeforeEnter > 0 && next->pauseTimer < next->pauseBeforeEnter;
    const bool elsewhere = next->numScreenToEnter > 0 && next->numScreenToEnter != screens.current;
    // A list waiting for its pause or for another screen sends current back and returns, so the
    // check runs again on the next frame. For example, with pauseBeforeEnter 2.0, pauseTimer grows
    // by dt each frame until it reaches 2.0. The list at index 0 is never held back.
    if (items.current != 0 && (paused || elsewhere)) {
      // Raised only on the first held frame, while pauseTimer is still 0.
      if (next->tutorMayShowBeforeList && next->pauseTimer == 0)
        RaiseEvent(kChangeItemsList, next->name, kNoNumber, false, false);
      next->pauseTimer += dt;
      --items.current;
      return;
    }
    BuildListCells();
    RefreshItemAccess();
    LogPrintf("scene: list %u '%s' comes in", items.current, next->name.c_str());
    if (screens.set) screens.set->SetItemLists(next, pictures.mix, tools.pane);
    SetQuestHint(true, false);
    RaiseEvent(kChangeItemsList, next->name, kNoNumber, false, false);
    // The new list's record starts from listDone 0, after its cells are built.
    CurrentRecord().listDone = 0;
    if (pictures.mix) next->SetupQuestDetectors(pictures.mix);
    return;
  }
  // While the last list has no cells and the secret pane is not moving, this event is raised on
  // each call.
  if (items.cells.empty() && items.current + 1 >= items.lists.size() && !items.lists.empty() && !tools.IsSecretMoving()) {
    const ItemList_t* current = items.Current();
    RaiseEvent(kFinishItemsList, current ? current->name : std::string(), kNoNumber, false, false);
  }
}

// The stored instance name is cleared before the lookup, so it is used at most once even when the
// lookup fails. A true result makes Update stop for this frame.
bool MainGameRes_t::ShowPendingItemInfo() {
  GameProgress_t& progress = GetGameProgress();
  ItemList_t* list = items.Current();
  if (progress.itemMessOnEnterLoc.IsEmpty() || !list) return false;
  const std::string name = progress.itemMessOnEnterLoc.CStr();
  progress.itemMessOnEnterLoc = TSharedString();
  const int32_t index = list->FindItemByInstance(name);
  PictSmall_t* pict = pictures.mix ? pictures.mix->FindPict(name) : nullptr;
  if (index < 0 || !pict) return false;
  ShowToolNotice(pict->name, list->GetItem(index)->showInfo, pict->tool);
  return true;
}

// Both panes show their tools exactly when every free item is done, and the record keeps the same
// flag. Each pane rechecks its tools' presence and is sorted again before the screen set is given
// the lists anew.
void MainGameRes_t::SyncToolPanes() {
  const bool freeDone = AreFreeItemsDone();
  CurrentRecord().freeItemsDone = freeDone ? 1 : 0;
  for (ToolsPane_t* pane : {tools.pane, tools.secretPane}) {
    if (!pane) continue;
    pane->CheckPresence();
    if (pane->IsShown() != freeDone) pane->SetToolsVisible(freeDone, nullptr);
    pane->SortTools("");
  }
  if (screens.set) screens.set->SetItemLists(items.Current(), pictures.mix, tools.pane);
}
