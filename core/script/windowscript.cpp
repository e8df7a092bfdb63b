/*
 * Binds the window system to one script state. The constructor registers the message metatable,
 * the native functions and the window types, then runs the window library. Window descriptions
 * create windows through GenericCreate, which adds each new window under the top of mWindowStack
 * and makes it current. HandleMessage either queues a message and its command in Lua globals or
 * resumes the script that waits in HandleGetMessage, as mWaitState says. Windows can also be found
 * and destroyed by name or id here. At most one movie plays at a time, held in mMovie.
 */
#include "core/script/windowscript.h"

#include <algorithm>
#include <cctype>

#include "core/files/log.h"
#include "core/windows/flashhost.h"
#include "core/runtime/message.h"
#include "core/script/luabinder.h"
#include "core/script/luaconvert.h"
#include "core/script/luamessagewrapper.h"
#include "core/script/luaobjectwrapper.h"
#include "core/script/luastackguard.h"
#include "core/script/luawindowstyle.h"
#include "core/script/windowlibrary.h"
#include "core/script/xsellwindow.h"
#include "core/windows/button.h"
#include "core/windows/image.h"
#include "core/windows/modalwindow.h"
#include "core/windows/slider.h"
#include "core/windows/text.h"
#include "core/windows/textedit.h"
#include "core/windows/window.h"
#include "core/windows/windowmanager.h"
#include "lua/lauxlib.h"

using namespace qxlua;

