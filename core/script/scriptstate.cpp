/*
 * Makes script states. If a state cannot be made, the program ends at once: the reason goes to the
 * log and then to the notice set through SetScriptStateFailureNotice, or to standard error when no
 * notice is set.
 */
#include "core/script/scriptstate.h"

#include <cstdio>
#include <cstdlib>

#include "core/files/log.h"
#include "core/script/scriptinterrupt.h"

using namespace qxlua;

namespace {

// The notice is a function-local static, so it already exists, empty, before any caller sets it,
// whatever the order of static initialisation.
std::function<void(const std::string&)>& Notice() {
  static std::function<void(const std::string&)> notice;
  return notice;
}

[[noreturn]] void EndForWantOfAState() {
  const std::string text = "The game cannot go on: a script state could not be made (each may hold " +
                           ScriptMemoryText(GetScriptMemoryCeiling()) +
                           ", or the machine is out of memory). The program ends.";
  LogPrintf("ERROR: %s", text.c_str());
  if (Notice()) Notice()(text);
  else std::fprintf(stderr, "%s\n", text.c_str());
  // Every open C stream is flushed by hand, because std::_Exit skips atexit handlers and is not
  // required to flush streams.
  std::fflush(nullptr);
  // Whatever runs on holds a part-made script: no destructor may reach it.
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

lua_State* OpenScriptState() {
  lua_State* state = lua_open();
  if (!state) EndForWantOfAState();
  return state;
}

void SetScriptStateFailureNotice(std::function<void(const std::string&)> notice) { Notice() = std::move(notice); }
