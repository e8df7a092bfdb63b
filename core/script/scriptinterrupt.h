#pragma once
// A script that runs on without yielding must not make the program deaf to
// an end request (the window's close button, a signal). Every
// kScriptCheckInterval instructions the installed stop check runs; when it
// answers true the script ends with an error that script-level pcall,
// xpcall and coroutine.resume pass on, and the program ends as asked.

#include <functional>

#include "lua/lua.h"

constexpr int kScriptCheckInterval = 10000;

// The program's stop check (the application installs it); empty to remove.
void SetScriptStopCheck(std::function<bool()> check);

// Installs the instruction-count hook on a state; threads made from it later
// take the hook along.
void InstallScriptInterrupt(qxlua::lua_State* L);

// The error text a stopped script ends with.
extern const char kScriptStoppedMessage[];
