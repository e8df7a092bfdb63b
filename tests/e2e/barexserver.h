#pragma once
// A bare X server (Xvfb: no window manager) for runs of the real program on
// a real display, and a person at it: the pointer, the buttons and the keys
// through the X test extension, the eyes through the screen's pixels.
// Everything here exists only where the X test extension was found at build
// time (QX_HAVE_XTEST); elsewhere BareXServer never starts.

#include <string>
#include <vector>

// The program of that name from the search path; empty when it is not installed.
std::string FindProgram(const std::string& name);
// Starts the program (a path) on the display with the arguments after its
// name, its output thrown away: the child's id, or -1 when it could not start.
int StartOnDisplay(const std::string& program, const std::string& display, const std::vector<std::string>& args);

// An Xvfb with one screen of the given size; stopped when destroyed.
class BareXServer {
 public:
  BareXServer(int width, int height);
  ~BareXServer();
  BareXServer(const BareXServer&) = delete;
  BareXServer& operator=(const BareXServer&) = delete;

  bool Started() const { return !name_.empty(); }
  // Why it did not start (for a skipped test).
  const std::string& Why() const { return why_; }
  // The display's name, as DISPLAY takes it (":N").
  const std::string& Name() const { return name_; }

 private:
  int pid_ = -1;
  std::string name_;
  std::string why_;
};

// A window manager on an X server: openbox, which frames each window with a
// title bar and takes full-screen requests as a desktop's manager does.
// Started once the server runs; ready when it has announced itself on the
// root window; stopped when destroyed.
class XWindowManager {
 public:
  explicit XWindowManager(const std::string& display);
  ~XWindowManager();
  XWindowManager(const XWindowManager&) = delete;
  XWindowManager& operator=(const XWindowManager&) = delete;

  bool Started() const { return started_; }
  const std::string& Why() const { return why_; }

 private:
  int pid_ = -1;
  bool started_ = false;
  std::string why_;
};

// A window as the X server places it on the screen (a window manager's
// frame, title bar included).
struct XPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool dialog = false;  // it calls itself a dialog (_NET_WM_WINDOW_TYPE), as a message box does
};

struct ScreenColour {
  int r = 0, g = 0, b = 0;
};

class XPerson {
 public:
  explicit XPerson(const std::string& display);
  ~XPerson();
  XPerson(const XPerson&) = delete;
  XPerson& operator=(const XPerson&) = delete;

  bool Ready() const { return display_ != nullptr; }
  int ScreenWidth() const { return width_; }
  int ScreenHeight() const { return height_; }

  void MoveTo(int x, int y);
  void Click(int x, int y);
  // Pressed at one point, moved in small steps and let go at the other.
  void Drag(int fromX, int fromY, int toX, int toY);
  // Letters and digits typed one key at a time.
  void Type(const std::string& text);
  // Alt held while Enter is pressed.
  void AltEnter();
  // Looks until no other client holds the pointer or the keys, or the
  // ceiling passes; true when nobody does. A window manager that moves a
  // window by its title bar holds both until it has handled the button's
  // release, and keys pressed before then go to it, not to the window.
  bool WaitUntilLetGo(int ceilingMs);
  // The mapped windows on the root, the topmost last: under a window manager
  // its frames.
  std::vector<XPlace> TopWindows();
  // The screen's colour at a point.
  ScreenColour Look(int x, int y);
  // The colours of a box of the screen, row by row; empty when it cannot be read.
  std::vector<ScreenColour> LookAt(int left, int top, int width, int height);
  // Looks at the point until it shows one of the colours (each channel within
  // tolerance) or the ceiling passes; true when it did.
  bool WaitFor(int x, int y, int tolerance, const std::vector<ScreenColour>& colours, int ceilingMs);
  // Looks until the point shows none of the colours.
  bool WaitForNone(int x, int y, int tolerance, const std::vector<ScreenColour>& colours, int ceilingMs);
  // What the last look saw, for failure messages.
  std::string LastSeen() const;

 private:
  void Sync();
  bool NobodyHoldsTheInput();
  bool Matches(const ScreenColour& seen, int tolerance, const std::vector<ScreenColour>& colours) const;
  bool WaitUntil(int x, int y, int tolerance, const std::vector<ScreenColour>& colours, bool shown, int ceilingMs);
  void* display_ = nullptr;  // Display*
  int width_ = 0, height_ = 0;
  ScreenColour last_;
};
