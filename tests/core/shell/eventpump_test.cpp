/*
 * Drives TApplication's event pump with SDL events built by hand, sends them through the real SDL
 * translation into a scripted event source, and checks the platform events GetEvent hands out.
 * ScriptedSource queues the translated events and counts peeks, waits and raises. FakeServices
 * counts every action the application asks of its services and answers queries from flags the test
 * sets. Each fixture creates the game-state singleton, builds the application on the scripted
 * source and drains the announcement the first GetEvent call makes. FakeTime drives the clock, so
 * hover, click-block and stuck-script timings are stepped explicitly.
 */
#include <SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/sdl/sdlevents.h"
#include "core/shell/application.h"
#include "core/shell/appservices.h"
#include "core/runtime/gamestate.h"
#include "tests/core/runtime/faketime.h"

namespace {

// Window-system input from SDL events made by hand, through the real translation.
class ScriptedSource : public TOsEventSource {
 public:
  // Translation happens here, not in the pump, and the whole batch is appended in order, so one
  // SDL event may queue several TOsEvents.
  void Push(const SDL_Event& e) {
    std::vector<TOsEvent> batch;
    sdlinput::TranslateSdlEvent(e, batch);
    queue.insert(queue.end(), batch.begin(), batch.end());
  }
  // First in, first out; on an empty queue it returns false and leaves event untouched.
  bool Poll(TOsEvent& event) override {
    if (queue.empty()) return false;
    event = queue.front();
    queue.pop_front();
    return true;
  }
  // Removes only the first quit, wherever it sits, and leaves the events ahead of it queued, so a
  // waiting quit can be taken before earlier input.
  bool TakeQuit() override {
    for (auto it = queue.begin(); it != queue.end(); ++it)
      if (it->kind == TOsEventKind::kQuit) return queue.erase(it), true;
    return false;
  }
  // Only looks and never removes: a quit or a close request anywhere in the queue counts. Each
  // call is tallied in peeks.
  bool PeekEndRequest() override {
    ++peeks;
    for (const TOsEvent& e : queue)
      if (e.kind == TOsEventKind::kQuit || e.kind == TOsEventKind::kCloseRequest) return true;
    return false;
  }
  // Only counts, so an idle pass never blocks the test.
  void Wait(uint32_t) override { ++waits; }
  void RaiseWindow() override { ++raises; }

  // Public so Drain can test for emptiness and tests can clear leftover input between cases.
  std::deque<TOsEvent> queue;
  int peeks = 0;
  int waits = 0;
  int raises = 0;
};

// Each action bumps a counter and each query returns a flag the test sets, so a test can steer the
// application and see what it asked for.
class FakeServices : public TAppServices {
 public:
  bool IsDeviceValid() override { return deviceValid; }
  void RestoreDevice() override { ++restores; }
  bool IsFullScreen() override { return fullScreen; }
  // Returns the value just stored, so a request to leave full screen reads back as false.
  bool SetFullScreen(bool on) override { return fullScreen = on; }
  void ToggleOverlay() override { ++overlayToggles; }
  void OnWindowHidden() override { ++hiddenNotices; }
  bool HasWindowManager() override { return windowManager; }
  bool IsInputBlocked() override { return inputBlocked; }
  void InvalidateWindows() override { ++invalidations; }
  void SetSoundActive(bool active) override { soundActive = active; }
  void DispatchSoundNotifications() override { ++soundDispatches; }
  void PresentMovedCursor() override { ++cursorPresents; }

