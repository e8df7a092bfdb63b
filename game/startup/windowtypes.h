#pragma once
// The game's window types that scripts create by name, in the order they
// are registered with the window system.

#include <vector>

#include "core/base/classid.h"

struct TGameWindowType {
  const char* name;
  TClassId classId;
};

const std::vector<TGameWindowType>& GameWindowTypes();
