#pragma once
// A script that runs on without yielding must not make the program deaf to
// an end request (the window's close button, a signal), nor take the
// machine's memory. The installed stop check runs every
// kScriptCheckInterval instructions and every LUA_WATCHSTRIDE bytes the
// scripts' memory grows by (building a huge string in one library call runs
// no instructions); when it answers true the script ends with an error that
// script-level pcall, xpcall and coroutine.resume pass on, and the program
// ends as asked. The scripts' memory has a ceiling far above what a game's
// scripts hold: an allocation past it ends the script with "not enough
// memory", an error a script's pcall may catch, as its memory is then free.

#include <cstddef>
#include <functional>
#include <string>

#include "lua/lua.h"

constexpr int kScriptCheckInterval = 10000;

// The ceiling of each script state (a state and its coroutines; animated
// sprites and particle effects have states of their own) unless the setting
// "scriptmemorymax" (bytes) gives another.
constexpr size_t kScriptMemoryCeiling = size_t(256) << 20;

// The least ceiling the setting may give. The demo's main state holds about
// 160 KB when its menu first shows and peaks at 0.28 MB over a whole play;
// the whole demo plays from 256 KB up. Twice that leaves room for scripts a
// little hungrier; anything below is a slip (megabytes written as bytes),
// which would leave the game's first screen unable to open.
constexpr size_t kScriptMemoryFloor = size_t(512) << 10;

// The program's stop check (the application installs it); empty to remove.
void SetScriptStopCheck(std::function<bool()> check);

// Installs the instruction-count hook and the allocation watch on a state
// (threads made from it later take both along) and applies the ceiling.
void InstallScriptInterrupt(qxlua::lua_State* L);

// The ceiling of every script state, at once; 0 gives the default.
void SetScriptMemoryCeiling(size_t bytes);
size_t GetScriptMemoryCeiling();

// How many allocations the ceiling has refused since the program started,
// logged or not.
unsigned long ScriptMemoryRefusals();

// A size as the log tells it: "32 MB", "512 KB" when whole, else "1000 bytes".
std::string ScriptMemoryText(size_t bytes);

// The error text a stopped script ends with.
extern const char kScriptStoppedMessage[];
