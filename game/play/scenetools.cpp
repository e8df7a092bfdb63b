// The scene's questions to its tool panes: what is held, shown or busy, and
// who takes a press on a pane.

#include "game/play/itemlist.h"
#include "game/play/maingameres.h"
#include "game/play/pictmix.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/cursormanager.h"

// Busy while a tool appears in either pane, while the secret pane slides, or while something flies
// to a button.
bool SceneTools_t::IsBusy() const {
  const bool appearing = (pane && pane->IsAnyToolAppearing()) ||
                         (secretPane && (secretPane->IsAnyToolAppearing() || secretPane->IsSliding()));
  return appearing || flyingToButton;
}

// A selection in the main pane takes precedence over one in the secret pane.
Tool_t* SceneTools_t::Selected() const {
  Tool_t* tool = pane ? pane->GetSelectedTool() : nullptr;
  if (!tool && secretPane) tool = secretPane->GetSelectedTool();
  return tool;
}

bool MainGameRes_t::HasScreenTool() const {
  return tools.pane &&
         (tools.pane->HasIndirectToolForScreen(screens.current) || tools.pane->HasToolForScreen(screens.current, false));
}

bool SceneTools_t::Have(const std::string& toolName, bool present) const {
  return (pane && pane->HasTool(toolName, present)) || (secretPane && secretPane->HasTool(toolName, present));
}

// The secret pane gets the press only when the main pane does not take it.
bool SceneTools_t::Click(const TPixelPoint& point) {
  const TVec2 at(static_cast<float>(point.x), static_cast<float>(point.y));
  return (pane && pane->OnMouseDown(at)) || (secretPane && secretPane->OnMouseDown(at));
}

bool MainGameRes_t::HeldHiddenFor(const PictSmall_t* pict) const {
  return !pict->forTool.empty() && tools.pane && tools.pane->HasHeldToolForScreen(screens.current, pict->forTool);
}

// Without a screen set, a tool is used only on screens 0 and 1, and only if it is usable there.
// The out string is cleared first, so an unused tool leaves it empty.
bool MainGameRes_t::UseToolAt(const TPixelPoint& point, Tool_t* tool, std::string& usedOn) {
  usedOn.clear();
  if (screens.set) return screens.set->UseTool(point, screens.current, tool, usedOn);
  if (screens.current > 1 || !tool->IsUsableOnScreen(screens.current)) return false;
  return tool->UseAt(point, pictures.All(), usedOn, screens.current);
}

// Only a non-ordinary item named by the used instance is marked touched, and it may switch
// screens. The target is the item's autoSwitchToScreen when that is above 1, else the picture's
// switchToScreen, else 1. For example, auto 0 and picture 3 give screen 3. Access is refreshed in
// every case.
void MainGameRes_t::OnToolUsedOn(const std::string& usedOn, const TPixelPoint& point) {
  ItemList_t* list = items.Current();
  ListItem_t* named = list && !usedOn.empty() ? list->GetItem(list->FindItemByInstance(usedOn)) : nullptr;
  if (named && named->questType != ListItem_t::kOrdinary) {
    SetQuestHint(false, false);
    named->MarkTouched(usedOn);
    const PictSmall_t* pict = pictures.mix ? pictures.mix->FindPict(usedOn) : nullptr;
    const int32_t target = named->autoSwitchToScreen > 1 ? named->autoSwitchToScreen : pict ? pict->switchToScreen : 1;
    if (target > 1 && (tools.pane->HasToolForScreen(target, false) || (screens.set && !screens.set->NeedsTool(target)) ||
                       named->autoSwitchToScreen > 1)) {
      const int32_t previous = screens.current;
      screens.current = target;
      EnterScreen(point, tools.InHand(), previous);
    }
  }
  RefreshItemAccess();
}

PictSmall_t* MainGameRes_t::HoverOnScene(const TPixelPoint& point, const Tool_t* tool) {
  // Only for a scene without its close-up screens; the screen set answers otherwise.
  if (screens.current > 1) return nullptr;
  if (tool) {
    if (CursorManager_t* cursor = GetCursorManager()) {
      if (tool->HitTest(point.x, point.y, screens.current, nullptr))
        cursor->SetCursorByName(TSharedString(tool->cursorImage.c_str()), tool->pointMode,
                                TSharedString(tool->cursorImageEmpty.c_str()));
      else
        cursor->SetCursorByName(TSharedString(tool->cursorImageAway.c_str()), 3, TSharedString(""));
    }
  }
  return pictures.ShownAt(point);
}

// Walks All() from its end, so when pictures overlap, the last visible hit on screen 0 or 1 is
// returned.
PictSmall_t* ScenePictures_t::ShownAt(const TPixelPoint& point) const {
  const std::vector<PictSmall_t*>& all = All();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    PictSmall_t* pict = *it;
    if (pict && pict->visible && pict->screen <= 1 && pict->HitTest(point.x, point.y)) return pict;
  }
  return nullptr;
}
