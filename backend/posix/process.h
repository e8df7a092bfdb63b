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
// Whether a process with this id runs (one of another user counts too).
bool IsProcessRunning(int pid);
// An environment variable, or fallback when it is unset.
std::string GetEnv(const std::string& name, const std::string& fallback = {});
// A write past the process's file-size limit (ulimit -f) fails with an error
// the caller logs, like a full disk, instead of the signal ending the program.
void FailWritesPastFileSizeLimit();

}  // namespace posixprocess
