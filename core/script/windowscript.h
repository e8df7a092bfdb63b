#pragma once
// The root script of the window system: it builds windows from script
// descriptions through a registry of window types, keeps the stack of
// current windows a description is built in, receives the messages no
// window took and lets its coroutine wait for them. It registers the
// window functions and runs the window library when it is made.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/base/classid.h"
#include "core/script/script.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"

class TFlashHost;
class TLuaTable;
class TModalWindow;
class TWindowManager;

class TWindowScript : public TScript, public TWindowScriptSink {
 public:
  enum : int32_t { kResumeFailed = 0, kRunning = 1, kWaitingForMessage = 3 };

  explicit TWindowScript(qxlua::lua_State* state = nullptr);
  ~TWindowScript() override;

  using TScript::DoLuaString;
  using TScript::Resume;

  // The window manager the window functions work on (null: the platform's).
  // Also defines "SetTopModalOnly" bound to it.
  void AttachManager(TWindowManager* manager) override;
  TWindowManager* GetManager() const;

  // What the window system hands over.
  void Resume() override;
  void HandleMessage(TMessage* message, TScriptFunction* command) override;
  void ResetWindowStack(TWindow* window) override;
  void PushWindow(TWindow* window) override;
  void PopWindow() override;
  bool DoLuaString(const TSharedString& text) override;
  void SetGlobalString(const char* name, const TSharedString& value) override;
  bool SetTranslateLabels(bool translate) override;
  void RegisterWindowType(const TSharedString& typeName, TClassId classId) override;

  bool Step() override;
  bool OfferClosure() override;

  // With the description table on the stack top of L (the window script's
  // state or a coroutine of it): adds the window to the current window,
  // initialises it from the table and makes it current. False (and the
  // window deleted) when it cannot be added.
  bool AddToCurrent(qxlua::lua_State* L, TWindow* window);
  TWindow* GetCurrentWindow() const { return mWindowStack.empty() ? nullptr : mWindowStack.back(); }
  const std::vector<TWindow*>& GetWindowStack() const { return mWindowStack; }
  int32_t GetWaitState() const { return mWaitState; }
  bool GetTranslateLabels() const override { return mTranslateLabels; }
  // Stops and deletes the movie host; the event pump calls it.
  void StopMovieIfOpen() override;
  TScript* GetScript() override { return this; }