  int cursorPresents = 0;
  // The defaults are a valid device, windowed, with a window manager, input not blocked and sound
  // on.
  bool deviceValid = true, fullScreen = false, windowManager = true, inputBlocked = false, soundActive = true;
  int restores = 0, overlayToggles = 0, hiddenNotices = 0, invalidations = 0, soundDispatches = 0;
};

// Fields are zeroed first, so anything not set reads as 0. The modifier only goes into the keysym;
// cases that need SDL's global modifier state set it separately with SDL_SetModState.
SDL_Event Key(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool down = true) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}
SDL_Event KeyUp(SDL_Scancode sc, SDL_Keycode sym) { return Key(sc, sym, KMOD_NONE, false); }
// SDL_strlcpy cuts the string to the event's text buffer and always ends it with a zero.
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}
SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event Button(uint8_t button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
// Vertical before horizontal. A flipped event marks the direction as inverted: in the wheel case a
// flipped +1 is expected to give the same parameter as a normal -1.
SDL_Event Wheel(int y, int x, int mouseX, int mouseY, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.x = x;
  e.wheel.mouseX = mouseX;
  e.wheel.mouseY = mouseY;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}
SDL_Event Window(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}
SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}
// Uses the event type the SDL translation reserves for user messages and carries the value in
// code.
SDL_Event UserMessage(int32_t wparam) {
  SDL_Event e{};
  e.type = sdlinput::UserMessageEventType();
  e.user.code = wparam;
  return e;
}

// A flat copy of TPlatformEvent's five fields, so whole events compare with == and print readably
// when an expectation fails.
struct Ev {
  int32_t type, parameter, x, y, extra;
  bool operator==(const Ev&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Ev& e) {
  return os << "{" << e.type << "," << e.parameter << "," << e.x << "," << e.y << "," << e.extra << "}";
}

class EventPumpTest : public testing::Test {
 protected:
  // The game state must exist before the application is built. The raw source pointer is taken
  // before ownership moves into the application and stays valid while app lives.
  void SetUp() override {
    TGameState::Create();
    auto owned = std::make_unique<ScriptedSource>();
    source = owned.get();
    app = std::make_unique<TApplication>(std::move(owned), &services);
    Drain();  // the first call's announcement
  }
  // Undoes SetUp in reverse order. The modifier state is reset so one case's modifiers cannot
  // carry into the next.
  void TearDown() override {
    app.reset();
    TGameState::Destroy();
    SDL_SetModState(KMOD_NONE);
  }
  // Every field is preset to 12345, so a field GetEvent fails to write shows up as 12345 instead
  // of passing as zero.
  Ev Next() {
    TPlatformEvent e;
    e.type = e.parameter = e.x = e.y = e.extra = 12345;
    app->GetEvent(e);
    return Ev{e.type, e.parameter, e.x, e.y, e.extra};
  }
  // Every event until the input is used up and the pump is idle; idle events
  // are left out.
  std::vector<Ev> Drain() {
    std::vector<Ev> out;
    // Bounded at 100 calls, so a pump that never goes idle fails the test instead of hanging it.
    for (int i = 0; i < 100; ++i) {
      // Sampled before the call: an idle result while input was still queued means the pump held
      // it for a pass, so draining goes on. Only an idle result on an empty queue ends the drain.
      bool wasEmpty = source->queue.empty();
      Ev e = Next();
      if (e.type != kEventIdle) {
        out.push_back(e);
      } else if (wasEmpty) {
        return out;
      }
    }
    ADD_FAILURE() << "no idle event";
    return out;
  }

