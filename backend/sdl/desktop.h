#pragma once
// Desktop services over SDL: the clipboard, opening web pages and moving the
// pointer. SDL's video subsystem must be initialised.

#include <string>

namespace sdldesktop {

bool SetClipboardText(const std::string& text);
// The clipboard's text in UTF-8; empty when there is none.
std::string GetClipboardText();
// Hands the address to the desktop's browser; no shell is involved.
bool OpenUrl(const std::string& address);
// Moves the pointer to a position in the main window's coordinates.
void WarpMouse(int x, int y);
// Whether a window of the process has the keyboard focus.
bool HasInputFocus();
// The usable area of the first screen (without panels); false when no
// screen can be asked. Works before the main window exists.
bool GetScreenArea(int& width, int& height);
// Hides the system pointer over the program's windows, also those made later.
void HideSystemCursor();
// Shows it again, also over windows made later.
void ShowSystemCursor();
bool IsSystemCursorHidden();

}  // namespace sdldesktop
