#pragma once
// SDL's own message box (X11) is as wide as its longest line and never
// wraps one: a long text, a path above all, runs off the screen. Its lines
// are broken here instead.

#include <cstddef>
#include <string>

namespace sdlmessagebox {

// Lines of at most this many characters fit a 1024-pixel-wide screen in any
// font the box may pick: a 12-point font's widest letters take some 16
// pixels, and the box adds a margin of a line's height on each side.
constexpr size_t kMostLineChars = 50;

// The text with its lines broken to at most `most` characters (UTF-8 code
// points): at spaces, else after a '/' of a long path, else anywhere but
// inside a character. Line breaks already there are kept.
std::string BrokenLines(const std::string& text, size_t most = kMostLineChars);

}  // namespace sdlmessagebox
