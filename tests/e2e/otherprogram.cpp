/*
 * Starts xmessage on a given X display as a child process, keeps its own Xlib connection to find
 * where the keyboard focus lies, and ends the child on request or at destruction. Any failure in
 * the constructor leaves a reason in why_ and pid_ not positive, so Started is false. Button needs
 * WaitForFocus to have succeeded first, because it reads the top window that the focus search
 * stored. WaitEnded reaps the child without blocking and sets ended_, which keeps End and the
 * destructor from signalling it again. Without the X test extension nothing starts and the queries
 * return false.
 */
#include "tests/e2e/otherprogram.h"

#ifdef QX_HAVE_XTEST

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

// Matches on the window's class hint; XGetClassHint allocates both strings, so they are freed
// whether or not the class matches.
bool IsXMessage(Display* d, Window w) {
  XClassHint hint{};
  if (!XGetClassHint(d, w, &hint)) return false;
  const bool is = hint.res_class && std::strcmp(hint.res_class, "Xmessage") == 0;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return is;
}

// Returns an empty list when XQueryTree fails.
std::vector<Window> Children(Display* d, Window w) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> out;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) out.assign(children, children + count);
  if (children) XFree(children);
  return out;
}

}  // namespace

OtherProgram::OtherProgram(const std::string& display) {
  const std::string xmessage = FindProgram("xmessage");
  if (xmessage.empty()) {
    why_ = "xmessage is not installed (Debian package x11-utils): nothing takes the focus from the game";
    return;
  }
  display_ = XOpenDisplay(display.c_str());
  if (!display_) {
    why_ = "cannot open the display " + display;
    return;
  }
  pid_ = StartOnDisplay(xmessage, display, {"-center", "hello"});
  if (pid_ < 0) why_ = "cannot start xmessage";
}

OtherProgram::~OtherProgram() {
  // Once WaitEnded has reaped the child its pid is no longer this program's, so it is signalled
  // only while unreaped; waitpid then reaps it here.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (display_) XCloseDisplay(AsDisplay(display_));
}

unsigned long OtherProgram::FocusedWindow() {
  Display* d = AsDisplay(display_);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  const Window root = DefaultRootWindow(d);
  // The focus may lie on a window inside its top window.
  for (Window w = focus; w && w != PointerRoot && w != root;) {
    if (IsXMessage(d, w)) return w;
    Window r = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &r, &parent, &children, &count)) break;
    if (children) XFree(children);
    w = parent;
  }
  return 0;
}

// Polls every 25 ms; a ceiling of 0 still checks once.
bool OtherProgram::WaitForFocus(int ceilingMs) {
  if (!Started()) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
  for (;;) {
    window_ = FocusedWindow();
    if (window_) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

bool OtherProgram::Button(XPlace& out) {
  if (!window_) return false;
  Display* d = AsDisplay(display_);
  // Its window holds a form, and the form the message above the button.
  Window w = window_;
  std::vector<Window> children = Children(d, w);
  while (children.size() == 1) children = Children(d, w = children.front());
  bool found = false;
  for (Window child : children) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, child, &a) || a.map_state != IsViewable) continue;
    // A viewable child replaces the one kept unless that one's y is already at least as large.
    if (found && a.y <= out.y) continue;
    out = {a.x, a.y, a.width, a.height};
    Window unused = 0;
    // Converts the child's top-left corner to root coordinates, so out gives a display position; a
    // failed translation clears found.
    found = XTranslateCoordinates(d, child, DefaultRootWindow(d), 0, 0, &out.x, &out.y, &unused);
  }
  return found;
}

void OtherProgram::End() {
  // Only signals; reaping is left to WaitEnded or the destructor.
  if (pid_ > 0 && !ended_) kill(pid_, SIGTERM);
}

bool OtherProgram::WaitEnded(int ceilingMs) {
  if (!Started()) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
  while (!ended_) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    ended_ = waitpid(pid_, &status, WNOHANG) == pid_;
    if (ended_) break;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return true;
}

#else

OtherProgram::OtherProgram(const std::string&) {
  why_ = "built without the X test extension (Debian package libxtst-dev): nobody can play on an X server";
}
OtherProgram::~OtherProgram() = default;
unsigned long OtherProgram::FocusedWindow() { return 0; }
bool OtherProgram::WaitForFocus(int) { return false; }
bool OtherProgram::Button(XPlace&) { return false; }
void OtherProgram::End() {}
bool OtherProgram::WaitEnded(int) { return false; }

#endif
