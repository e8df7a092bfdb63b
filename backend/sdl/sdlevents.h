#pragma once
// Turning SDL events into the shell's window-system messages.

#include <SDL.h>

#include <vector>

#include "backend/sdl/osevent.h"

namespace sdlinput {

// The Windows virtual-key code of a key (0 when it has none) and whether
// Windows marks it as an extended key. Letters and digits follow the layout;
// the other keys their position on a US keyboard.
int32_t VirtualKeyOf(const SDL_Keysym& key, bool& extended);

uint32_t ModifiersOf(uint16_t sdlMod);

// Appends the messages one SDL event gives (none for events of no interest).
// Backspace, Tab, Enter and Escape also give their characters, as Windows does.
void TranslateSdlEvent(const SDL_Event& event, std::vector<TOsEvent>& out);

// The SDL event type that carries host commands (registered on first use).
uint32_t UserMessageEventType();

}  // namespace sdlinput
