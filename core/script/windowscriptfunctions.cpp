// The window functions that the window script gives its scripts.

#include <algorithm>
#include <cctype>

#include "core/base/utf8.h"
#include "core/files/log.h"
#include "core/files/stringtable.h"
#include "core/graphics/texture.h"
#include "core/runtime/gamestate.h"
#include "core/runtime/message.h"
#include "core/runtime/platform.h"
#include "core/runtime/settings.h"
#include "core/runtime/timesource.h"
#include "core/script/luabinder.h"
#include "core/script/luaconvert.h"
#include "core/script/luaobjectwrapper.h"
#include "core/script/luawindowstyle.h"
#include "core/script/windowlabels.h"
#include "core/script/windowscript.h"
#include "core/windows/button.h"
#include "core/windows/image.h"
#include "core/windows/layeredwindow.h"
#include "core/windows/modalwindow.h"
#include "core/windows/screen.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowservices.h"

using namespace qxlua;

namespace {

// Wraps the framework clock as a plain function so it can be registered below as the script
// function GetTimer.
uint32_t GetTimer() { return GetFrameworkTime(); }

// Returns the platform setting for key, or def when the platform has no value for it.
TSharedString GetConfig(const TSharedString& key, const TSharedString& def) { return TPlatform::GetSetting(key, def); }

bool IsEnabled(const TSharedString& key) { return GetSettingFlag(key); }

bool StringToClipboard(const TSharedString& text) {
  // False when no platform object exists; otherwise whatever the platform's clipboard call
  // reports.
  TPlatform* platform = TPlatform::Get();
  return platform && platform->SetClipboardText(text);
}

TMessage* CreateNamedMessage(int32_t type, const TSharedString& name) { return new TMessage(type, name); }

// Game states.
TSharedString GetGameState(const TSharedString& name) {
  // Each game-state helper answers empty or false when no game-state object exists, so scripts may
  // call them before that object is made.
  TGameState* state = TGameState::Get();
  return state ? state->GetState(name) : TSharedString();
}

void SetGameState(const TSharedString& name, const TSharedString& value) {
  if (TGameState* state = TGameState::Get()) state->SetState(name, value);
}

bool QueryMuteGame() {
  TGameState* state = TGameState::Get();
  return state && state->QueryMuteGame();
}

bool QueryRestartMode() {
  TGameState* state = TGameState::Get();
  return state && state->QueryRestartMode();
}

bool QueryJumpToMenu() {
  TGameState* state = TGameState::Get();
  return state && state->QueryJumpToMenu();
}

}  // namespace

// ---------------------------------------------------------------- hot keys

void StripHotkeyMarker(const TSharedString& label, TSharedString& stripped, TSharedString& key) {
  // Output starts as the whole label and an empty key, so a label without '&' comes back
  // unchanged. Only the first '&' counts: "&Quit" gives key "@Q" and stripped "Quit".
  stripped = label;
  key = TSharedString();
  const int at = label.FindChar('&');
  if (at < 0) return;
  const unsigned char next = static_cast<unsigned char>(label.CharAt(at + 1));
  // Bytes 1 to 0xBF give a key: plain ASCII and UTF-8 continuation bytes. A zero byte or a
  // multi-byte lead byte (0xC0 and up) after the '&' gives no key.
  if (next >= 1 && next <= 0xBF) {
    key = TSharedString("@");
    key += static_cast<char>(next);
  }
  // The '&' is removed even when no key was made.
  stripped.Erase(at, 1);
}

TSharedString TagHotkeyInLabel(const TSharedString& key, const TSharedString& label) {
  // Only the key's last byte is matched, so "@Q" looks for the first 'q' or 'Q' in the label, byte
  // by byte.
  if (key.IsEmpty()) return label;
  const unsigned char wanted = static_cast<unsigned char>(key.CharAt(key.Length() - 1));
  const char* text = label.CStr();
  int at = -1;
  for (int i = 0; i < label.Length(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) == std::tolower(wanted)) {
      at = i;
      break;
    }
  }
  if (at < 0) return label;
  // A cut-off sequence at the end of the label ends with the label.
  const int length = std::min(Utf8SequenceLength(static_cast<unsigned char>(text[at])), label.Length() - at);
  // Built as the prefix, then the underlined sequence, then the rest of the label.
  TSharedString out(text, at);
  out += TSharedString("<u>");
  out.Append(text + at, length);
  out += TSharedString("</u>");
  out.Append(text + at + length, label.Length() - at - length);
  return out;
}

