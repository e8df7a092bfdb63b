#pragma once
// The setting "scriptmemorymax" read into the scripts' memory ceiling. Only
// a whole number of bytes is taken: a ceiling that cannot be read, or one
// too small for the game's first screen, would leave a window that never
// shows anything, so it is replaced and the line says by what.

#include <cstddef>
#include <string>

struct TScriptMemorySetting {
  size_t bytes = 0;  // the ceiling of each script state
  std::string line;  // what the log tells of it
};

// Empty or 0 gives the default quietly; anything but digits (blanks around
// them aside) gives the default, a number below the floor the floor, and a
// number past the largest size the largest.
TScriptMemorySetting ReadScriptMemorySetting(const char* value);
