#pragma once
// The making of a script state. Nothing may run on a state that could not be
// made (the machine's memory, or a memory ceiling below a bare state): the
// program tells why and ends, with exit status 1.

#include <functional>
#include <string>

#include "lua/lua.h"

// A new state; never null.
qxlua::lua_State* OpenScriptState();

// How the player is told before the end (a message box); the log and
// standard error are told always. Empty to remove.
void SetScriptStateFailureNotice(std::function<void(const std::string& text)> notice);
