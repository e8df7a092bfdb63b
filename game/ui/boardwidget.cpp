/*
 * Runs the game's base window. Each TBoardWidget joins LiveBoards when constructed and leaves it
 * when destroyed, so the static IsModalDarkened and every drawn board's DrawAfterChildren can
 * reach boards they do not draw. Mouse events go to the button list in order, and Update fades the
 * buttons each frame while the app is active. Keys pick a button through LeadsOn and TakesEscape,
 * which subclasses may override. ClearButtons deletes the buttons or only detaches them, according
 * to ownsButtons_.
 */
#include "game/ui/boardwidget.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/graphics/renderer.h"
#include "core/runtime/message.h"
#include "core/runtime/platformevent.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"
#include "game/ui/animbutton.h"
#include "game/ui/buttonnames.h"
#include "game/ui/panelkeys.h"
#include "game/data/commonvalues.h"
#include "game/ui/cursormanager.h"
#include "game/host/gameglobals.h"
#include "game/ui/hidingflag.h"
#include "game/ui/modalstack.h"
#include "game/util/scriptglobals.h"
#include "lua/lua.h"

constinit const TClassDescriptor kBoardWidgetClass{"TBoardWidget", &kWindowClass, nullptr};

namespace {

TSharedString ScriptString(qxlua::lua_State* L, int index) {
  // A missing or non-string argument becomes an empty string.
  const char* text = qxlua::lua_isstring(L, index) ? qxlua::lua_tostring(L, index) : nullptr;
  return TSharedString(text ? text : "");
}

int ScriptStartHiding(qxlua::lua_State* L, void* object) {
  // Argument 1 is the script to run and argument 2 the scriptGlobal flag; nothing is returned to
  // Lua.
  static_cast<TBoardWidget*>(object)->StartHiding(ScriptString(L, 1), qxlua::lua_toboolean(L, 2) != 0);
  return 0;
}

int ScriptStartLighting(qxlua::lua_State*, void* object) {
  static_cast<TBoardWidget*>(object)->StartLighting();
  return 0;
}

// Every board window alive, so that a drawn one can reach those under the
// top modal window that are not drawn (a window covering the screen hides
// them).
std::vector<TBoardWidget*>& LiveBoards() {
  static std::vector<TBoardWidget*> boards;
  return boards;
}

}  // namespace

TClassId TBoardWidget::ClassId() { return &kBoardWidgetClass; }

TBoardWidget::TBoardWidget(const TSharedString& name, bool draw2d)
    : boardName_(name), draw2d_(draw2d) {
  overlay_.SetScriptWindow(this);
  SetBoardHidingFlag(false);
  BindScriptGlobal("StartHiding", this, &ScriptStartHiding);
  BindScriptGlobal("StartLighting", this, &ScriptStartLighting);
  LiveBoards().push_back(this);
}

TBoardWidget::~TBoardWidget() {
  std::vector<TBoardWidget*>& boards = LiveBoards();
  // Leaving the registry first keeps IsModalDarkened and DrawAfterChildren from reaching a board
  // that is being torn down.
  boards.erase(std::remove(boards.begin(), boards.end(), this), boards.end());
  ClearButtons();
  SetBoardHidingFlag(false);
  // Only this window's own bindings go: a newer window keeps its globals.
  UnbindScriptGlobal("StartHiding", this);
  UnbindScriptGlobal("StartLighting", this);
  // A dialog that outlives its opener must not report back to it.
  ForgetModalOpener(this);
}

void TBoardWidget::PostInit(const TWindowStyle& style) {
  TWindow::PostInit(style);
  frameStepMs_ = GetCommonFrameStepMs();
  Animate(uint32_t(frameStepMs_), true, true, false);
  frameStep_ = float(frameStepMs_ / 1000.0);
  const TSharedString shadow = style.GetString("shadow", TSharedString());
  if (!shadow.IsEmpty()) {
    // The style comes from the window's screen script, which the window does not know.
    const std::string from = std::string("the screen script of window ") + GetName().CStr();
    overlay_.Load(shadow.CStr(), from.c_str());
  }
}

bool TBoardWidget::IsModalDarkened(const TWindow* modal) {
  if (!modal) return false;
  for (TBoardWidget* board : LiveBoards()) {
    const ShadowOverlay_t& overlay = board->overlay_;
    // An overlay faded below 0.01 alpha does not count as darkening.
    if (board->GetModalParent() == modal && overlay.IsShown() && overlay.GetAlpha() >= 0.01f) return true;
  }
  return false;
}

void TBoardWidget::DrawButtons() {
  for (AnimButton_t* button : buttons_) button->Render();
  // Every board except the one named MainGame applies the system cursor after drawing its buttons.
  if (!(boardName_ == "MainGame")) GetCursorManager()->ApplySystemCursor();
}

void TBoardWidget::Draw() {
  TRenderer* renderer = draw2d_ ? PeekRenderer() : nullptr;
  // 2D mode is begun only when it is not already on and Begin2d succeeds, and it is ended only by
  // the call that began it.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  DrawButtons();
  if (began) renderer->End2d();
}