  // Starting at 50000 leaves room for AClockThatStepsBackIsNoStuckScript to set the clock back to
  // 5.
  FakeTime time{50000};
  FakeServices services;
  ScriptedSource* source = nullptr;
  std::unique_ptr<TApplication> app;
};

// Expected where an input is used up but reaches the game as nothing; compared whole, so every
// field must be zero.
constexpr Ev kNothing{2, 0, 0, 0, 0};

// modState is applied only while input is pushed. With wide set, text comes out as wide character
// events carrying values above 0xFF, such as 0x1F600; in narrow mode the third character of its
// text gives kNothing.
struct PumpCase {
  const char* name;
  std::vector<SDL_Event> input;
  uint16_t modState;
  bool wide;
  std::vector<Ev> expected;
};

TEST_F(EventPumpTest, SdlEventsGiveTheirPlatformEvents) {
  // In the key rows the extra field sums the modifiers: Shift adds 1, Ctrl 2, Alt 4, and some keys
  // (cursor keys, Delete, keypad Enter, keypad divide) add 8. So Ctrl+Down gives 10 and Right
  // Alt+Left Shift+Up gives 13, while releases carry 0. Letters follow the keycode, not the
  // scancode, and are uppercased. Backspace, Tab, Return and Escape give a key event and then a
  // character event, but Ctrl+Backspace gives only the key.
  const PumpCase cases[] = {
      {"left click", {Motion(100, 50), Button(SDL_BUTTON_LEFT, true, 101, 51), Button(SDL_BUTTON_LEFT, false, 102, 52)}, 0, false,
       {{8, 0, 100, 50, 0}, {5, 0, 101, 51, 0}, {7, 0, 102, 52, 0}}},
      {"right click with Shift+Ctrl", {Button(SDL_BUTTON_RIGHT, true, 5, 6), Button(SDL_BUTTON_RIGHT, false, 5, 6)}, KMOD_LSHIFT | KMOD_RCTRL, false,
       {{6, 1, 5, 6, 3}, {6, 0, 5, 6, 0}}},
      {"left down with Shift", {Button(SDL_BUTTON_LEFT, true, 1, 2)}, KMOD_RSHIFT, false, {{5, 0, 1, 2, 1}}},
      {"middle and X buttons", {Button(SDL_BUTTON_MIDDLE, true, 1, 1), Button(SDL_BUTTON_MIDDLE, false, 1, 1),
                                Button(SDL_BUTTON_X1, true, 1, 1), Button(SDL_BUTTON_X2, true, 1, 1), Button(SDL_BUTTON_X1, false, 1, 1)}, KMOD_LCTRL, false,
       {{6, 3, 1, 1, 2}, {6, 2, 1, 1, 0}, {6, 4, 1, 1, 0}, {6, 5, 1, 1, 0}, kNothing}},
      {"wheel", {Wheel(-1, 0, 30, 40), Wheel(2, 0, 31, 41), Wheel(0, 1, 0, 0), Wheel(1, 0, 3, 4, true)}, 0, false,
       {{6, 7, 30, 40, 0}, {6, 6, 31, 41, 0}, kNothing, {6, 7, 3, 4, 0}}},
      {"letters follow the layout", {Key(SDL_SCANCODE_Q, SDLK_a), Key(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), KeyUp(SDL_SCANCODE_A, SDLK_a)}, 0, false,
       {{11, 'A', 0, 0, 0}, {11, 'A', 0, 0, 1}, {12, 'A', 0, 0, 0}}},
      {"cursor and editing keys", {Key(SDL_SCANCODE_UP, SDLK_UP), Key(SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LCTRL),
                                   Key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), Key(SDL_SCANCODE_DELETE, SDLK_DELETE),
                                   Key(SDL_SCANCODE_HOME, SDLK_HOME), KeyUp(SDL_SCANCODE_LEFT, SDLK_LEFT)}, 0, false,
       {{11, -128, 0, 0, 8}, {11, -127, 0, 0, 10}, {11, -123, 0, 0, 8}, {11, -1, 0, 0, 8}, {11, 0x24, 0, 0, 8}, {12, -126, 0, 0, 0}}},
      {"Insert only with Shift", {Key(SDL_SCANCODE_INSERT, SDLK_INSERT), Key(SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LSHIFT),
                                  Key(SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LSHIFT | KMOD_LCTRL)}, 0, false,
       {kNothing, {11, -124, 0, 0, 9}, kNothing}},
      {"keys that are also characters", {Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Key(SDL_SCANCODE_TAB, SDLK_TAB),
                                         Key(SDL_SCANCODE_RETURN, SDLK_RETURN), Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER),
                                         Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL)}, 0, false,
       {{11, 8, 0, 0, 0}, {13, 8, 0, 0, 0}, {11, 9, 0, 0, 0}, {13, 9, 0, 0, 0}, {11, 13, 0, 0, 0}, {13, 13, 0, 0, 0},
        {11, 13, 0, 0, 8}, {13, 13, 0, 0, 0}, {11, 27, 0, 0, 0}, {13, 27, 0, 0, 0}, {11, 8, 0, 0, 2}}},
      {"keypad and punctuation", {Key(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM), Key(SDL_SCANCODE_KP_8, SDLK_KP_8),
                                  Key(SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY), Key(SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE),
                                  Key(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON), Key(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE),
                                  Key(SDL_SCANCODE_F5, SDLK_F5), Key(SDL_SCANCODE_1, SDLK_1)}, 0, false,
       {{11, '5', 0, 0, 0}, {11, -128, 0, 0, 0}, {11, '*', 0, 0, 0}, {11, '/', 0, 0, 8}, {11, ';', 0, 0, 0},
        {11, '\'', 0, 0, 0}, {11, 0x74, 0, 0, 0}, {11, '1', 0, 0, 0}}},
      {"Alt keys", {Key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), Key(SDL_SCANCODE_UP, SDLK_UP, KMOD_RALT | KMOD_LSHIFT),
                    Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT), Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
                    Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}, 0, false,
       {{11, 'X', 0, 0, 4}, {11, 0x26, 0, 0, 13}, kNothing, {19, 1, 0, 0, 0}, {19, 0, 0, 0, 0}}},
      {"narrow characters", {Text("a\xC3\xA9\xE2\x82\xAC")}, 0, false, {{13, 'a', 0, 0, 0}, {13, 0xE9, 0, 0, 0}, kNothing}},
      {"wide characters", {Text("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")}, 0, true,
       {{14, 0xE9, 0, 0, 0}, {14, 0x20AC, 0, 0, 0}, {14, 0x1F600, 0, 0, 0}}},
      {"two close requests give one", {Window(SDL_WINDOWEVENT_CLOSE), Window(SDL_WINDOWEVENT_CLOSE)}, 0, false,
       {{3, 0, 0, 0, 0}}},
      {"activation comes before the close", {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_CLOSE)}, 0, false,
       {{18, 0, 0, 0, 0}, {18, 0, 0, 0, 0}, {3, 0, 0, 0, 0}}},
      {"minimise and restore cancel out", {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED)}, 0, false,
       {}},
      {"minimise", {Window(SDL_WINDOWEVENT_MINIMIZED)}, 0, false, {{18, 0, 0, 0, 0}}},
      {"redraw", {Window(SDL_WINDOWEVENT_EXPOSED)}, 0, false, {{15, 0, 0, 0, 0}}},
      {"mouse leaves", {Motion(7, 8), Window(SDL_WINDOWEVENT_LEAVE)}, 0, false, {{8, 0, 7, 8, 0}, kNothing, {9, 0, 7, 8, 0}}},
      {"quit", {Quit()}, 0, false, {{4, 0, 0, 0, 0}}},
      {"host command", {UserMessage(77)}, 0, false, {kNothing}},
  };
  // Each case reruns SetUp and TearDown by hand, so it starts from a fresh application and game
  // state with the announcement already drained.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Translation runs inside Push, so the modifiers must be in place then. They are cleared again
    // before draining.
    SDL_SetModState(static_cast<SDL_Keymod>(c.modState));
    app->SetWideMode(c.wide);
    for (const auto& e : c.input) source->Push(e);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(Drain(), c.expected);
    TearDown();
  }
}

