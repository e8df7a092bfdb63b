/*
 * Tests the SDL input layer. VirtualKeyOf maps a keysym to a virtual key code and sets an
 * extended-key flag. TranslateSdlEvent turns SDL events into TOsEvents, dropping malformed UTF-8
 * from text input. The SDL-backed event source reads SDL's own queue: a window close becomes a
 * request rather than a quit, posted user messages keep their code, and TakeQuit reports a queued
 * quit.
 */
#include <SDL.h>

#include <vector>

#include <gtest/gtest.h>

#include "backend/sdl/osevent.h"
#include "backend/sdl/sdlevents.h"

namespace {

// One key case: the SDL scancode, keycode and modifiers fed in, and the virtual key and extended
// flag expected back.
struct KeyCase {
  SDL_Scancode scancode;
  SDL_Keycode sym;
  uint16_t mod;
  int32_t vk;
  bool extended;
};

TEST(SdlEvents, VirtualKeysAndTheExtendedFlag) {
  // The Q scancode paired with the a keycode gives 'A', so letters follow the keycode. The keypad
  // rows depend on KMOD_NUM, and Mute has no virtual key, so it gives 0.
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 0, 'A', false},
      {SDL_SCANCODE_Q, SDLK_a, 0, 'A', false},  // letters follow the layout
      {SDL_SCANCODE_0, SDLK_0, 0, '0', false},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, 0x11, false},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 0x11, true},
      {SDL_SCANCODE_LALT, SDLK_LALT, 0, 0x12, false},
      {SDL_SCANCODE_RALT, SDLK_RALT, 0, 0x12, true},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, 0x10, false},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0x0D, false},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 0x0D, true},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0, 0x6F, true},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 0x60, false},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 0, 0x2D, false},  // Num Lock off: Insert without the flag
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, 0x6E, false},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, 0x2E, false},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 0x2D, true},
      {SDL_SCANCODE_END, SDLK_END, 0, 0x23, true},
      {SDL_SCANCODE_F12, SDLK_F12, 0, 0x7B, false},
      {SDL_SCANCODE_F13, SDLK_F13, 0, 0x7C, false},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, 0xC0, false},
      {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0, 0xE2, false},
      {SDL_SCANCODE_MUTE, SDLK_MUTE, 0, 0, false},
  };
  for (const auto& c : cases) {
    SDL_Keysym key{};
    key.scancode = c.scancode;
    key.sym = c.sym;
    key.mod = c.mod;
    // The flag starts opposite to the expected value, which proves VirtualKeyOf actually writes
    // it.
    bool extended = !c.extended;
    EXPECT_EQ(sdlinput::VirtualKeyOf(key, extended), c.vk) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(extended, c.extended) << SDL_GetScancodeName(c.scancode);
  }
}

TEST(SdlEvents, KeysWithoutAVirtualKeyAndBadTextGiveNothingUsable) {
  std::vector<TOsEvent> out;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_MUTE;
  sdlinput::TranslateSdlEvent(e, out);
  // A key with no virtual key still yields exactly one event, of kind kOther.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, TOsEventKind::kOther);

  out.clear();
  e = {};
  e.type = SDL_TEXTINPUT;
  // A stray continuation byte, a cut sequence and an encoded surrogate are dropped.
  SDL_strlcpy(e.text.text, "a\x80" "b\xE2\x82" "c\xED\xA0\x80" "d", sizeof e.text.text);
  sdlinput::TranslateSdlEvent(e, out);
  std::vector<uint32_t> codes;
  for (const auto& os : out) codes.push_back(os.codePoint);
  // Each valid character becomes one event carrying its code point, and only the four ASCII
  // letters remain.
  EXPECT_EQ(codes, (std::vector<uint32_t>{'a', 'b', 'c', 'd'}));
}

// Through SDL's own queue: closing the window is a request, never a quit, and
// host commands posted to the queue arrive with their code.
TEST(SdlEvents, SourceReadsTheSdlQueue) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    auto source = CreateSdlEventSource();
    TOsEvent os;
    // Drains events already queued at start-up, so that only the events pushed below are
    // collected.
    while (source->Poll(os)) {
    }
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    // Drains the events produced by creating the window.
    while (source->Poll(os)) {
    }
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&close);
    ASSERT_TRUE(PostOsUserMessage(42));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&key);

    std::vector<TOsEventKind> kinds;
    int32_t wparam = 0;
    while (source->Poll(os)) {
      kinds.push_back(os.kind);
      if (os.kind == TOsEventKind::kUserMessage) wparam = os.wparam;
    }
    // Events arrive in push order, and the Escape key-down also yields a kChar after its kKeyDown.
    EXPECT_EQ(kinds, (std::vector<TOsEventKind>{TOsEventKind::kCloseRequest, TOsEventKind::kUserMessage,
                                                 TOsEventKind::kKeyDown, TOsEventKind::kChar}));
    EXPECT_EQ(wparam, 42);
    // The close event did not count as a quit.
    EXPECT_FALSE(source->TakeQuit());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SDL_PushEvent(&key);
    // TakeQuit reports the SDL_QUIT still in the queue, and the key pushed after it is still
    // delivered by the next Poll.
    EXPECT_TRUE(source->TakeQuit());
    ASSERT_TRUE(source->Poll(os));
    EXPECT_EQ(os.kind, TOsEventKind::kKeyDown);
    SDL_DestroyWindow(window);
  }
  // The source and window are gone by now, since the inner scope has ended, so the video subsystem
  // can be shut down.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
