/*
 * Shows a message box through SDL, or writes the message to standard error when no box can appear.
 */
#include "backend/sdl/messagebox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "backend/sdl/messageboxlines.h"

namespace sdlmessagebox {

bool Show(const std::string& title, const std::string& text, bool isError) {
  // The offscreen and dummy drivers cannot show anything and some block.
  const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  // An explicit hint wins over the environment variable; with neither set, a driver that can show
  // a box is assumed.
  if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
  const bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (!headless) {
    const Uint32 flags = isError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (SDL_ShowSimpleMessageBox(flags, title.c_str(), BrokenLines(text).c_str(), nullptr) == 0) return true;
  }
  // Also reached when SDL fails to show the box; here the text goes out without the added line
  // breaks.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return false;
}

}  // namespace sdlmessagebox
