#pragma once
// Another program on an X server that takes the focus from the game and
// gives it back, as a notification or a message box does: xmessage, which
// opens its window in the middle of the display (the window manager gives
// it the focus) and ends when its button is pressed. Exists only where the
// X test extension was found at build time (QX_HAVE_XTEST); elsewhere it
// never starts.

#include <string>

#include "tests/e2e/barexserver.h"

class OtherProgram {
 public:
  // Starts "xmessage -center hello" on the display.
  explicit OtherProgram(const std::string& display);
  // Ends it when it still runs.
  ~OtherProgram();
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  // Why it did not start (for a skipped test).
  const std::string& Why() const { return why_; }
  // Looks until its window holds the keyboard focus, or the ceiling passes.
  bool WaitForFocus(int ceilingMs);
  // Where its button lies on the display; false before its window shows.
  bool Button(XPlace& out);
  // Ends it as the system ends a program.
  void End();
  // Waits until it has ended (its button pressed, or End); true when it did.
  bool WaitEnded(int ceilingMs);

 private:
  // Its top window, found from the focus; 0 when it has not got the focus.
  unsigned long FocusedWindow();
  void* display_ = nullptr;  // Display*
  unsigned long window_ = 0;  // Window
  int pid_ = -1;
  bool ended_ = false;
  std::string why_;
};
