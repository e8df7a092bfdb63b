/*
 * Turns SDL events into the shell's TOsEvent records with Windows virtual-key codes and serves
 * them through TSdlEventSource. TranslateSdlEvent appends the records for one SDL event: one for
 * most events, an extra kChar after some key presses, one per decoded character of text input, and
 * kOther for anything unmapped. The source keeps a deque of translated records not yet handed out,
 * and Poll, TakeQuit and PeekEndRequest look there before the SDL queue. User messages travel as
 * one SDL event type registered on first use.
 */
#include "backend/sdl/sdlevents.h"

#include <cstring>
#include <deque>

namespace sdlinput {

namespace {

// Windows virtual-key codes used below.
enum : int32_t {
  kVkBack = 0x08, kVkTab = 0x09, kVkClear = 0x0C, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
  kVkMenu = 0x12, kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21,
  kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
  kVkDown = 0x28, kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkDelete = 0x2E, kVkLWin = 0x5B, kVkRWin = 0x5C,
  kVkApps = 0x5D, kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D,
  kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkF1 = 0x70, kVkNumLock = 0x90, kVkScroll = 0x91,
  kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
  kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE,
  kVkOem102 = 0xE2,
};

// One row of the scancode table: the Windows code and whether Windows would set the extended-key
// flag for that key.
struct ScancodeKey {
  SDL_Scancode scancode;
  int32_t vk;
  bool extended;
};

// Searched in order by VirtualKeyOf after letters, digits, function keys and keypad digits are
// handled; left and right Shift share one code, while right Ctrl and Alt differ from the left ones
// only by the extended flag, as the keypad Enter does from the main one.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, kVkBack, false},   {SDL_SCANCODE_TAB, kVkTab, false},
    {SDL_SCANCODE_RETURN, kVkReturn, false},    {SDL_SCANCODE_KP_ENTER, kVkReturn, true},
    {SDL_SCANCODE_LSHIFT, kVkShift, false},     {SDL_SCANCODE_RSHIFT, kVkShift, false},
    {SDL_SCANCODE_LCTRL, kVkControl, false},    {SDL_SCANCODE_RCTRL, kVkControl, true},
    {SDL_SCANCODE_LALT, kVkMenu, false},        {SDL_SCANCODE_RALT, kVkMenu, true},
    {SDL_SCANCODE_PAUSE, kVkPause, false},      {SDL_SCANCODE_CAPSLOCK, kVkCapital, false},
    {SDL_SCANCODE_ESCAPE, kVkEscape, false},    {SDL_SCANCODE_SPACE, kVkSpace, false},
    {SDL_SCANCODE_PAGEUP, kVkPrior, true},      {SDL_SCANCODE_PAGEDOWN, kVkNext, true},
    {SDL_SCANCODE_END, kVkEnd, true},           {SDL_SCANCODE_HOME, kVkHome, true},
    {SDL_SCANCODE_LEFT, kVkLeft, true},         {SDL_SCANCODE_UP, kVkUp, true},
    {SDL_SCANCODE_RIGHT, kVkRight, true},       {SDL_SCANCODE_DOWN, kVkDown, true},
    {SDL_SCANCODE_PRINTSCREEN, kVkSnapshot, true}, {SDL_SCANCODE_INSERT, kVkInsert, true},
    {SDL_SCANCODE_DELETE, kVkDelete, true},     {SDL_SCANCODE_LGUI, kVkLWin, true},
    {SDL_SCANCODE_RGUI, kVkRWin, true},         {SDL_SCANCODE_APPLICATION, kVkApps, true},
    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply, false}, {SDL_SCANCODE_KP_PLUS, kVkAdd, false},
    {SDL_SCANCODE_KP_MINUS, kVkSubtract, false}, {SDL_SCANCODE_KP_DIVIDE, kVkDivide, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, kVkNumLock, true}, {SDL_SCANCODE_SCROLLLOCK, kVkScroll, false},
    {SDL_SCANCODE_SEMICOLON, kVkOem1, false},   {SDL_SCANCODE_EQUALS, kVkOemPlus, false},
    {SDL_SCANCODE_COMMA, kVkOemComma, false},   {SDL_SCANCODE_MINUS, kVkOemMinus, false},
    {SDL_SCANCODE_PERIOD, kVkOemPeriod, false}, {SDL_SCANCODE_SLASH, kVkOem2, false},
    {SDL_SCANCODE_GRAVE, kVkOem3, false},       {SDL_SCANCODE_LEFTBRACKET, kVkOem4, false},
    {SDL_SCANCODE_BACKSLASH, kVkOem5, false},   {SDL_SCANCODE_RIGHTBRACKET, kVkOem6, false},
    {SDL_SCANCODE_APOSTROPHE, kVkOem7, false},  {SDL_SCANCODE_NONUSBACKSLASH, kVkOem102, false},
};

