/*
 * Wraps SDL desktop calls for the clipboard, opening addresses, moving the pointer, focus, the
 * screen area and the system cursor; most of them do nothing or fail while SDL's video subsystem
 * is not running.
 */
#include "backend/sdl/desktop.h"

#include <SDL.h>

namespace sdldesktop {

namespace {

// The last hide or show request, recorded also while video is not running, so IsSystemCursorHidden
// answers without asking SDL.
bool gCursorHidden = false;

// The process has one window; its id is the first that exists.
SDL_Window* MainWindow() {
  // The window under the pointer comes first; otherwise ids 1 to 63 are tried in order.
  if (SDL_Window* focus = SDL_GetMouseFocus()) return focus;
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

}  // namespace

bool SetClipboardText(const std::string& text) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string GetClipboardText() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return std::string();
  // SDL hands back its own allocation, which is copied and then freed with SDL_free.
  char* text = SDL_GetClipboardText();
  std::string result = text ? text : "";
  SDL_free(text);
  return result;
}

bool OpenUrl(const std::string& address) { return SDL_OpenURL(address.c_str()) == 0; }

void WarpMouse(int x, int y) {
  if (SDL_Window* window = MainWindow()) SDL_WarpMouseInWindow(window, x, y);
}

bool HasInputFocus() { return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyboardFocus() != nullptr; }

bool GetScreenArea(int& width, int& height) {
  // The video subsystem is reference counted: this leaves it as it was.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Rect area{};
  // Only display 0 is asked; a zero-sized area counts as failure and leaves width and height
  // untouched.
  const bool ok = SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0;
  if (ok) {
    width = area.w;
    height = area.h;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

void HideSystemCursor() {
  gCursorHidden = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

void ShowSystemCursor() {
  gCursorHidden = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
}

bool IsSystemCursorHidden() { return gCursorHidden; }

}  // namespace sdldesktop