void TBoardWidget::DrawAfterChildren() {
  TWindowManager* manager = GetWindowManager();
  TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (!top) return;
  for (TBoardWidget* board : LiveBoards()) {
    TModalWindow* modal = board->GetModalParent();
    // Boards with no modal parent, and those of the top modal window, keep their buttons' pointer
    // state.
    if (!modal || modal == top) continue;
    for (AnimButton_t* button : board->buttons_) button->LetGoOfPointer();
  }
}

bool TBoardWidget::Update() {
  // While the app is inactive the buttons stop fading and false is returned.
  if (!IsAppActive()) return false;
  for (AnimButton_t* button : buttons_) button->Update();
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

const char* TBoardWidget::UnsettledReason() const {
  return overlay_.IsRunning() ? "the window darkens or lightens" : nullptr;
}

bool TBoardWidget::OnMouseDown(const TPixelPoint& point) {
  for (AnimButton_t* button : buttons_) {
    // The first button that takes the press ends the loop, and later buttons never see it.
    if (button->OnMouseDown(point.x, point.y)) return true;
  }
  return false;
}

bool TBoardWidget::OnMouseUp(const TPixelPoint& point) {
  for (AnimButton_t* button : buttons_) {
    if (button->OnMouseUp(point.x, point.y)) return true;
  }
  return false;
}

bool TBoardWidget::OnMouseMove(const TPixelPoint& point) {
  bool any = false;
  // The call stands before || so that every button sees the move, even after an earlier one has
  // returned true.
  for (AnimButton_t* button : buttons_) any = button->OnMouseMove(point.x, point.y) || any;
  return any;
}

void TBoardWidget::StartHiding(const TSharedString& script, bool scriptGlobal) {
  SetBoardHidingFlag(true);
  overlay_.StartHidingThen(script.CStr(), scriptGlobal);
}

void TBoardWidget::StartLighting() {
  SetBoardHidingFlag(false);
  overlay_.StartLighting();
}

bool TBoardWidget::ShowsWayOut(const TPixelRect& reach) const {
  const TPixelRect board = GetScreenRect();
  for (const AnimButton_t* button : buttons_) {
    if (!button->IsVisible() || button->IsDisabled() || failedButtons_.count(button->GetName())) continue;
    const TPixelRect& r = button->GetRect();
    // Button rects are relative to the board: a button at (10, 20)-(60, 40) on a board at (100,
    // 200) is checked as (110, 220)-(160, 240).
    const TPixelRect onScreen(board.left + r.left, board.top + r.top, board.left + r.right, board.top + r.bottom);
    if (!IntersectRects(reach, onScreen).IsEmpty()) return true;
  }
  return false;
}

void TBoardWidget::NoteFailedCall(const TSharedString& buttonName) {
  // An empty name is not recorded; a recorded name keeps its button out of ShowsWayOut.
  if (!buttonName.IsEmpty()) failedButtons_.insert(buttonName);
}

bool TBoardWidget::LeadsOn(const TSharedString& buttonName) const { return IsButtonName(buttonName, "ok"); }

bool TBoardWidget::TakesEscape(const TSharedString& buttonName) const {
  for (const char* role : {"cancel", "no", "back", "return", "menu", "close"})
    if (IsButtonName(buttonName, role)) return true;
  return false;
}

bool TBoardWidget::OnKeyDown(uint8_t key, uint32_t) {
  // The ways call the virtual LeadsOn and TakesEscape, so a subclass's roles decide which button a
  // key presses.
  const PanelWays ways{[this](const AnimButton_t& b) { return LeadsOn(b.GetName()); },
                       [this](const AnimButton_t& b) { return TakesEscape(b.GetName()); }};
  return PressPanelButton(PanelKeyButton(buttons_, key, ways), this);
}

AnimButton_t* TBoardWidget::AddButton(const std::string& descriptor) {
  AnimButton_t* button = CreateAnimButton(descriptor, this, 5);
  buttons_.push_back(button);
  return button;
}

void TBoardWidget::AdoptButtons(const std::vector<AnimButton_t*>& buttons, bool owns) {
  // The current buttons go first under the old ownership rule, before owns takes effect.
  ClearButtons();
  ownsButtons_ = owns;
  for (AnimButton_t* button : buttons) {
    if (!button) continue;
    buttons_.push_back(button);
    button->SetOwner(this);
  }
}

void TBoardWidget::ClearButtons() {
  for (AnimButton_t* button : buttons_) {
    if (ownsButtons_) {
      delete button;
    } else {
      button->SetOwner(nullptr);
    }
  }
  buttons_.clear();
}

void EraseMatchingPointers(std::vector<AnimButton_t*>& list, const std::vector<AnimButton_t*>& other) {
  for (AnimButton_t* p : other) {
    // Only the first match per pointer goes, so a pointer listed twice in other removes two
    // occurrences.
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it == p) {
        list.erase(it);
        break;
      }
    }
  }
}

void FreeButtonVector(std::vector<AnimButton_t*>& list) { std::vector<AnimButton_t*>().swap(list); }

int32_t TextAlignFlags(int32_t xAlign, int32_t yAlign) {
  // (2, 1) gives 6; an xAlign of 3 counts as 0, so (3, 2) gives 8.
  int32_t flags = (xAlign == 1 || xAlign == 2) ? xAlign : 0;
  if (yAlign == 1) flags += 4;
  if (yAlign == 2) flags += 8;
  return flags;
}

void SetRectValues(TPixelRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  rect = TPixelRect(left, top, right, bottom);
}