// The keypad digits and point with Num Lock off act as the editing keys,
// without the extended flag (that is how Windows tells them apart).
constexpr int32_t kKeypadWithoutNumLock[] = {kVkInsert, kVkEnd,   kVkDown,  kVkNext, kVkLeft,
                                             kVkClear,  kVkRight, kVkHome,  kVkUp,   kVkPrior};

// Example: "é" is 0xC3 0xA9; 0xC3 >> 5 is 6, so one byte follows, c starts as 0x03 and becomes
// (0x03 << 6) | 0x29 = 0xE9.
void DecodeUtf8(const char* text, std::vector<uint32_t>& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    uint32_t c = *p;
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (more < 0) {
      ++p;  // a stray continuation or invalid lead byte
      continue;
    }
    c &= more == 0 ? 0x7F : more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07;
    ++p;
    bool ok = true;
    for (int i = 0; i < more; ++i) {
      // A missing continuation byte drops the character and leaves p on the offending byte, which
      // is then read as a new lead byte.
      if ((p[0] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (p[0] & 0x3F);
      ++p;
    }
    // Surrogates and values above 0x10FFFF are skipped.
    if (ok && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) out.push_back(c);
  }
}

}  // namespace

int32_t VirtualKeyOf(const SDL_Keysym& key, bool& extended) {
  extended = false;
  // Letters and digits come from the key's symbol first, so they follow the keyboard layout;
  // keypad scancodes sort from KP_DIVIDE on, which keeps the keypad digits out of this test.
  // Example: the key whose symbol is 'q' gives 'A' + 16 = 'Q'.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9 && key.scancode < SDL_SCANCODE_KP_DIVIDE)
    return '0' + (key.sym - SDLK_0);
  SDL_Scancode sc = key.scancode;
  // Keys whose symbol is no Latin letter or digit fall back to their position.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return kVkF1 + (sc - SDL_SCANCODE_F1);
  // F13 to F24 continue after F12, so F13 is kVkF1 + 12.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return kVkF1 + 12 + (sc - SDL_SCANCODE_F13);
  bool numLock = (key.mod & KMOD_NUM) != 0;
  // KP_0 follows KP_9 among SDL scancodes, hence the separate case for digit 0; without Num Lock
  // the digit indexes kKeypadWithoutNumLock, so 7 gives Home.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) {
    int digit = sc == SDL_SCANCODE_KP_0 ? 0 : 1 + (sc - SDL_SCANCODE_KP_1);
    return numLock ? kVkNumpad0 + digit : kKeypadWithoutNumLock[digit];
  }
  if (sc == SDL_SCANCODE_KP_PERIOD) return numLock ? kVkDecimal : kVkDelete;
  for (const auto& entry : kScancodeKeys) {
    if (entry.scancode == sc) {
      extended = entry.extended;
      return entry.vk;
    }
  }
  // Unknown keys give 0 with extended false; the caller turns them into kOther.
  return 0;
}

