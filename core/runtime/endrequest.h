#pragma once
// Long work on the main thread (reading a huge data file) cannot wait for the
// next event to learn that the program is to end. It asks here now and then;
// the answer comes from a peek at the window system's queue (a quit, the
// window's close button, SIGTERM), which leaves the request queued for the
// main loop to act on. Once true, it stays true until the main loop fetches
// its next event.

#include <functional>

// The application installs the check; empty to remove it.
void SetEndRequestCheck(std::function<bool()> check);
// False when no check is installed.
bool IsEndRequested();