TEST_F(EventPumpTest, ShownAndActivationStateReachTheServices) {
  // A minimise hides the program, turns sound off through the services and reports the hidden
  // window to them once.
  source->Push(Window(SDL_WINDOWEVENT_MINIMIZED));
  Drain();
  EXPECT_FALSE(app->IsShown());
  EXPECT_FALSE(services.soundActive);
  EXPECT_EQ(services.hiddenNotices, 1);
  source->Push(Window(SDL_WINDOWEVENT_RESTORED));
  // Only the restore's activation event is left to drain here; the minimise's event went in the
  // drain above.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{18, 1, 0, 0, 0}}));
  EXPECT_TRUE(services.soundActive);
}

TEST_F(EventPumpTest, FocusLostInFullScreenHidesUntilFocusReturns) {
  services.fullScreen = true;
  source->Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Drain();
  EXPECT_TRUE(app->IsHiddenInFullScreen());
  services.deviceValid = false;
  Drain();
  EXPECT_EQ(services.restores, 0);  // no restore while hidden
  source->Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  // This call uses up the focus change but still reports idle; the shown event comes on the next
  // call.
  EXPECT_EQ(Next().type, kEventIdle);
  EXPECT_EQ(Next(), (Ev{18, 1, 0, 0, 0}));  // shown again
  EXPECT_EQ(Next(), kNothing);              // the device is restored
  EXPECT_EQ(services.restores, 1);
  EXPECT_EQ(Next(), kNothing);  // restored again: the fake device stays lost
  services.deviceValid = true;
  // With the device valid again, restoring stops and the program is reported shown once more.
  EXPECT_EQ(Next(), (Ev{18, 1, 0, 0, 0}));
}

