#pragma once
// Native functions bound to one game object and stored as globals of the
// windows' script state. A global calls the object that bound it last; when
// the object goes it unbinds, which clears the global and leaves any copy a
// script kept doing nothing. Main thread only.

namespace qxlua {
struct lua_State;
}

// The state whose globals the game binds (the root window script's). Null
// until the script binding hands it over; it must be set back to null before
// that state is closed.
qxlua::lua_State* GetGameScriptState();
void SetGameScriptState(qxlua::lua_State* state);

// Called with the script's arguments on the stack; returns the result count.
using TBoundScriptFunction = int (*)(qxlua::lua_State* state, void* object);

// Stores a closure over (object, function) as the global name, replacing
// any earlier value. False without a script state.
bool BindScriptGlobal(const char* name, void* object, TBoundScriptFunction function);
// Makes every closure that object bound under name inert, and sets the
// global to nil when it still holds object's closure.
void UnbindScriptGlobal(const char* name, const void* object);
// The global holds a closure bound to object.
bool IsScriptGlobalBoundTo(const char* name, const void* object);
