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
// Large blocks (decoded pictures, pixel copies) go straight back to the
// system when freed instead of staying in the heap for its lifetime.
void ReturnLargeBlocksOnFree();
// Hands the heap's free pages back to the system (after the start-up's
// temporary work).
void ReturnFreeHeapPages();

}  // namespace posixprocess