// The third argument is ignored; this only forwards to TagHotkeyInLabel.
TSharedString TWindowScript::TagHotKey(const TSharedString& key, const TSharedString& label, const TSharedString&) {
  return TagHotkeyInLabel(key, label);
}

int TWindowScript::StripKeyFromLabel(lua_State* L) {
  TSharedString stripped, key;
  // Takes the label as argument 1 and returns two values: the stripped label, then the key (empty
  // when none).
  StripHotkeyMarker(LuaToSharedString(L, 1), stripped, key);
  LuaPushString(L, stripped);
  LuaPushString(L, key);
  return 2;
}

void TWindowScript::RegisterHotkey(const TSharedString& key, const TSharedString& buttonName) {
  // The hot key goes to the top modal window only; an empty key or no modal window does nothing.
  TWindowManager* manager = GetManager();
  TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (key.IsEmpty() || !top) return;
  top->RegisterHotkey(key, buttonName);
}

// ---------------------------------------------------------------- labels

TSharedString TWindowScript::GetLabel(const TSharedString& name) {
  // Failures come back as text, not errors: empty with no modal window, "<name>_is_not_found" when
  // no window has that name, or a second suffix when the window carries no label.
  TWindowManager* manager = GetManager();
  if (!manager || !manager->GetTopModal()) return TSharedString();
  TWindow* window = FindInTopModal(name);
  if (!window) return name + TSharedString("_is_not_found");
  TSharedString label;
  if (!GetWindowLabel(window, label)) return name + TSharedString("_is_not_a_TText_window_or_TButton");
  return label;
}

void TWindowScript::SetLabel(const TSharedString& name, const TSharedString& text) {
  // A name not found in the top modal window is ignored.
  if (TWindow* window = FindInTopModal(name)) SetWindowLabel(window, text);
}

// ---------------------------------------------------------------- widgets by name

void TWindowScript::SetBitmap(const TSharedString& name, const TSharedString& image, float scale) {
  // Only image windows take the bitmap; any other window, or no window, is ignored. The texture is
  // fetched by name each call.
  TImage* window = TImage::Cast(FindInTopModal(name));
  if (window) window->SetImage(TTexture::Get(image), scale);
}

bool TWindowScript::ImageLoaded(const TSharedString& name) {
  // True only when an image window of that name exists and holds a texture.
  TImage* window = TImage::Cast(FindInTopModal(name));
  return window && window->GetTexture() != nullptr;
}

void TWindowScript::SetPosition(const TSharedString& name, int32_t x, int32_t y) {
  // The script's x and y go through ResolveLayoutValue with the window's own size and the parent's
  // size before the move. Without a parent, 0 is used for the parent's size and false for its
  // presence.
  TWindow* window = FindInTopModal(name);
  if (!window) return;
  TWindow* parent = window->GetParent();
  int32_t width = window->GetWidth();
  int32_t height = window->GetHeight();
  TWindow::ResolveLayoutValue(x, width, parent ? parent->GetWidth() : 0, parent != nullptr, false, false, false);
  TWindow::ResolveLayoutValue(y, height, parent ? parent->GetHeight() : 0, parent != nullptr, false, false, false);
  window->SetPosition(x, y);
}

int TWindowScript::SetCommand(lua_State* L) {
  const TSharedString name = LuaToSharedString(L, 1);
  // Cuts or pads the stack to exactly the name and the function, with a missing one becoming nil,
  // so the function is the top value when the TLuaFunction is made from L.
  lua_settop(L, 2);
  auto function = std::make_unique<TLuaFunction>(L);
  // If the name is not a button, the wrapped function is dropped at the end of this call. No
  // results are returned to the script.
  if (TButton* button = TButton::Cast(FindInTopModal(name))) {
    button->SetAction(std::make_unique<TButton::LuaAction>(std::move(function)));
  }
  return 0;
}

