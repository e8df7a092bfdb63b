/*
 * Finds programs on the search path, starts Xvfb and openbox as child processes, and plays a
 * person at an X display through the X test extension. BareXServer forks Xvfb and reads back the
 * display number Xvfb writes to a pipe. XWindowManager starts openbox on that display through
 * StartOnDisplay and polls the root window until openbox announces itself. XPerson opens its own
 * connection to fake pointer and key input, list the top-level windows and read pixels. Each owner
 * of a child process sends it SIGTERM and reaps it when destroyed; without QX_HAVE_XTEST the
 * server, the manager and XPerson only record why nothing started or return empty and false.
 */
#include "tests/e2e/barexserver.h"

#include <unistd.h>

#include <cstdlib>

// Tries each colon-separated entry of PATH in turn, or "/usr/bin:/bin" when PATH is unset, and
// returns the first candidate this process may execute. An empty entry stands for the current
// directory, so "/a::/b" tries "/a/name", "./name", then "/b/name".
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The "<=" lets a trailing empty entry still be tried: for "/a:" the second pass has start ==
  // size, substr gives "" and "./name" is tried.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

#ifdef QX_HAVE_XTEST

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The header keeps the connection as void* so that it need not include Xlib; every method casts it
// back here.
Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

// Whether a window manager has announced itself on the display's root
// window (the EWMH check window).
bool ManagerAnnounced(Display* d) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for one 32-bit item; a manager has announced itself only when the root holds exactly one
  // window id there.
  const int status = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                        &count, &after, &data);
  // Xlib may hand back a buffer whatever the outcome, so it is freed before the result is judged.
  if (data) XFree(data);
  return status == Success && type == XA_WINDOW && count == 1;
}

// Whether the window's type, as it tells a window manager, is a dialog's.
bool IsDialog(Display* d, Window w) {
  const Atom property = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(d, w, property, 0, 8, False, XA_ATOM, &type, &format, &count, &after, &data);
  bool is = false;
  if (status == Success && type == XA_ATOM && format == 32)
    for (unsigned long i = 0; i < count; ++i) is = is || reinterpret_cast<Atom*>(data)[i] == dialog;
  if (data) XFree(data);
  return is;
}

}  // namespace

// On any failure name_ stays empty and why_ says why, so Started() is false.
BareXServer::BareXServer(int width, int height) {
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) {
    why_ = "Xvfb is not installed (Debian package xvfb): a run without a window manager needs a bare X server";
    return;
  }
  int ready[2];
  if (pipe(ready) != 0) {
    why_ = "no pipe for Xvfb";
    return;
  }
  // For 1024 by 768 this gives "1024x768x24", a 24-bit screen, which the pixel reads below rely
  // on.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Xvfb is given the write end's number; a pipe made without close-on-exec keeps it open across
  // execl.
  const std::string fd = std::to_string(ready[1]);
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    // Xvfb picks a free display and writes its number to the pipe once it takes connections.
    execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the parent's exit handlers and stream flushes
    // inside the child.
    _exit(127);
  }
  // With the parent's write end closed, read returns 0 as soon as Xvfb exits without writing, so
  // the loop ends at once instead of running to the ceiling.
  close(ready[1]);
  if (pid_ < 0) {
    close(ready[0]);
    why_ = "cannot start Xvfb";
    return;
  }
  std::string number;
  pollfd p{ready[0], POLLIN, 0};
  // A generous ceiling for a busy machine; the pipe says when it is ready.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < until) {
    // A 200 ms poll timeout or a poll error just loops until the deadline.
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    if (read(ready[0], &c, 1) != 1) break;
    // Xvfb writes the number and a newline, e.g. "99\n", which gives the name ":99".
    if (c == '\n') break;
    number += c;
  }
  close(ready[0]);
  if (number.empty()) {
    why_ = "Xvfb did not come up";
    return;
  }
  name_ = ":" + number;
}

BareXServer::~BareXServer() {
  // pid_ is -1 when no fork took place; kill with 0 or -1 would signal the whole process group or
  // every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Reaping the child keeps it from lingering as a zombie.
  waitpid(pid_, &status, 0);
}