// The display sets itself up only while the program is active: shown, and
// activated while an activation change waits for the pump.
TEST_F(EventPumpTest, TheDisplaySeesTheProgramActiveOnlyWhileShownAndActivated) {
  // Each expectation is read after a full drain, so it checks the settled state and not the moment
  // while the change waits in the pump.
  const struct {
    SDL_WindowEventID event;
    bool active;
  } steps[] = {
      {SDL_WINDOWEVENT_MINIMIZED, false}, {SDL_WINDOWEVENT_RESTORED, true},     {SDL_WINDOWEVENT_FOCUS_LOST, false},
      {SDL_WINDOWEVENT_FOCUS_GAINED, true}, {SDL_WINDOWEVENT_HIDDEN, false}, {SDL_WINDOWEVENT_SHOWN, true},
  };
  EXPECT_TRUE(app->IsProgramActive());
  for (const auto& step : steps) {
    SCOPED_TRACE(step.event);
    source->Push(Window(step.event));
    Drain();
    EXPECT_EQ(app->IsProgramActive(), step.active);
  }
}

TEST_F(EventPumpTest, HostCommandBecomesAGameState) {
  source->Push(UserMessage(77));
  Drain();
  // The user message's code is stored as its decimal text, and the pump itself gives only kNothing
  // for it.
  EXPECT_EQ(TGameState::Get()->GetState("windowmessage"), TSharedString("77"));
}

TEST_F(EventPumpTest, RedrawInvalidatesTheWindowsWhenThereAreAny) {
  services.windowManager = false;
  source->Push(Window(SDL_WINDOWEVENT_EXPOSED));
  // The redraw event is given either way; only the invalidation depends on there being a window
  // manager.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{15, 0, 0, 0, 0}}));
  EXPECT_EQ(services.invalidations, 0);
  services.windowManager = true;
  source->Push(Window(SDL_WINDOWEVENT_EXPOSED));
  EXPECT_EQ(Drain(), (std::vector<Ev>{{15, 0, 0, 0, 0}}));
  EXPECT_EQ(services.invalidations, 1);
}

TEST_F(EventPumpTest, ActivatingClickIsSwallowedUntilItsRelease) {
  source->Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  source->Push(Button(SDL_BUTTON_LEFT, true, 3, 4));
  EXPECT_EQ(Drain(), (std::vector<Ev>{kNothing}));
  // Still inside the block time, so the release is swallowed as the end of the activating click.
  // The swallow ends there, so the press right after it comes through.
  time.Advance(399);
  source->Push(Button(SDL_BUTTON_LEFT, false, 3, 4));
  source->Push(Button(SDL_BUTTON_LEFT, true, 3, 4));
  EXPECT_EQ(Drain(), (std::vector<Ev>{kNothing, {5, 0, 3, 4, 0}}));

  // A click after the block time passes.
  source->Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  Drain();
  // Once 400 has passed since the activation, the block is over, and a press comes through even
  // though no swallowed click came before it.
  time.Advance(400);
  source->Push(Button(SDL_BUTTON_RIGHT, true, 3, 4));
  EXPECT_EQ(Drain(), (std::vector<Ev>{{6, 1, 3, 4, 0}}));
}