void TWindowScript::SetWindowName(const TSharedString& name) {
  // Renames the window the description is currently building in, not one found by name.
  if (TWindow* window = GetCurrentWindow()) window->SetName(name);
}

void TWindowScript::DoSelectLayer(int32_t layer) {
  TWindow* window = GetCurrentWindow();
  // Only layered windows change layer; the call is ignored for others.
  if (window && window->IsKindOf(TLayeredWindow::ClassId())) static_cast<TLayeredWindow*>(window)->SelectLayer(layer);
}

bool TWindowScript::EnableWindow(const TSharedString& name, bool on) {
  TWindowManager* manager = GetManager();
  // Searches from the top modal window outward through its parents and stops at the first level
  // whose subtree holds the name, so the nearest match wins. Returns false without a manager or a
  // match.
  for (TWindow* w = manager ? manager->GetTopModal() : nullptr; w; w = w->GetParent()) {
    TWindow* found = FindWindowByName(w, name);
    if (!found) continue;
    const uint32_t flags = found->GetFlags();
    found->SetFlags(on ? flags | kWindowVisible : flags & ~static_cast<uint32_t>(kWindowVisible));
    if (!on) {
      // A button being hidden also loses its capture.
      if (TButton* button = TButton::Cast(found)) button->OnCaptureLost();
    }
    // The manager cannot be null here, because the loop only starts when the manager gave a top
    // modal window.
    manager->Invalidate();
    return true;
  }
  return false;
}

bool TWindowScript::GetButtonToggleState(const TSharedString& name) {
  TWindowManager* manager = GetManager();
  for (TWindow* w = manager ? manager->GetTopModal() : nullptr; w; w = w->GetParent()) {
    TWindow* found = FindWindowByName(w, name);
    if (!found) continue;
    TButton* button = TButton::Cast(found);
    // The first window found by that name decides, even when it is not a button; in that case the
    // answer is false and outer levels are not searched.
    return button && button->GetToggleState();
  }
  return false;
}

void TWindowScript::SetButtonToggleState(const TSharedString& name, bool on) {
  TWindowManager* manager = GetManager();
  for (TWindow* w = manager ? manager->GetTopModal() : nullptr; w; w = w->GetParent()) {
    // Unlike the two lookups above, this does not stop at the first match. Each outer level
    // searches a subtree that holds the inner ones, so the same button can be found and set again
    // at every level.
    if (TButton* button = TButton::Cast(FindWindowByName(w, name))) button->SetToggleState(on);
  }
}

void TWindowScript::RealSetFocus(const TSharedString& name) {
  TWindowManager* manager = GetManager();
  if (!manager) return;
  // The search starts at the current window. When nothing matches, the manager is handed null.
  manager->SetFocus(FindWindowByName(GetCurrentWindow(), name));
}

void TWindowScript::DoFitToChildren() {
  if (TWindow* window = GetCurrentWindow()) window->FitToChildren();
}

// Bound under the script name "PopWindow"; it pops the current window off the description stack.
void TWindowScript::PopWindowFunction() { PopWindow(); }

// ---------------------------------------------------------------- modal windows and the frame

void TWindowScript::UpdateWindow() {
  if (TWindowManager* manager = GetManager()) manager->Invalidate();
}

TSharedString TWindowScript::PushModal(const TSharedString& name) {
  // The new modal window takes the name as both its name and its script file. The call returns its
  // id string, or empty when there is no manager.
  TWindowManager* manager = GetManager();
  if (!manager) return TSharedString();
  auto* window = new TModalWindow;
  window->SetName(name);
  window->SetScriptFile(name);
  manager->PushModal(window);
  return window->GetIdString();
}

void TWindowScript::ClearModalChildren() {
  TWindowManager* manager = GetManager();
  TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (!top) return;
  // Empties the top modal window of its tasks and children and puts it at zero size at the origin.
  // It then makes it the only current window, so the next description builds into it.
  top->RemoveTasks();
  top->DeleteChildren();
  top->SetSize(0, 0);
  top->SetPosition(0, 0);
  ResetWindowStack(top);
}

