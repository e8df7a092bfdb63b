#include "game/menus/editname.h"

#include <string>

#include "core/runtime/message.h"
#include "core/runtime/platformevent.h"
#include "core/windows/modalwindow.h"
#include "core/windows/textedit.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"
#include "core/windows/windowstyle.h"
#include "game/util/luaquote.h"
#include "game/ui/buttonnames.h"
#include "game/ui/modalstack.h"
#include "game/data/playerprofiles.h"

constinit const TClassDescriptor kEditNameClass{"TEditName", &kBoardWidgetClass, &MakeInstance<TWindow, TEditName>};
constinit const TClassDescriptor kAddNameClass{"TAddName", &kEditNameClass, &MakeInstance<TWindow, TAddName>};
constinit const TClassDescriptor kFirstEnterNameClass{"TFirstEnterName", &kBoardWidgetClass,
                                                       &MakeInstance<TWindow, TFirstEnterName>};

namespace {

const TSharedString kFallbackName("1");

void RunScript(const std::string& code) {
  TWindowManager* manager = GetWindowManager();
  TWindowScriptSink* script = manager ? manager->GetWindowScript() : nullptr;
  if (script) script->DoLuaString(TSharedString(code.c_str(), static_cast<int>(code.size())));
}

// A click on the dialog (its OK with a refused name, say) takes the keyboard
// focus to the dialog's modal window; the dialog gives it back to its field,
// so that the player can type on. Not when the click opened a window over
// the dialog (a name in use): that window keeps the focus.
void KeepFieldFocus(TWindow* dialog, TTextEdit* field) {
  TWindowManager* manager = GetWindowManager();
  if (!manager || !field || manager->GetTopModal() != dialog->GetModalParent()) return;
  manager->SetFocus(field);
}

// The name is handed to the script as a quoted literal: a name set by a
// script or the "1" fallback is not filtered by the text field.
std::string Quoted(const TSharedString& name) { return LuaQuote(name.CStr()); }

}  // namespace

bool IsNameInUse(const TSharedString& name, bool rename) {
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  if (!profiles) return false;
  if (rename && PlayerProfiles_t::SameShownName(name, profiles->GetCurrentUserName())) return false;
  return profiles->HasUserName(name);
}

// Renaming and adding.

TEditName::TEditName() : TBoardWidget("EditName", true) { SetName("EditName"); }

TWindow* TEditName::Create() { return new TEditName; }
TClassId TEditName::ClassId() { return &kEditNameClass; }

void TEditName::Init(const TWindowStyle& style) {
  TBoardWidget::Init(style);
  KeepDialogName(*this, "EditName");
}

void TEditName::PostInit(const TWindowStyle& style) {
  TBoardWidget::PostInit(style);
  AddButton(style.GetString("okbutt", TSharedString()).CStr());
  AddButton(style.GetString("cancelbutt", TSharedString()).CStr());
}

TTextEdit* TEditName::GetNameField() const {
  const auto& children = GetChildren();
  return children.empty() ? nullptr : TTextEdit::Cast(children.front());
}

// Spaces at the ends of a name do not show: the name goes on without them.
TSharedString TEditName::GetEnteredName() const {
  TTextEdit* edit = GetNameField();
  return edit ? PlayerProfiles_t::ShownName(edit->GetText()) : kFallbackName;
}

void TEditName::Accept() {
  const TSharedString name = GetEnteredName();
  const std::string inUseCode = "OkEditName(" + Quoted(name) + (rename_ ? ", true)" : ", false)");
  const bool inUse = IsNameInUse(name, rename_);
  if (inUse) {
    GetModalStack()->PushWithShadow(this, TSharedString(inUseCode.c_str()), 0);
  } else if (PlayerProfiles_t::IsNameValid(name)) {
    GetModalStack()->PopModal(this, kAccepted, false);
    RunScript("CloseWindow(" + Quoted(name) + ")");
  }
}

bool TEditName::OnMouseUp(const TPixelPoint& point) {
  const bool handled = TBoardWidget::OnMouseUp(point);
  KeepFieldFocus(this, GetNameField());
  return handled;
}

bool TEditName::OnMessage(TMessage* message) {
  if (!message || message->GetType() != kButtonPress) return false;
  if (IsButtonName(message->GetName(), "ok")) {
    Accept();
  } else if (IsButtonName(message->GetName(), "cancel")) {
    GetModalStack()->PopModal(this, kCancelled, true);
  }
  return true;
}

bool TEditName::OnKeyDown(uint8_t key, uint32_t) {
  if (key == kKeyEnter) {
    Accept();
    return true;
  }
  if (key == kKeyEscape) {
    GetModalStack()->PopModal(this, kCancelled, true);
    return true;
  }
  return false;
}

TAddName::TAddName() { rename_ = false; }

TWindow* TAddName::Create() { return new TAddName; }
TClassId TAddName::ClassId() { return &kAddNameClass; }

// The first name.

TFirstEnterName::TFirstEnterName() : TBoardWidget("FirstEnterName", true) { SetName("FirstEnterName"); }

TWindow* TFirstEnterName::Create() { return new TFirstEnterName; }
TClassId TFirstEnterName::ClassId() { return &kFirstEnterNameClass; }

void TFirstEnterName::Init(const TWindowStyle& style) {
  TBoardWidget::Init(style);
  KeepDialogName(*this, "FirstEnterName");
}

void TFirstEnterName::PostInit(const TWindowStyle& style) {
  TBoardWidget::PostInit(style);
  AddButton(style.GetString("okbutt", TSharedString()).CStr());
}

TTextEdit* TFirstEnterName::GetNameField() const {
  for (TWindow* child : GetChildren()) {
    if (TTextEdit* edit = TTextEdit::Cast(child)) return edit;
  }
  return nullptr;
}

TSharedString TFirstEnterName::GetEnteredName() const {
  TTextEdit* edit = GetNameField();
  return edit ? PlayerProfiles_t::ShownName(edit->GetText()) : kFallbackName;
}

void TFirstEnterName::Accept() {
  const TSharedString name = GetEnteredName();
  if (!PlayerProfiles_t::IsNameValid(name)) return;
  // The menu hears the answer once the script has made the player: a script
  // that fails takes the dialog down, and the menu hears it closed
  // unanswered instead (and asks no more; its player list makes one).
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  const int32_t before = profiles ? profiles->GetNumUsers() : 0;
  RunScript("OkEnterName(" + Quoted(name) + ")");
  if (profiles && profiles->GetNumUsers() > before) GetModalStack()->PopModal(this, TEditName::kAccepted, false);
}

bool TFirstEnterName::OnMouseUp(const TPixelPoint& point) {
  const bool handled = TBoardWidget::OnMouseUp(point);
  KeepFieldFocus(this, GetNameField());
  return handled;
}

bool TFirstEnterName::OnMessage(TMessage* message) {
  if (!message || message->GetType() != kButtonPress) return false;
  if (IsButtonName(message->GetName(), "ok")) Accept();
  return true;
}

bool TFirstEnterName::OnKeyDown(uint8_t key, uint32_t) {
  if (key != kKeyEnter) return false;
  Accept();
  return true;
}