// Either side of a modifier sets its bit.
uint32_t ModifiersOf(uint16_t sdlMod) {
  uint32_t bits = 0;
  if (sdlMod & KMOD_SHIFT) bits |= kOsShift;
  if (sdlMod & KMOD_CTRL) bits |= kOsCtrl;
  if (sdlMod & KMOD_ALT) bits |= kOsAlt;
  return bits;
}

uint32_t UserMessageEventType() {
  // Registered once per process on the first call; the same number serves posting and translating.
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

void TranslateSdlEvent(const SDL_Event& event, std::vector<TOsEvent>& out) {
  TOsEvent os;
  switch (event.type) {
    case SDL_QUIT:
      os.kind = TOsEventKind::kQuit;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: os.kind = TOsEventKind::kCloseRequest; break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: os.kind = TOsEventKind::kHidden; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: os.kind = TOsEventKind::kShown; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: os.kind = TOsEventKind::kFocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: os.kind = TOsEventKind::kFocusLost; break;
        case SDL_WINDOWEVENT_EXPOSED: os.kind = TOsEventKind::kExposed; break;
        case SDL_WINDOWEVENT_LEAVE: os.kind = TOsEventKind::kMouseLeave; break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_ENTER: os.kind = TOsEventKind::kPlaced; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      os.kind = event.type == SDL_KEYDOWN ? TOsEventKind::kKeyDown : TOsEventKind::kKeyUp;
      os.virtualKey = VirtualKeyOf(event.key.keysym, os.extended);
      os.modifiers = ModifiersOf(event.key.keysym.mod);
      // An unmapped key is still queued, as kOther, so every key event gives at least one record.
      if (os.virtualKey == 0) os.kind = TOsEventKind::kOther;
      out.push_back(os);
      // Windows turns these keys into characters as well, and text fields take
      // them as characters; with Alt or Ctrl they are commands instead.
      if (event.type == SDL_KEYDOWN && !(os.modifiers & (kOsAlt | kOsCtrl))) {
        uint32_t c = 0;
        switch (event.key.keysym.scancode) {
          case SDL_SCANCODE_BACKSPACE: c = 8; break;
          case SDL_SCANCODE_TAB: c = 9; break;
          case SDL_SCANCODE_RETURN:
          case SDL_SCANCODE_KP_ENTER: c = 13; break;
          case SDL_SCANCODE_ESCAPE: c = 27; break;
          default: break;
        }
        if (c) {
          TOsEvent ch;
          ch.kind = TOsEventKind::kChar;
          ch.codePoint = c;
          out.push_back(ch);
        }
      }
      // Returns early because the key record is already queued; the push at the end would add a
      // second one.
      return;
    }
    case SDL_TEXTINPUT: {
      std::vector<uint32_t> codes;
      DecodeUtf8(event.text.text, codes);
      for (uint32_t c : codes) {
        TOsEvent ch;
        ch.kind = TOsEventKind::kChar;
        ch.codePoint = c;
        out.push_back(ch);
      }
      // Text that decodes to no character adds no record at all.
      return;
    }
    case SDL_MOUSEMOTION:
      os.kind = TOsEventKind::kMouseMove;
      os.x = event.motion.x;
      os.y = event.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: os.button = kOsButtonLeft; break;
        case SDL_BUTTON_MIDDLE: os.button = kOsButtonMiddle; break;
        case SDL_BUTTON_RIGHT: os.button = kOsButtonRight; break;
        case SDL_BUTTON_X1: os.button = kOsButtonX1; break;
        case SDL_BUTTON_X2: os.button = kOsButtonX2; break;
        default: break;
      }
      // An unknown button keeps kOther but still carries its position.
      if (os.button) os.kind = event.type == SDL_MOUSEBUTTONDOWN ? TOsEventKind::kButtonDown : TOsEventKind::kButtonUp;
      os.x = event.button.x;
      os.y = event.button.y;
      os.modifiers = ModifiersOf(SDL_GetModState());
      break;
    case SDL_MOUSEWHEEL: {
      int32_t y = event.wheel.y;
      // Flipped wheels are negated so that a positive value still means away from the user.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      // A horizontal wheel has no Windows counterpart here.
      if (y != 0) {
        os.kind = TOsEventKind::kWheel;
        os.wheel = y;
        os.x = event.wheel.mouseX;
        os.y = event.wheel.mouseY;
        os.modifiers = ModifiersOf(SDL_GetModState());
      }
      break;
    }
    default:
      // The registered type is known only at run time, so it cannot be a case label.
      if (event.type == UserMessageEventType()) {
        os.kind = TOsEventKind::kUserMessage;
        os.wparam = event.user.code;
      }
      break;
  }
  out.push_back(os);
}