int32_t TWindowScript::GetWindowDepth() {
  TWindowManager* manager = GetManager();
  int32_t depth = 0;
  // Counts the top modal window and all its ancestors; 0 with no manager or modal window.
  for (TWindow* w = manager ? manager->GetTopModal() : nullptr; w; w = w->GetParent()) ++depth;
  return depth;
}

void TWindowScript::DoPopModal(const TSharedString& name) {
  if (TWindowManager* manager = GetManager()) manager->PopModalByName(name);
}

void TWindowScript::FillRect(TLuaTable* rect, TLuaTable* colour) {
  TWindowManager* manager = GetManager();
  TWindowRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
  if (!renderer) return;
  TPixelRect area;
  if (rect) {
    // The rect table holds left, top, right and bottom at indexes 1 to 4, and the colour table
    // holds four components at 1 to 4. Missing entries read as 0.
    area = TPixelRect(lua_number2int(rect->GetNumberByIndex(1, 0)), lua_number2int(rect->GetNumberByIndex(2, 0)),
                      lua_number2int(rect->GetNumberByIndex(3, 0)), lua_number2int(rect->GetNumberByIndex(4, 0)));
  }
  TRgbaColor fill;
  if (colour) {
    fill = TRgbaColor(static_cast<float>(colour->GetNumberByIndex(1, 0)), static_cast<float>(colour->GetNumberByIndex(2, 0)),
                      static_cast<float>(colour->GetNumberByIndex(3, 0)), static_cast<float>(colour->GetNumberByIndex(4, 0)));
  }
  // Clipped to the screen rectangle. Example: {-10, 0, 50, 20} on a screen from 0,0 to 640,480
  // becomes {0, 0, 50, 20}.
  if (TScreen* screen = manager->GetScreen()) {
    const TPixelRect bounds = screen->GetScreenRect();
    area = TPixelRect(std::max(area.left, bounds.left), std::max(area.top, bounds.top),
                      std::min(area.right, bounds.right), std::min(area.bottom, bounds.bottom));
  }
  // An empty or inverted area draws nothing, including a rect lying wholly off screen.
  if (area.right <= area.left || area.bottom <= area.top) return;
  // The clip rectangle is pushed and popped around the fill, so the renderer's clip is restored
  // afterwards.
  renderer->PushClipRect(area);
  renderer->FillRectangle(area, fill);
  renderer->PopClipRect();
}

// ---------------------------------------------------------------- texts

TSharedString TWindowScript::GetString(const TSharedString& label, const TSharedString& a1, const TSharedString& a2,
                                       const TSharedString& a3, const TSharedString& a4, const TSharedString& a5) {
  // A leading '#' marks literal text: "#Hello" returns "Hello" without a table lookup. Otherwise
  // the label is looked up with up to five arguments, or returned as it is when there is no string
  // table.
  if (label.CharAt(0) == '#') return label.Substring(1);
  TPlatform* platform = TPlatform::Get();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  if (!table) return label;
  return table->GetString(label, a1, a2, a3, a4, a5);
}

// ---------------------------------------------------------------- registration