TEST_F(EventPumpTest, BlockedInputSwallowsEveryClick) {
  services.inputBlocked = true;
  source->Push(Button(SDL_BUTTON_LEFT, true, 3, 4));
  source->Push(Button(SDL_BUTTON_LEFT, false, 3, 4));
  source->Push(Wheel(1, 0, 3, 4));
  source->Push(Motion(9, 9));
  // Presses, releases and wheel turns are all swallowed, but motion still comes through.
  EXPECT_EQ(Drain(), (std::vector<Ev>{kNothing, kNothing, kNothing, {8, 0, 9, 9, 0}}));
}

TEST_F(EventPumpTest, RestingPointerHoversRepeatedly) {
  source->Push(Motion(20, 30));
  Drain();
  // The pointer has to rest 400 before the first hover; at 399 nothing comes.
  time.Advance(399);
  EXPECT_EQ(Next().type, kEventIdle);
  time.Advance(1);
  EXPECT_EQ(Next(), (Ev{10, 0, 20, 30, 0}));
  EXPECT_EQ(Next().type, kEventIdle);
  // Small moves keep resting; the position follows.
  time.Advance(200);
  // A move of (2,-1) from the resting point counts as small, so the wait is not restarted: the
  // next hover comes 400 after the last one, at the new position.
  source->Push(Motion(22, 29));
  Drain();
  time.Advance(200);
  EXPECT_EQ(Next(), (Ev{10, 0, 22, 29, 0}));
  // A real move starts the wait again; leaving the window ends tracking.
  source->Push(Motion(40, 30));
  Drain();
  time.Advance(300);
  source->Push(Window(SDL_WINDOWEVENT_LEAVE));
  Drain();
  time.Advance(1000);
  EXPECT_EQ(Next().type, kEventIdle);
}

TEST_F(EventPumpTest, ScaleMapsWindowToGameCoordinates) {
  app->SetScale(2.0f);
  source->Push(Button(SDL_BUTTON_LEFT, true, 201, 99));
  // At scale 2, the window point (201, 99) becomes (100, 49): coordinates are divided by the scale
  // and the fraction is dropped.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{5, 0, 100, 49, 0}}));
}

TEST_F(EventPumpTest, IdleRunsTheFrameTasksAndYields) {
  struct Counter : TTask {
    explicit Counter(int& n) : runs(n) {}
    // The count lives in the test and is reached through a reference, since the task itself goes
    // to FrameTasks() by pointer.
    bool ShouldRun(int32_t pass) override { return pass == 0; }
    bool Run() override { return ++runs, true; }
    int& runs;
  };
  int runs = 0;
  app->FrameTasks().Add(new Counter(runs));
  int waits = source->waits;
  int dispatches = services.soundDispatches;
  int cursorPresents = services.cursorPresents;
  // One idle pass runs the frame tasks, waits once on the source, dispatches sound notifications
  // and presents the moved cursor.
  EXPECT_EQ(Next(), (Ev{1, 0, 0, 0, 0}));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(source->waits, waits + 1);
  EXPECT_EQ(services.soundDispatches, dispatches + 1);
  // The cursor the cursor thread found moved is shown between frames.
  EXPECT_EQ(services.cursorPresents, cursorPresents + 1);
  source->Push(Motion(1, 1));
  Next();
  // A pass that returns input does not run the frame tasks.
  EXPECT_EQ(runs, 1);
}

// A handler that records the names of the states set.
class StateNameRecorder : public TGameStateHandler {
 public:
  explicit StateNameRecorder(std::vector<std::string>& seen) : mSeen(seen) {}
  // Returning false lets the change go on to the handlers after this one.
  bool OnSetState(const char* name, const char*) override {
    mSeen.push_back(name);
    return false;
  }
  std::vector<std::string>& mSeen;
};

