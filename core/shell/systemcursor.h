#pragma once

#include <cstddef>

// The built-in cursor picture, used while no game cursor is set.
constexpr const char* kSystemCursorName = "__systemcursor__.png";
const void* GetSystemCursorImage(std::size_t& size);
// Registers the picture as an in-memory file unless a file of that name exists.
void RegisterSystemCursorImage();