void TWindowScript::RegisterFunctions() {
  // The functions registered with the state receive the raw lua_State and read their own arguments
  // and push their own results. The others go through the binder's argument conversion.
  lua_State* L = GetState();
  LuaRegisterMember(L, "PostCreate", this, &TWindowScript::PostCreate);
  LuaRegisterMember(L, "GetLabel", this, &TWindowScript::GetLabel);
  LuaRegisterMember(L, "_RegisterHotkey", this, &TWindowScript::RegisterHotkey);
  LuaRegisterMember(L, "SetLabel", this, &TWindowScript::SetLabel);
  LuaRegisterMember(L, "TagHotKey", this, &TWindowScript::TagHotKey);
  LuaRegisterMember(L, "_SetBitmap", this, &TWindowScript::SetBitmap);
  LuaRegisterMember(L, "SetPosition", this, &TWindowScript::SetPosition);
  LuaRegisterStateMember(L, "SetCommand", this, &TWindowScript::SetCommand);
  LuaRegisterStateMember(L, "StripKeyFromLabel", this, &TWindowScript::StripKeyFromLabel);
  LuaRegisterMember(L, "SetWindowName", this, &TWindowScript::SetWindowName);
  LuaRegisterMember(L, "FillRect", this, &TWindowScript::FillRect);
  LuaRegisterFunction(L, "GetTimer", &GetTimer);
  LuaRegisterFunction(L, "GetConfig", &GetConfig);
  LuaRegisterFunction(L, "IsEnabled", &IsEnabled);
  LuaRegisterMember(L, "DoSelectLayer", this, &TWindowScript::DoSelectLayer);
  LuaRegisterMember(L, "EnableWindow", this, &TWindowScript::EnableWindow);
  LuaRegisterMember(L, "GetButtonToggleState", this, &TWindowScript::GetButtonToggleState);
  LuaRegisterMember(L, "SetButtonToggleState", this, &TWindowScript::SetButtonToggleState);
  LuaRegisterMember(L, "PopWindow", this, &TWindowScript::PopWindowFunction);
  LuaRegisterMember(L, "RealSetFocus", this, &TWindowScript::RealSetFocus);
  LuaRegisterFunction(L, "StringToClipboard", &StringToClipboard);
  LuaRegisterMember(L, "UpdateWindow", this, &TWindowScript::UpdateWindow);
  LuaRegisterMember(L, "PushModal", this, &TWindowScript::PushModal);
  LuaRegisterMember(L, "ClearModalChildren", this, &TWindowScript::ClearModalChildren);
  LuaRegisterMember(L, "GetWindowDepth", this, &TWindowScript::GetWindowDepth);
  LuaRegisterMember(L, "DoPopModal", this, &TWindowScript::DoPopModal);
  LuaRegisterStateMember(L, "HandleGetMessage", this, &TWindowScript::HandleGetMessage);
  LuaRegisterStateMember(L, "_NewCallThread", this, &TWindowScript::NewCallThread);
  LuaRegisterStateMember(L, "_EndCallThread", this, &TWindowScript::EndCallThread);
  LuaRegisterStateMember(L, "_TakeWait", this, &TWindowScript::TakeWait);
  LuaRegisterStateMember(L, "_PassWait", this, &TWindowScript::PassWait);
  LuaRegisterStateMember(L, "_CommandFailed", this, &TWindowScript::CommandFailed);
  LuaRegisterStateMember(L, "GenericCreate", this, &TWindowScript::GenericCreate);
  LuaRegisterFunction(L, "CreateNamedMessage", &CreateNamedMessage);
  LuaRegisterMember(L, "CreateCloseMessage", this, &TWindowScript::CreateCloseMessage);
  LuaRegisterStateMember(L, "PostMessage", this, &TWindowScript::PostMessage);
  LuaRegisterStateMember(L, "PostMessageToParent", this, &TWindowScript::PostMessageToParent);
  LuaRegisterMember(L, "_GetString", this, &TWindowScript::GetString);
  LuaRegisterMember(L, "StartMovie", this, &TWindowScript::StartMovie);
  LuaRegisterMember(L, "IsMoviePlaying", this, &TWindowScript::IsMoviePlaying);
  LuaRegisterMember(L, "StopMovie", this, &TWindowScript::StopMovie);
  LuaRegisterMember(L, "ImageLoaded", this, &TWindowScript::ImageLoaded);
  LuaRegisterMember(L, "DestroyWindow", this, &TWindowScript::DestroyWindow);
  LuaRegisterMember(L, "DoFitToChildren", this, &TWindowScript::DoFitToChildren);
  LuaRegisterMember(L, "KeepDialog", this, &TWindowScript::KeepDialog);
  // The game-state board; read when called, so it may come later.
  LuaRegisterFunction(L, "GetState", &GetGameState);
  LuaRegisterFunction(L, "_SetState", &SetGameState);
  LuaRegisterFunction(L, "QueryMuteGame", &QueryMuteGame);
  LuaRegisterFunction(L, "QueryRestartMode", &QueryRestartMode);
  LuaRegisterFunction(L, "QueryJumpToMenu", &QueryJumpToMenu);
}