namespace {

// Type names are pasted into the constructor's script text, so only plain
// identifiers are accepted.
bool IsIdentifier(const TSharedString& name) {
  const char* text = name.CStr();
  // Rejects an empty name and a name starting with a digit. For example, 'Text' and 'Text_2' pass,
  // while '2D' and 'My-Box' fail.
  if (name.IsEmpty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (int i = 0; i < name.Length(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!(std::isalnum(c) || c == '_')) return false;
  }
  return true;
}

}  // namespace

TWindowScript::TWindowScript(lua_State* state) : TScript(state) {
  RegisterLuaMessageMetatable(GetState());
  RegisterFunctions();
  RegisterWindowType("Slider", TSlider::ClassId());
  RegisterWindowType("Bitmap", TImage::ClassId());
  RegisterWindowType("Button", TButton::ClassId());
  RegisterWindowType("Text", TText::ClassId());
  RegisterWindowType("TextEdit", TTextEdit::ClassId());
  RegisterWindowType("Window", TWindow::ClassId());
  RegisterWindowType("XSellWindow", TXSellWindow::ClassId());
  // The library runs last, once every native function and type constructor is already a global.
  RunWindowLibrary();
}

TWindowScript::~TWindowScript() {
  StopMovieIfOpen();
  if (TWindowManager* manager = GetManager()) {
    if (manager->GetWindowScript() == this) manager->SetWindowScript(nullptr);
  }
  // Messages still held by scripts are deleted while everything they may
  // refer to still exists.
  lua_setgcthreshold(GetState(), 0);
  mWindowTypes.clear();
  mWindowStack.clear();
}

void TWindowScript::RunWindowLibrary() {
  const std::string_view source = GetWindowLibrarySource();
  // A load failure is only logged. Any globals the chunk defined before its error stay defined.
  if (lua_dobuffer(GetState(), source.data(), source.size(), "gScreenInit") != 0) {
    LogPrintf("ERROR: The window library did not load");
  }
  // Drops whatever results or error message the chunk left on the stack.
  lua_settop(GetState(), 0);
}

void TWindowScript::AttachManager(TWindowManager* manager) {
  mManager = manager;
  if (manager) {
    // Binds SetTopModalOnly to this manager. Detaching sets the global to nil, so scripts cannot
    // reach a manager that is gone.
    LuaRegisterMember(GetState(), "SetTopModalOnly", manager, &TWindowManager::SetTopModalOnly);
  } else {
    lua_pushnil(GetState());
    lua_setglobal(GetState(), "SetTopModalOnly");
  }
}

// Falls back to the global window manager when none has been attached.
TWindowManager* TWindowScript::GetManager() const { return mManager ? mManager : GetWindowManager(); }

// ---------------------------------------------------------------- window stack

void TWindowScript::ResetWindowStack(TWindow* window) {
  mWindowStack.clear();
  if (window) mWindowStack.push_back(window);
}

void TWindowScript::PushWindow(TWindow* window) { mWindowStack.push_back(window); }

void TWindowScript::PopWindow() {
  // The bottom entry is never popped, so the root window stays current however many extra
  // PopWindow calls the library makes.
  if (mWindowStack.size() > 1) mWindowStack.pop_back();
}

bool TWindowScript::AddToCurrent(lua_State* L, TWindow* window) {
  TWindow* parent = GetCurrentWindow();
  if (!window || !parent || !parent->AddChild(window, true)) {
    // On any failure the new window is deleted here, so a caller must not use it after this
    // returns false.
    delete window;
    return false;
  }
  {
    LuaStackGuard guard(L);
    // Copies the description table from the top of the stack for the style to read; the guard puts
    // the stack back as it was.
    lua_pushvalue(L, -1);
    TLuaTable table(L);
    TLuaWindowStyle style(&table);
    window->Init(style);
  }
  // The new window becomes current for its children. gDialogWidth and gDialogHeight give
  // DistributeX and DistributeY its size.
  PushWindow(window);
  lua_pushnumber(L, window->GetWidth());
  lua_setglobal(L, "gDialogWidth");
  lua_pushnumber(L, window->GetHeight());
  lua_setglobal(L, "gDialogHeight");
  return true;
}

int TWindowScript::GenericCreate(lua_State* L) {
  // Keeps only the description at index 1, so it is the top value when AddToCurrent copies it.
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  TSharedString typeName;
  {
    lua_pushvalue(L, 1);
    TLuaTable table(L);
    typeName = TLuaWindowStyle(&table).GetString("typename", TSharedString());
  }
  auto found = mWindowTypes.find(typeName);
  // A missing typename reads as empty, and RegisterWindowType never accepts an empty name, so it
  // reaches the error below. The false returned then sends DoWindow to MakeChildren, which builds
  // the children into the enclosing window.
  TWindow* window = found != mWindowTypes.end() ? CreateFromClassId<TWindow>(found->second) : nullptr;
  if (!window) {
    LogPrintf("ERROR: window type %s has no factory", typeName.CStr());
    lua_pushboolean(L, 0);
    return 1;
  }
  const bool added = AddToCurrent(L, window);
  lua_pushboolean(L, added ? 1 : 0);
  return 1;
}

void TWindowScript::PostCreate(TLuaTable* table, const TSharedString&) {
  TWindow* window = GetCurrentWindow();
  if (!window || !table) return;
  TLuaWindowStyle style(table);
  window->PostInit(style);
}

void TWindowScript::RegisterWindowType(const TSharedString& typeName, TClassId classId) {
  if (!IsIdentifier(typeName)) {
    LogPrintf("ERROR: window type name '%s' is not a plain name", typeName.CStr());
    return;
  }
  // For 'Button', this defines Button( table ). It calls Creating, sets table.typename = 'Button',
  // and returns a closure that runs DoWindow( table ) when the enclosing description is built.
  const TSharedString text = TSharedString::Printf(
      "function %s( table )\tCreating( '%s', table );\ttable.typename='%s';\n\treturn function() DoWindow( table ) end "
      "end;",
      typeName.CStr(), typeName.CStr(), typeName.CStr());
  TScript::DoLuaString(text.CStr(), text.Length(), 0);
  mWindowTypes[typeName] = classId;
}

// ---------------------------------------------------------------- messages

void TWindowScript::PushMessageValue(TMessage* message) {
  lua_State* L = GetState();
  // A message a script posted comes back as the Lua value it started as, and its wrapper is then
  // deleted.
  if (message && message->IsKindOf(TLuaMessageWrapper::ClassId())) {
    static_cast<TLuaMessageWrapper*>(message)->GetHolder().Push(L);
    delete message;
    return;
  }
  // When no message is given, a kCommandOnly one is made, so the script always receives a value.
  if (!message) message = new TMessage(kCommandOnly, TSharedString());
  // Scripts cannot read the target, and a kept message must not point at
  // a window that goes away.
  message->SetTarget(nullptr);
  PushLuaMessage(L, message);
}

// Expects the value to append at the top of the stack, and removes it in every case. For example,
// with two items in gMessageQueue, the value is stored at index 3 and n becomes 3.
void TWindowScript::AppendToGlobalList(const char* listName) {
  lua_State* L = GetState();
  lua_getglobal(L, listName);
  if (!lua_istable(L, -1)) {
    // Pops both the value that is not a table and the value to append.
    lua_pop(L, 2);
    return;
  }
  lua_insert(L, -2);
  const int n = luaL_getn(L, -2);
  lua_rawseti(L, -2, n + 1);
  luaL_setn(L, -1, n + 1);
  lua_pop(L, 1);
}

void TWindowScript::HandleMessage(TMessage* message, TScriptFunction* command) {
  lua_State* L = GetState();
  auto* function = dynamic_cast<TLuaFunction*>(command);
  // While the script is not suspended, the message and the command wait in gMessageQueue and
  // gCommandQueue until WaitForMessage takes them.
  if (!IsYielded()) {
    LuaStackGuard guard(L);
    if (message) {
      PushMessageValue(message);
      AppendToGlobalList("gMessageQueue");
    }
    if (function) {
      function->Push(L);
      AppendToGlobalList("gCommandQueue");
    }
    return;
  }
  if (mWaitState == kWaitingForMessage) {
    // The pushed values become the results of the yielded HandleGetMessage call, which
    // WaitForMessage reads as m and c.
    PushMessageValue(message);
    int count = 1;
    if (function) {
      function->Push(L);
      ++count;
    }
    mWaitState = kRunning;
    if (TScript::Resume(count) != 0) mWaitState = kResumeFailed;
    return;
  }
  // Suspended for something else: the command runs now, the message is lost.
  if (function) {
    LuaStackGuard guard(L);
    function->Call();
  }
  delete message;
}

bool TWindowScript::OfferClosure() {
  lua_State* L = GetState();
  // Expects a closure at the top of the stack and pops it whenever it returns false.
  if (!IsYielded() || mWaitState != kWaitingForMessage) {
    // Not waiting for a message: the caller runs the closure itself.
    lua_pop(L, 1);
    return false;
  }
  // Resumes with (nil, closure), so WaitForMessage sees no message and runs c as a command.
  lua_pushnil(L);
  lua_insert(L, -2);
  mWaitState = kRunning;
  const int status = TScript::Resume(2);
  if (status != 0) mWaitState = kResumeFailed;
  return status == 0;
}

void TWindowScript::Resume() {
  if (!IsYielded()) return;
  mWaitState = kRunning;
  TScript::Resume(0);
}

bool TWindowScript::Step() {
  if (mWaitState == kWaitingForMessage) mWaitState = kRunning;
  return TScript::Step();
}

int TWindowScript::HandleGetMessage(lua_State* L) {
  // Only the window script's own coroutine or a registered call thread may yield here; any other
  // caller gets a Lua error.
  if (!MayWaitForMessages(L)) return luaL_error(L, "HandleGetMessage outside the window script's coroutine");
  if (lua_isnumber(L, 1)) {
    const double timeout = lua_tonumber(L, 1);
    // A positive number schedules a wake-up after that timeout, and zero or a negative number
    // schedules one with 0. Passing no number cancels the timer, so the wait lasts until a message
    // arrives.
    Schedule(timeout > 0 ? lua_number2uint32(timeout) : 0, true, true, false);
  } else {
    Cancel();
  }
  // A string second argument records the close id that the calling call thread waits for, if the
  // caller is a call thread.
  NoteWait(L, lua_isstring(L, 2) ? LuaToSharedString(L, 2) : TSharedString());
  lua_settop(L, 0);
  mWaitState = kWaitingForMessage;
  // The single yielded value is gYieldResult, the result of the last command that WaitForMessage
  // ran.
  lua_getglobal(L, "gYieldResult");
  return lua_yield(L, 1);
}

TMessage* TWindowScript::CreateCloseMessage() {
  TWindow* current = GetCurrentWindow();
  // The target is the current window's id text, or empty when there is no current window.
  return new TMessage(kCloseWindow, current ? current->GetIdString() : TSharedString());
}

int TWindowScript::PostScriptMessage(lua_State* L, bool toParent) {
  if (!GetLuaMessage(L, 1)) {
    LogPrintf("ERROR: %s needs a message", toParent ? "PostMessageToParent" : "PostMessage");
    return 0;
  }
  TWindowManager* manager = GetManager();
  if (!manager) return 0;
  // Leaves the message alone on the stack before it is wrapped.
  lua_settop(L, 1);
  auto* wrapper = new TLuaMessageWrapper(L);
  if (toParent) {
    TModalWindow* top = manager->GetTopModal();
    // The message goes to the parent of the top modal, or has a null target when no modal is open.
    wrapper->SetTarget(top ? top->GetParent() : nullptr);
  }
  manager->PostMessage(wrapper);
  return 0;
}

int TWindowScript::PostMessage(lua_State* L) { return PostScriptMessage(L, false); }
int TWindowScript::PostMessageToParent(lua_State* L) { return PostScriptMessage(L, true); }

// ---------------------------------------------------------------- other sink calls

bool TWindowScript::DoLuaString(const TSharedString& text) {
  return TScript::DoLuaString(text.CStr(), text.Length(), 0);
}

void TWindowScript::SetGlobalString(const char* name, const TSharedString& value) {
  TScript::SetGlobalString(name, value);
}

bool TWindowScript::SetTranslateLabels(bool translate) {
  // Returns the previous value, so a caller can restore it.
  const bool previous = mTranslateLabels;
  mTranslateLabels = translate;
  return previous;
}

// ---------------------------------------------------------------- movies

bool TWindowScript::StartMovie(const TSharedString& file, bool translate, bool allowInput) {
  if (file.IsEmpty()) return false;
  // Any playing movie is stopped first. A new movie that fails to play is dropped, and mMovie
  // stays empty.
  StopMovie();
  auto host = std::make_unique<TFlashHost>(file.CStr());
  if (!host->Play(false, translate, allowInput)) return false;
  mMovie = std::move(host);
  return true;
}

bool TWindowScript::IsMoviePlaying() { return mMovie && mMovie->IsPlaying(); }

void TWindowScript::StopMovie() {
  if (!mMovie) return;
  // mMovie is emptied before Close, so IsMoviePlaying already reports false while the host closes.
  std::unique_ptr<TFlashHost> host = std::move(mMovie);
  host->Close();
}

void TWindowScript::StopMovieIfOpen() {
  // The guard puts the Lua stack back around the close, since this also runs from the destructor.
  LuaStackGuard guard(GetState());
  StopMovie();
}

// ---------------------------------------------------------------- windows by name

TWindowScript* GetRootWindowScript() {
  TWindowManager* manager = GetWindowManager();
  return manager ? dynamic_cast<TWindowScript*>(manager->GetWindowScript()) : nullptr;
}

TWindow* FindWindowByName(TWindow* root, const TSharedString& name) {
  if (!root) return nullptr;
  if (TWindow* found = root->FindChild(name, -1)) return found;
  // Not a name: perhaps an id text.
  if (root->IsNamed(name)) return root;
  for (TWindow* child : root->GetChildren()) {
    if (TWindow* found = FindWindowByName(child, name)) return found;
  }
  return nullptr;
}

TWindow* FindWindowById(TWindow* root, int32_t id) {
  if (!root) return nullptr;
  // Searches depth-first, checking the root before its children; the first window with the id
  // wins.
  if (root->GetId() == id) return root;
  for (TWindow* child : root->GetChildren()) {
    if (TWindow* found = FindWindowById(child, id)) return found;
  }
  return nullptr;
}

TWindow* TWindowScript::FindInTopModal(const TSharedString& name) const {
  TWindowManager* manager = GetManager();
  // Only the tree of the top modal is searched.
  return manager ? FindWindowByName(manager->GetTopModal(), name) : nullptr;
}

void TWindowScript::DestroyWindow(const TSharedString& name) {
  // The name is looked up only under the current window. A window with no parent is never removed
  // here.
  TWindow* found = FindWindowByName(GetCurrentWindow(), name);
  TWindowManager* manager = GetManager();
  if (!found || !found->GetParent() || !manager) return;
  const auto& stack = manager->GetModalStack();
  if (std::any_of(stack.begin(), stack.end(), [found](const TModalWindow* m) { return m == found; })) {
    // A modal window still on the stack leaves it the ordinary way.
    manager->PopModalByName(found->GetIdString());
    return;
  }
  // Entries that IsInSubtree places inside the removed window are dropped, so the stack holds
  // nothing that is about to be deleted.
  mWindowStack.erase(std::remove_if(mWindowStack.begin(), mWindowStack.end(),
                                    [found](TWindow* w) { return IsInSubtree(w, found); }),
                     mWindowStack.end());
  found->GetParent()->RemoveChild(found);
  // The window leaves its parent now, but is deleted later through the manager's schedule rather
  // than here.
  manager->ScheduleDelete(found);
}
