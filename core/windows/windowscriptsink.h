#pragma once
// What the window system hands to the window script: messages no window
// took, the stack of windows that new script windows are created in, and
// script text run on behalf of a window. The script binding provides it.

#include "core/base/classid.h"
#include "core/base/sharedstring.h"

class TMessage;
class TScript;
class TScriptFunction;
class TWindow;
class TWindowManager;

class TWindowScriptSink {
 public:
  virtual ~TWindowScriptSink() = default;
  // The manager that took the script; null when that manager goes away.
  virtual void AttachManager(TWindowManager* manager) {}
  // Resumes the waiting script once, with no arguments.
  virtual void Resume() = 0;
  // Takes ownership of the message; the command function may be null.
  virtual void HandleMessage(TMessage* message, TScriptFunction* command) = 0;
  // Null empties the stack.
  virtual void ResetWindowStack(TWindow* window) = 0;
  virtual void PushWindow(TWindow* window) = 0;
  virtual void PopWindow() = 0;
  virtual bool DoLuaString(const TSharedString& text) = 0;
  virtual void SetGlobalString(const char* name, const TSharedString& value) = 0;
  // Returns the previous value.
  virtual bool SetTranslateLabels(bool translate) = 0;
  virtual bool GetTranslateLabels() const = 0;
  virtual void RegisterWindowType(const TSharedString& typeName, TClassId classId) = 0;
  // Stops a movie the script shows (the main window is asked to close).
  virtual void StopMovieIfOpen() {}
  // The script whose state global script functions are registered in.
  virtual TScript* GetScript() { return nullptr; }
};