int StartOnDisplay(const std::string& program, const std::string& display, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // When there is no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string
  // becomes argv[0].
  std::string name = program.substr(program.find_last_of('/') + 1);
  argv.push_back(name.data());
  // The pointers refer to name and the caller's strings, which are still alive when the child
  // calls execv.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    // DISPLAY is changed only in the child's environment.
    setenv("DISPLAY", display.c_str(), 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // fork's -1 is passed on as the failure value.
  return pid;
}

XWindowManager::XWindowManager(const std::string& display) {
  const std::string openbox = FindProgram("openbox");
  if (openbox.empty()) {
    why_ = "openbox is not installed (Debian package openbox): a run under a window manager needs one";
    return;
  }
  // This connection is opened first, so a bad display name is reported before openbox is started.
  Display* d = XOpenDisplay(display.c_str());
  if (!d) {
    why_ = "cannot open the display " + display;
    return;
  }
  pid_ = StartOnDisplay(openbox, display, {"--sm-disable"});
  if (pid_ < 0) {
    XCloseDisplay(d);
    why_ = "cannot start openbox";
    return;
  }
  // A generous ceiling for a busy machine; the root window says when it is ready.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // Polls every 50 ms. On timeout pid_ stays positive, so the destructor still stops openbox.
  while (!started_ && std::chrono::steady_clock::now() < until) {
    started_ = ManagerAnnounced(d);
    if (!started_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(d);
  if (!started_) why_ = "openbox did not announce itself on " + display;
}

XWindowManager::~XWindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

XPerson::XPerson(const std::string& display) {
  // Ready() is true only when the display opens and offers XTEST; otherwise display_ stays null.
  // The methods below assume a Ready() person.
  Display* d = XOpenDisplay(display.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  if (!d) return;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    XCloseDisplay(d);
    return;
  }
  display_ = d;
  width_ = DisplayWidth(d, DefaultScreen(d));
  height_ = DisplayHeight(d, DefaultScreen(d));
}

XPerson::~XPerson() {
  if (display_) XCloseDisplay(AsDisplay(display_));
}

// XSync flushes the requests and waits until the server has processed them, so a faked event has
// taken effect before the next step.
void XPerson::Sync() { XSync(AsDisplay(display_), False); }

void XPerson::MoveTo(int x, int y) {
  // Screen -1 moves the pointer within its current screen.
  XTestFakeMotionEvent(AsDisplay(display_), -1, x, y, CurrentTime);
  Sync();
}

void XPerson::Click(int x, int y) {
  MoveTo(x, y);
  XTestFakeButtonEvent(AsDisplay(display_), 1, True, CurrentTime);
  Sync();
  // A finger takes a moment between press and release.
  XTestFakeButtonEvent(AsDisplay(display_), 1, False, 60);
  Sync();
}

void XPerson::Type(const std::string& text) {
  Display* d = AsDisplay(display_);
  for (char c : text) {
    const char name[2] = {c, 0};
    // Each character is used as a keysym name. Letters and digits name themselves ("a", "7"); a
    // character whose keysym has a longer name yields keycode 0 and is skipped.
    const KeyCode key = XKeysymToKeycode(d, XStringToKeysym(name));
    if (!key) continue;
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, 30);
    Sync();
  }
}

void XPerson::Drag(int fromX, int fromY, int toX, int toY) {
  Display* d = AsDisplay(display_);
  MoveTo(fromX, fromY);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  Sync();
  constexpr int kSteps = 10;
  for (int i = 1; i <= kSteps; ++i) {
    // Integer steps: from x 0 to 100 this visits 10, 20, …, 100, and the last step (i == kSteps)
    // lands exactly on the target.
    XTestFakeMotionEvent(d, -1, fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps, CurrentTime);
    Sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  Sync();
}

void XPerson::AltEnter() {
  Display* d = AsDisplay(display_);
  const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L), enter = XKeysymToKeycode(d, XK_Return);
  if (!alt || !enter) return;
  XTestFakeKeyEvent(d, alt, True, CurrentTime);
  // Each 30 ms delay follows the event before it, so the order is Alt down, Enter down, Enter up,
  // Alt up.
  XTestFakeKeyEvent(d, enter, True, 30);
  XTestFakeKeyEvent(d, enter, False, 30);
  XTestFakeKeyEvent(d, alt, False, 30);
  Sync();
}

// A grab of our own succeeds only where no other client holds one; it is
// let go at once. The focus events it sends are marked as a grab's, which the
// program's window ignores.
bool XPerson::NobodyHoldsTheInput() {
  Display* d = AsDisplay(display_);
  const Window root = DefaultRootWindow(d);
  // Grabbing the root with no event mask fails only while another client holds an active grab; a
  // successful grab is undone at once.
  const int keys = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keys == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
  const int pointer = XGrabPointer(d, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (pointer == GrabSuccess) XUngrabPointer(d, CurrentTime);
  Sync();
  return keys == GrabSuccess && pointer == GrabSuccess;
}

bool XPerson::WaitUntilLetGo(int ceilingMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
  for (;;) {
    // The first check runs before the deadline test, so a ceiling of 0 still tries once.
    if (NobodyHoldsTheInput()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

std::vector<XPlace> XPerson::TopWindows() {
  Display* d = AsDisplay(display_);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<XPlace> places;
  // XQueryTree lists the children bottom first in stacking order, so the topmost window comes
  // last.
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return places;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    // Unmapped, unviewable and input-only windows are left out.
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.c_class == InputOutput)
      places.push_back(
          {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width, IsDialog(d, children[i])});
  }
  if (children) XFree(children);
  return places;
}

ScreenColour XPerson::Look(int x, int y) {
  Display* d = AsDisplay(display_);
  // A 1×1 read of the root. The pixel is split as 0xRRGGBB, which fits the 24-bit screen started
  // above: 0x336699 gives 51, 102, 153.
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  // A failed read is remembered and returned as black.
  if (!image) return last_ = {};
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return last_ = {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
}

std::vector<ScreenColour> XPerson::LookAt(int left, int top, int width, int height) {
  Display* d = AsDisplay(display_);
  XImage* image = XGetImage(d, DefaultRootWindow(d), left, top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<ScreenColour> colours;
  // Colours are stored row by row, so the pixel (x, y) sits at index y * width + x.
  colours.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      colours.push_back({static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)});
    }
  XDestroyImage(image);
  return colours;
}

bool XPerson::Matches(const ScreenColour& seen, int tolerance, const std::vector<ScreenColour>& colours) const {
  // Every channel must be within tolerance of the same listed colour; an empty list never matches.
  for (const ScreenColour& c : colours)
    if (std::abs(seen.r - c.r) <= tolerance && std::abs(seen.g - c.g) <= tolerance && std::abs(seen.b - c.b) <= tolerance)
      return true;
  return false;
}

bool XPerson::WaitUntil(int x, int y, int tolerance, const std::vector<ScreenColour>& colours, bool shown,
                        int ceilingMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
  for (;;) {
    // With shown false this waits for no listed colour to appear. Each look updates last_, so
    // LastSeen reports the final sample.
    if (Matches(Look(x, y), tolerance, colours) == shown) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

bool XPerson::WaitFor(int x, int y, int tolerance, const std::vector<ScreenColour>& colours, int ceilingMs) {
  return WaitUntil(x, y, tolerance, colours, true, ceilingMs);
}

bool XPerson::WaitForNone(int x, int y, int tolerance, const std::vector<ScreenColour>& colours, int ceilingMs) {
  return WaitUntil(x, y, tolerance, colours, false, ceilingMs);
}

std::string XPerson::LastSeen() const {
  char text[32];
  // Two hex digits per channel: {51, 102, 153} gives "336699".
  std::snprintf(text, sizeof text, "%02x%02x%02x", last_.r, last_.g, last_.b);
  return text;
}

#else

// Without XTEST the server never forks, so Started() stays false and why_ explains the skip.
BareXServer::BareXServer(int, int) {
  why_ = "built without the X test extension (Debian package libxtst-dev): nobody can play on a bare X server";
}
BareXServer::~BareXServer() = default;
XWindowManager::XWindowManager(const std::string&) {
  why_ = "built without the X test extension (Debian package libxtst-dev): nobody can play on an X server";
}
XWindowManager::~XWindowManager() = default;
XPerson::XPerson(const std::string&) {}
XPerson::~XPerson() = default;
void XPerson::Sync() {}
void XPerson::MoveTo(int, int) {}
void XPerson::Click(int, int) {}
void XPerson::Type(const std::string&) {}
void XPerson::Drag(int, int, int, int) {}
void XPerson::AltEnter() {}
bool XPerson::NobodyHoldsTheInput() { return false; }
bool XPerson::WaitUntilLetGo(int) { return false; }
std::vector<XPlace> XPerson::TopWindows() { return {}; }
ScreenColour XPerson::Look(int, int) { return {}; }
std::vector<ScreenColour> XPerson::LookAt(int, int, int, int) { return {}; }
bool XPerson::Matches(const ScreenColour&, int, const std::vector<ScreenColour>&) const { return false; }
bool XPerson::WaitUntil(int, int, int, const std::vector<ScreenColour>&, bool, int) { return false; }
bool XPerson::WaitFor(int, int, int, const std::vector<ScreenColour>&, int) { return false; }
bool XPerson::WaitForNone(int, int, int, const std::vector<ScreenColour>&, int) { return false; }
std::string XPerson::LastSeen() const { return {}; }

#endif