TEST_F(EventPumpTest, FirstCallAnnouncesTheLoadToObservers) {
  // The pause between the two announcements is for observers; without one
  // the first frame is not held back.
  for (const bool observed : {true, false}) {
    SCOPED_TRACE(observed ? "observed" : "unobserved");
    // The game state and application are rebuilt by hand so the recorder can be attached before
    // the first GetEvent; the fixture's SetUp has already drained its own announcement.
    TearDown();
    TGameState::Create();
    std::vector<std::string> seen;
    if (observed) TGameState::Get()->AddHandler(new StateNameRecorder(seen));
    auto owned = std::make_unique<ScriptedSource>();
    app = std::make_unique<TApplication>(std::move(owned), &services);
    uint32_t slept = time.Slept();
    EXPECT_EQ(Next().type, kEventIdle);
    EXPECT_EQ(time.Slept() - slept, observed ? 500u : 0u);
    EXPECT_TRUE(TGameState::Get()->HasState("loadbroadcast"));
    EXPECT_TRUE(TGameState::Get()->HasState("sessionready"));
    if (observed) {
      EXPECT_EQ(seen, (std::vector<std::string>{"loadbroadcast", "sessionready"}));
    }
    // Only the first call announces, so a second call adds no sleep.
    slept = time.Slept();
    Next();
    EXPECT_EQ(time.Slept(), slept);
  }
}

class PausingHandler : public TGameStateHandler {
 public:
  explicit PausingHandler(int& pauses) : mPauses(pauses) {}
  bool OnSetState(const char*, const char*) override { return false; }
  // Answers true while the counter is positive and counts it down each time: a counter of 3 gives
  // three pauses and then false.
  bool QueryPause() override { return mPauses > 0 && mPauses--; }
  int& mPauses;
};

TEST_F(EventPumpTest, PauseOnlyServesTheWindowSystem) {
  int pauses = 3;
  TGameState::Get()->AddHandler(new PausingHandler(pauses));
  source->Push(Window(SDL_WINDOWEVENT_CLOSE));
  uint32_t slept = time.Slept();
  EXPECT_EQ(Next(), (Ev{3, 0, 0, 0, 0}));
  // The close waits while the handler asks for a pause, sleeping once per answer, so three answers
  // add 3 to Slept().
  EXPECT_EQ(time.Slept() - slept, 3u);

  pauses = 2;
  source->Push(Quit());
  // A quit comes out at once, even though the handler still has pauses to give.
  EXPECT_EQ(Next(), (Ev{4, 0, 0, 0, 0}));
}

TEST_F(EventPumpTest, LostDeviceIsRestoredFromThePump) {
  services.deviceValid = false;
  // On a pass with a lost device the pump restores it and gives kNothing.
  EXPECT_EQ(Next(), kNothing);
  EXPECT_EQ(services.restores, 1);
  source->Push(Motion(1, 1));
  source->Push(Quit());
  EXPECT_EQ(Next(), (Ev{4, 0, 0, 0, 0}));  // a waiting quit goes first
  services.deviceValid = true;
  // The motion queued before the quit comes through once the device is valid.
  EXPECT_EQ(Next().type, kEventMouseMove);
}

TEST_F(EventPumpTest, PostedQuitArrivesAfterWaitingInput) {
  app->PostQuit();
  source->Push(Motion(1, 1));
  // A posted quit queues behind input already waiting, unlike a window-system quit, which TakeQuit
  // can take ahead of earlier input.
  EXPECT_EQ(Next().type, kEventMouseMove);
  EXPECT_EQ(Next().type, kEventQuit);
  EXPECT_EQ(Next().type, kEventIdle);
}

