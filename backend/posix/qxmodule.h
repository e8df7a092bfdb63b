#pragma once
// The interface of a plug-in module: a shared object whose file name holds
// ".qxmod", exporting "CreateHandler" and "DestroyHandler" with C linkage.
// The handler crosses the module boundary as a C++ object, so a module must be
// built with the same compiler and flags as the program.

class TQxModuleHandler;
// "CreateHandler": a new handler, or null on failure.
using TQxCreateHandler = TQxModuleHandler* (*)();
// "DestroyHandler": frees a handler made by CreateHandler.
using TQxDestroyHandler = void (*)(TQxModuleHandler*);

class TQxModuleHandler {
 public:
  // Never called by the program: "DestroyHandler" frees the handler.
  virtual ~TQxModuleHandler() = default;
  // Sees a game-state change; true hides it from later handlers.
  virtual bool OnSetState(const char* name, const char* value) = 0;
  // The value a read of the state returns. The text must stay valid until the
  // next call into the handler; null leaves the value unchanged.
  virtual const char* FilterState(const char* name, const char* value) { return value; }
  virtual bool QueryRestartMode() { return false; }
  virtual bool QueryJumpToMenu() { return false; }
  virtual bool QueryMuteGame() { return false; }
  virtual bool QueryPause() { return false; }
};
