/*
 * Implements the player-choice list. PostInit reads layout, font and colours from the style, then
 * FillUserDataList builds one text row per profile, each rowStep_ pixels below the last. Draw and
 * the key and mouse handlers go through ScrollToCurrent, which keeps the current player among the
 * rows shown. ShownRect lifts every row by the hidden rows above it. The current player lives in
 * the profiles, and Select changes it there. OK, Enter and Escape close the dialog through the
 * modal stack. Create, rename and delete push a script-run dialog. The constructor binds three
 * script globals to this object and the destructor unbinds them.
 */
#include "game/menus/chooseplayer.h"

#include <algorithm>
#include <cstdio>

#include "core/graphics/renderer.h"
#include "core/runtime/message.h"
#include "core/runtime/platformevent.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"
#include "game/data/playerprofiles.h"
#include "game/data/xmldocs.h"
#include "game/ui/buttonnames.h"
#include "game/ui/modalstack.h"
#include "game/util/scriptglobals.h"
#include "lua/lua.h"

constinit const TClassDescriptor kChoosePlayerClass{"TChoosePlayer", &kBoardWidgetClass,
                                                    &MakeInstance<TWindow, TChoosePlayer>};

namespace {

const char kChoosePlayerName[] = "ChoosePlayerWindow";

// Gives -1 without profiles, which no row index matches, so no row is marked current.
int32_t CurrentIndex() {
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  return profiles ? profiles->GetCurrentUser() : -1;
}

int32_t PlayerCount() {
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  return profiles ? profiles->GetNumUsers() : 0;
}

// The bound object is this window, cast back; no results go to the script.
int ScriptFillUserDataList(qxlua::lua_State*, void* object) {
  static_cast<TChoosePlayer*>(object)->FillUserDataList();
  return 0;
}

// Pushes the current index, or -1 without profiles, as the one result.
int ScriptGetCurrentSelectedUser(qxlua::lua_State* L, void*) {
  qxlua::lua_pushnumber(L, CurrentIndex());
  return 1;
}

int ScriptGetSelectedPlayerName(qxlua::lua_State* L, void*) {
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  const TSharedString name = profiles ? profiles->GetUserName(profiles->GetCurrentUser()) : TSharedString();
  qxlua::lua_pushstring(L, name.CStr());
  return 1;
}

// Leaves colour unchanged unless all four numbers parse, so the member's default survives a
// missing or partial key: "10 20 30" parses three and changes nothing. Each parsed int goes
// through ClampByte before SetFromBytes.
void ReadColour(const TWindowStyle& style, const char* key, TRgbaColor& colour) {
  const TSharedString text = style.GetString(key, TSharedString());
  int r, g, b, a;
  if (ScanInts(text.CStr(), {&r, &g, &b, &a}) == 4)
    colour.SetFromBytes(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
}

void RunForWindow(TWindow* window, const char* code) {
  if (TWindowManager* manager = GetWindowManager()) manager->RunLuaForWindow(window, code);
}

}  // namespace

TChoosePlayer::TChoosePlayer() : TBoardWidget(kChoosePlayerName, true) {
  SetName(kChoosePlayerName);
  BindScriptGlobal("FillUserDataList", this, &ScriptFillUserDataList);
  BindScriptGlobal("GetCurrentSelectedUser", this, &ScriptGetCurrentSelectedUser);
  BindScriptGlobal("GetSelectedPlayerName", this, &ScriptGetSelectedPlayerName);
}

TChoosePlayer::~TChoosePlayer() {
  UnbindScriptGlobal("FillUserDataList", this);
  UnbindScriptGlobal("GetCurrentSelectedUser", this);
  UnbindScriptGlobal("GetSelectedPlayerName", this);
}

TWindow* TChoosePlayer::Create() { return new TChoosePlayer; }
TClassId TChoosePlayer::ClassId() { return &kChoosePlayerClass; }

void TChoosePlayer::Init(const TWindowStyle& style) {
  TBoardWidget::Init(style);
  KeepDialogName(*this, kChoosePlayerName);
  // The list takes the keys (Up, Down, Page Up, Page Down, Enter, Escape)
  // from the start, and again whenever a dialog over it closes.
  if (TModalWindow* modal = GetModalParent()) modal->SetFocusChild(this);
}

void TChoosePlayer::PostInit(const TWindowStyle& style) {
  TBoardWidget::PostInit(style);
  // Zero or less means no limit, and ShownRowCount and ScrollToCurrent then treat every row as
  // fitting.
  maxUsers_ = GetStyleInt(style, "maxNumUsers", 0);
  font_ = style.GetString("listFontName", TSharedString());
  fontHeight_ = GetBoundedStyleInt(style, "fontH", 0, -kStyleFontSizeLimit, kStyleFontSizeLimit, GetName());
  rowStep_ = GetBoundedStyleInt(style, "shiftDy", 0, -kStyleDistanceLimit, kStyleDistanceLimit, GetName());
  shadowX_ = GetBoundedStyleInt(style, "shDx", 0, -kStyleDistanceLimit, kStyleDistanceLimit, GetName());
  shadowY_ = GetBoundedStyleInt(style, "shDy", 0, -kStyleDistanceLimit, kStyleDistanceLimit, GetName());
  int x = 0, y = 0, w = 0, h = 0;
  // A missing or short listRect leaves the rest at zero, which gives an empty first row.
  ScanInts(style.GetString("listRect", TSharedString()).CStr(), {&x, &y, &w, &h});
  // Converts x, y, width, height to edges: 100 50 300 20 gives right 400 and bottom 70.
  firstRow_ = TPixelRect(x, y, x + w, y + h);
  ReadColour(style, "listTextColor", textColour_);
  ReadColour(style, "listActTextColor", currentTextColour_);
  ReadColour(style, "listActRectColor", currentRowColour_);
  ReadColour(style, "listTextColorSh", shadowColour_);
  ReadColour(style, "listActTextColorSh", currentShadowColour_);
  // Only the buttons the style names are created; an empty descriptor skips its key.
  for (const char* key : {"butadd", "butrename", "butdelete", "butok"}) {
    const TSharedString descriptor = style.GetString(key, TSharedString());
    if (!descriptor.IsEmpty()) AddButton(descriptor.CStr());
  }
  // Rows are built last because each text block takes the first row, step, font and colours read
  // above when it is created.
  FillUserDataList();
}

void TChoosePlayer::FillUserDataList() {
  rows_.clear();
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  // PlayerCount is 0 when profiles is null, so the loop never reaches the null pointer.
  const int32_t n = PlayerCount();
  for (int32_t i = 0; i < n; ++i) {
    Row row;
    // Row i sits i * rowStep_ below the first: with top 50 and step 30, row 2 has top 110.
    row.rect = TPixelRect(firstRow_.left, firstRow_.top + i * rowStep_, firstRow_.right,
                          firstRow_.bottom + i * rowStep_);
    // With an empty first row the row gets no text; Draw then skips its text but still fills it
    // when it is current.
    if (firstRow_.Width() > 0 && firstRow_.Height() > 0)
      row.text = CreateTextBlock(profiles->GetUserName(i), firstRow_.Width(), firstRow_.Height(), 5, font_,
                                 fontHeight_, textColour_);
    rows_.push_back(std::move(row));
  }
  // Asks for a redraw so the rebuilt rows show.
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

size_t TChoosePlayer::ShownRowCount() const {
  // fit is the panel's capacity, capped by the rows left from firstShown_. The inner min keeps the
  // subtraction from wrapping below zero. With 10 rows, limit 4 and first shown 8, the result is
  // 2.
  const size_t fit = maxUsers_ > 0 ? static_cast<size_t>(maxUsers_) : rows_.size();
  return std::min(fit, rows_.size() - std::min(firstShown_, rows_.size()));
}

TPixelRect TChoosePlayer::ShownRect(size_t row) const {
  // With firstShown_ 3 and step 30, every row moves up 90 pixels, so row 3 lands where row 0 was.
  const int32_t up = static_cast<int32_t>(firstShown_) * rowStep_;
  const TPixelRect& r = rows_[row].rect;
  return TPixelRect(r.left, r.top - up, r.right, r.bottom - up);
}

void TChoosePlayer::ScrollToCurrent() {
  const size_t fit = maxUsers_ > 0 ? static_cast<size_t>(maxUsers_) : rows_.size();
  // Everything fits, so nothing scrolls.
  if (rows_.size() <= fit) {
    firstShown_ = 0;
    return;
  }
  // Clamps first so that a shrunk list never leaves empty places at the bottom of the panel.
  firstShown_ = std::min(firstShown_, rows_.size() - fit);
  const int32_t current = CurrentIndex();
  // An out-of-range current player keeps the clamped scroll as it is.
  if (current < 0 || static_cast<size_t>(current) >= rows_.size()) return;
  const size_t c = static_cast<size_t>(current);
  // Scrolls as little as needed: up to the current row, or down until it is the last shown. With
  // limit 4 and current 9, the first shown row becomes 6.
  if (c < firstShown_) firstShown_ = c;
  else if (c >= firstShown_ + fit) firstShown_ = c - fit + 1;
}

void TChoosePlayer::Draw() {
  TRenderer* renderer = PeekRenderer();
  // Opens a 2D pass only when none is open, and closes at the end only the one it opened.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  const int32_t current = CurrentIndex();
  // Scrolls before the loop so the rows drawn follow the current player.
  ScrollToCurrent();
  for (size_t i = firstShown_; i < firstShown_ + ShownRowCount(); ++i) {
    Row& row = rows_[i];
    const TPixelRect rect = ShownRect(i);
    const bool isCurrent = int32_t(i) == current;
    // The highlight is filled before the text, so the text sits on it.
    if (isCurrent && renderer) renderer->FillRectangle(rect, currentRowColour_);
    if (!row.text) continue;
    // The shadow goes first so the text covers it; it is skipped when both offsets are zero.
    if (shadowX_ != 0 || shadowY_ != 0) {
      row.text->SetColor(isCurrent ? currentShadowColour_ : shadowColour_);
      const TPixelRect shadow(rect.left + shadowX_, rect.top + shadowY_, rect.right + shadowX_,
                              rect.bottom + shadowY_);
      DrawTextInRect(row.text.get(), shadow, 1.0f, 0, 1.0f, false, nullptr);
    }
    row.text->SetColor(isCurrent ? currentTextColour_ : textColour_);
    DrawTextInRect(row.text.get(), rect, 1.0f, 0, 1.0f, false, nullptr);
  }
  // The base draw comes after the rows, so the buttons sit over the list.
  TBoardWidget::Draw();
  if (began) renderer->End2d();
}

bool TChoosePlayer::OnMessage(TMessage* message) {
  // Only button presses are handled; anything else returns false.
  if (!message || message->GetType() != kButtonPress) return false;
  const TSharedString& name = message->GetName();
  if (IsButtonName(name, "ok")) {
    // OK closes the dialog with kAccepted and reports the message handled.
    GetModalStack()->PopModal(this, kAccepted, true);
    return true;
  }
  const char* code = nullptr;
  // Delete, rename and create each run a script call pushed as a dialog over this one; false is
  // returned even then.
  if (IsButtonName(name, "delete")) code = "TestDeleteUser()";
  if (IsButtonName(name, "rename")) code = "TestRenameUser()";
  if (IsButtonName(name, "create")) code = "TestCreateUser()";
  if (code) GetModalStack()->PushWithShadow(this, code, 0);
  return false;
}

void TChoosePlayer::OnModalClosed(TWindow* closed, int32_t result) {
  // Only a YesNo dialog answered with 1 runs the script's delete; any other closing changes
  // nothing here.
  if (closed && closed->GetName() == "YesNo" && result == 1) RunForWindow(this, "FuncDeleteUser()");
}

void TChoosePlayer::Select(int32_t index) {
  if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SetCurrentUser(index, true);
  // At once, not at the next draw: keys that come within one frame each
  // scroll from where the one before left the list.
  ScrollToCurrent();
}

bool TChoosePlayer::OnKeyDown(uint8_t key, uint32_t) {
  // Asks for a redraw on every key, used or not.
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  const int32_t current = CurrentIndex();
  const int32_t count = PlayerCount();
  if (key == kKeyEscape) {
    // Through the modal stack, so that the menu hears of it and no record stays.
    GetModalStack()->PopModal(this, kCancelled, true);
  } else if (key == kKeyEnter) {
    GetModalStack()->PopModal(this, kAccepted, true);
  } else if (key == uint8_t(kKeyUp)) {
    // Up stops at the first player and Down at the last; with no players count - 1 is -1, so Down
    // does nothing.
    if (current > 0) Select(current - 1);
  } else if (key == uint8_t(kKeyDown)) {
    if (current < count - 1) Select(current + 1);
  } else if (key == uint8_t(kKeyPageUp)) {
    // Page Up and Page Down jump to the ends, and only when players exist.
    if (count > 0) Select(0);
  } else if (key == uint8_t(kKeyPageDown)) {
    if (count > 0) Select(count - 1);
  }
  // Returns false even for a key it used.
  return false;
}

bool TChoosePlayer::OnMouseDown(const TPixelPoint& point) {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  // Scrolls first so the hit test uses the same rows that Draw showed.
  ScrollToCurrent();
  const size_t first = firstShown_, shown = ShownRowCount();
  // Each visible row under the point is selected, and the window script moves the focus to this
  // list.
  for (size_t i = first; i < first + shown; ++i) {
    if (!ShownRect(i).Contains(point)) continue;
    Select(int32_t(i));
    RunForWindow(this, "SetFocus( 'ChoosePlayerWindow' )");
  }
  // The base gets the press after the rows, so its buttons still react.
  TBoardWidget::OnMouseDown(point);
  return false;
}

bool TChoosePlayer::OnMouseUp(const TPixelPoint& point) {
  TBoardWidget::OnMouseUp(point);
  // Reports the release handled after the base has seen it.
  return true;
}