// A script that keeps the pump from running is stopped only once it has held
// the pump a while and the program is asked to end; a close then ends the
// program like a quit, since no close dialog can run.
TEST_F(EventPumpTest, AStuckScriptStopsOnlyWhenTheProgramIsToEnd) {
  const struct {
    const char* name;
    std::vector<SDL_Event> input;
    uint32_t stuckFor;
    bool stops;
  } cases[] = {
      {"close, not stuck long", {Window(SDL_WINDOWEVENT_CLOSE)}, TApplication::kScriptStuckTime - 1, false},
      {"stuck, nothing asked", {Motion(1, 1)}, 5000, false},
      {"stuck, close", {Motion(1, 1), Window(SDL_WINDOWEVENT_CLOSE)}, TApplication::kScriptStuckTime, true},
      {"stuck, quit", {Quit()}, 5000, true},
  };
  for (const auto& c : cases) {
    // Running the pump first means each case's stuck time is counted from this point.
    Drain();
    for (const SDL_Event& e : c.input) source->Push(e);
    time.Advance(c.stuckFor);
    // The limit is inclusive: a close at kScriptStuckTime stops the script and one at
    // kScriptStuckTime - 1 does not. Input without a quit or close never stops it.
    EXPECT_EQ(app->ScriptMustStop(), c.stops) << c.name;
    if (!c.stops) {
      // Input from a case that does not stop is never consumed, so it is cleared before the next
      // case.
      source->queue.clear();
      continue;
    }
    EXPECT_TRUE(app->ScriptMustStop()) << c.name;  // every later check too
    bool quit = false;
    // Up to 10 calls are allowed to reach the quit, since other queued input may come first.
    for (int i = 0; i < 10 && !quit; ++i) quit = Next().type == kEventQuit;
    EXPECT_TRUE(quit) << c.name;
    source->queue.clear();
    EXPECT_FALSE(app->ScriptMustStop()) << c.name;  // the pump runs again
  }
}

// The framework clock starts on the process clock and moves to the
// platform's, which starts near zero: a step back is no stuck script.
TEST_F(EventPumpTest, AClockThatStepsBackIsNoStuckScript) {
  Drain();
  source->Push(Quit());
  // Setting the clock to 5 moves it back past the last pump run at 50000. No stuck script is
  // reported, and the checks below show the stuck time then counts from 5.
  time.Set(5);
  EXPECT_FALSE(app->ScriptMustStop());
  time.Advance(TApplication::kScriptStuckTime - 1);
  EXPECT_FALSE(app->ScriptMustStop());
  time.Advance(1);
  EXPECT_TRUE(app->ScriptMustStop());
  source->queue.clear();
}

TEST_F(EventPumpTest, DisplayModeChangeAndRedrawRequests) {
  app->NotifyDisplayModeChanged();
  app->RequestRedraw();
  // Both requests made outside the pump come out as events on the next passes, the mode change
  // here before the redraw.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{17, 0, 0, 0, 0}, {15, 0, 0, 0, 0}}));
}

TEST(TranslateVirtualKey, Table) {
  struct {
    int32_t vk, code;
  } cases[] = {{0x26, -128}, {0x28, -127}, {0x25, -126}, {0x27, -125}, {0x2D, -124}, {0x21, -123},
               {0x22, -122}, {0x2E, -1},   {0x60, '0'},  {0x69, '9'},  {0x6A, '*'},  {0x6B, '+'},
               {0xBB, '+'},  {0x6C, 10},   {0x6D, '-'},  {0xBD, '-'},  {0x6E, '.'},  {0xBE, '.'},
               {0x6F, '/'},  {0xBF, '/'},  {0xBA, ';'},  {0xBC, ','},  {0xC0, '`'},  {0xDB, '['},
               {0xDC, '\\'}, {0xDD, ']'},  {0xDE, '\''}, {'A', 'A'},   {0x0D, 0x0D}, {0x70, 0x70}};
  // Two codes can share a result: 0x6B and 0xBB both give '+', and 0x6D and 0xBD both give '-'.
  // 'A', 0x0D and 0x70 come back unchanged.
  for (const auto& c : cases) EXPECT_EQ(TranslateVirtualKey(c.vk), c.code) << c.vk;
}

}  // namespace