  // Script functions bound to this object (registered at construction).
  void PostCreate(TLuaTable* table, const TSharedString& typeName);
  TSharedString GetLabel(const TSharedString& name);
  void RegisterHotkey(const TSharedString& key, const TSharedString& buttonName);
  void SetLabel(const TSharedString& name, const TSharedString& text);
  TSharedString TagHotKey(const TSharedString& key, const TSharedString& label, const TSharedString& unused);
  void SetBitmap(const TSharedString& name, const TSharedString& image, float scale);
  void SetPosition(const TSharedString& name, int32_t x, int32_t y);
  int SetCommand(qxlua::lua_State* state);
  int StripKeyFromLabel(qxlua::lua_State* state);
  void SetWindowName(const TSharedString& name);
  void FillRect(TLuaTable* rect, TLuaTable* colour);
  void DoSelectLayer(int32_t layer);
  bool EnableWindow(const TSharedString& name, bool on);
  bool GetButtonToggleState(const TSharedString& name);
  void SetButtonToggleState(const TSharedString& name, bool on);
  void PopWindowFunction();
  void RealSetFocus(const TSharedString& name);
  void UpdateWindow();
  TSharedString PushModal(const TSharedString& name);
  void ClearModalChildren();
  int32_t GetWindowDepth();
  void DoPopModal(const TSharedString& name);
  int HandleGetMessage(qxlua::lua_State* state);
  // The coroutines "CallAlone" runs a call on: made with the function on
  // them, ended when the call has ended; waiting for a message is theirs
  // as it is the window script's own coroutine's.
  int NewCallThread(qxlua::lua_State* state);
  int EndCallThread(qxlua::lua_State* state);
  // (thread) -> whether the thread's last yield was a wait for a message,
  // and the id of the dialog whose close it waits for, when it names one.
  int TakeWait(qxlua::lua_State* state);
  // The calling thread waits for a message in the place of the call it
  // follows.
  int PassWait(qxlua::lua_State* state);
  // (thread, failure): logs the failure of the thread's command; the way
  // out the command was run for (the press that ran it) has failed.
  int CommandFailed(qxlua::lua_State* state);
  int GenericCreate(qxlua::lua_State* state);
  TMessage* CreateCloseMessage();
  int PostMessage(qxlua::lua_State* state);
  int PostMessageToParent(qxlua::lua_State* state);
  TSharedString GetString(const TSharedString& label, const TSharedString& a1, const TSharedString& a2,
                          const TSharedString& a3, const TSharedString& a4, const TSharedString& a5);
  bool StartMovie(const TSharedString& file, bool translate, bool allowInput);
  bool IsMoviePlaying();
  void StopMovie();
  bool ImageLoaded(const TSharedString& name);
  void DestroyWindow(const TSharedString& name);
  void DoFitToChildren();
  // After a dialog's script ran in the modal window named id: true when the
  // dialog stays. One whose script failed (failure says how) or that shows
  // no way out is taken down with a log line, and the notice set below is
  // told first, with the words it was to tell the player. A screen with
  // nothing under it whose script failed stays when it shows a way on.
  bool KeepDialog(const TSharedString& id, const TSharedString& file, const TSharedString& failure,
                  const TSharedString& words);
  // Logs why the dialog (built from the file; null when it left the stack by
  // itself) is taken down, tells the notice and pops it.
  void TakeDown(TModalWindow* dialog, const TSharedString& file, const TSharedString& why,
                const TSharedString& words);

 private:
  void RegisterFunctions();
  void RunWindowLibrary();
  void PushMessageValue(TMessage* message);
  // Appends the value on the stack top to the global list (and pops it).
  void AppendToGlobalList(const char* listName);
  TWindow* FindInTopModal(const TSharedString& name) const;
  int PostScriptMessage(qxlua::lua_State* state, bool toParent);
  // The window script's coroutine, or a call thread that is not yet ended.
  bool MayWaitForMessages(qxlua::lua_State* state) const;
  void NoteWait(qxlua::lua_State* state, const TSharedString& closeId);
  // A call made for the acting window failed: a dialog left with no way out
  // that works is taken down.
  void WayOutFailed(const TActing& actor);

  std::vector<TWindow*> mWindowStack;
  std::map<TSharedString, TClassId> mWindowTypes;
  int32_t mWaitState = kRunning;
  bool mTranslateLabels = false;
  TWindowManager* mManager = nullptr;
  std::unique_ptr<TFlashHost> mMovie;
  // A call thread: its registry reference, which keeps it (and so its
  // address) while it is here; the window it was started for; whether its
  // last yield was a wait for a message, and for whose close.
  struct CallThread {
    int ref = 0;
    TActing actor;
    bool waits = false;
    TSharedString closeId;
  };
  std::map<qxlua::lua_State*, CallThread> mCallThreads;
};

// Told of a dialog taken down while it is still on the modal stack (null
// when it left it by itself), with the words it was to tell the player
// (empty for none). Empty to remove.
void SetDialogTakenDownNotice(std::function<void(TModalWindow* dialog, const TSharedString& words)> notice);

// The window script of the platform's window manager, or null.
TWindowScript* GetRootWindowScript();

// A window found by name (or id text) at any depth below and including the
// root; null when none.
TWindow* FindWindowByName(TWindow* root, const TSharedString& name);
TWindow* FindWindowById(TWindow* root, int32_t id);
// The hot-key text of a label's '&' marker, with the marker removed.
void StripHotkeyMarker(const TSharedString& label, TSharedString& stripped, TSharedString& key);
// The label with the key's character underlined by mark-up.
TSharedString TagHotkeyInLabel(const TSharedString& key, const TSharedString& label);
