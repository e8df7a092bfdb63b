#pragma once
// The running program's own facts: its path, the current folder and the
// environment.

#include <string>

namespace posixprocess {

// Canonical path of the executable (from /proc/self/exe); empty on failure.
std::string ProgramPath();
// The current folder with a closing "/"; empty on failure.
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& folder);
// An environment variable, or fallback when it is unset.
std::string GetEnv(const std::string& name, const std::string& fallback = {});
// Start-up frees and makes the same large blocks again and again (the
// display's test frames, decoded pictures, pixel copies, the driver's shader
// work). Handed back to the system each time, every page of the next block
// is faulted in anew, which costs more than the work itself; so until
// SettleHeapAfterStartup the heap keeps what is freed for the next block.
// A helper thread also makes the first pages ahead of the heap's used part
// while the main thread goes on (see process.cpp).
void KeepFreedMemoryDuringStartup();
// From here on large blocks (decoded pictures, pixel copies) go straight
// back to the system when freed instead of staying in the heap for its
// lifetime, and the heap's free pages are handed back now.
void SettleHeapAfterStartup();

}  // namespace posixprocess