namespace {

// The process has one window; its id is the first that exists.
SDL_Window* MainWindow() {
  // Unlike the desktop helper, this one ignores the mouse focus and takes the lowest existing id
  // below 64.
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
  return window;
}

class TSdlEventSource : public TOsEventSource {
 public:
  TSdlEventSource() {
    // Closing the window must stay a request that the game answers.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Registering here gives the user-message type its number before any message can be posted or
    // read.
    UserMessageEventType();
  }

  bool Poll(TOsEvent& event) override {
    SDL_Event sdl;
    // SDL events are translated only while nothing is pending, so records leave in arrival order;
    // an event that translates to nothing makes the loop take the next one.
    while (mPending.empty() && SDL_PollEvent(&sdl)) {
      std::vector<TOsEvent> batch;
      TranslateSdlEvent(sdl, batch);
      mPending.insert(mPending.end(), batch.begin(), batch.end());
    }
    if (mPending.empty()) return false;
    event = mPending.front();
    mPending.pop_front();
    return true;
  }

  // Looks in the pending records first, then removes a single SDL_QUIT from SDL's queue, leaving
  // every other event there.
  bool TakeQuit() override {
    for (auto it = mPending.begin(); it != mPending.end(); ++it) {
      if (it->kind == TOsEventKind::kQuit) {
        mPending.erase(it);
        return true;
      }
    }
    SDL_PumpEvents();
    SDL_Event sdl;
    return SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
  }

  bool PeekEndRequest() override {
    for (const TOsEvent& e : mPending)
      if (e.kind == TOsEventKind::kQuit || e.kind == TOsEventKind::kCloseRequest) return true;
    SDL_PumpEvents();  // also turns a caught SIGTERM or SIGINT into SDL_QUIT
    SDL_Event events[64];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
    // Only the first 64 waiting window events are looked at.
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
      if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
    return false;
  }

  void Wait(uint32_t ms) override {
    // Pending records are input already there, so there is nothing to wait for; a null event
    // leaves SDL's queue as it is.
    if (mPending.empty()) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
  }

  bool PointerInWindow(int32_t& x, int32_t& y) override {
    // Headless drivers have no pointer but the events they are handed.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
    SDL_Window* window = MainWindow();
    if (!window) return false;
    int globalX = 0, globalY = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(window, &left, &top);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // A pointer outside the window is not this window's.
    if (globalX < left || globalY < top || globalX >= left + width || globalY >= top + height) return false;
    x = globalX - left;
    y = globalY - top;
    return true;
  }

  void RaiseWindow() override {
    SDL_Window* window = MainWindow();
    if (!window) return;
    // Showing, restoring and raising cover a hidden, a minimised and a covered window in turn.
    SDL_ShowWindow(window);
    SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
  }

 private:
  // Translated records waiting to be handed out, oldest first.
  std::deque<TOsEvent> mPending;
};

}  // namespace

}  // namespace sdlinput

std::unique_ptr<TOsEventSource> CreateSdlEventSource() { return std::make_unique<sdlinput::TSdlEventSource>(); }

// Needs SDL's events subsystem; SDL_PushEvent returns 1 when the event is queued, so a filtered or
// failed push gives false.
bool PostOsUserMessage(int32_t wparam) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
  SDL_Event event{};
  event.type = sdlinput::UserMessageEventType();
  event.user.code = wparam;
  return SDL_PushEvent(&event) > 0;
}
