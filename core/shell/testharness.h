#pragma once
// The optional test-harness library: "qxHarness.so" in the program's own
// folder. When it exports "TestHook", the hook sees the command line before
// anything reads it and may replace it; it may also drive the program from
// a thread of its own. The library stays loaded for the life of the process.

#include <string>

// Loads the harness from the folder (the program's folder when empty) and
// runs its hook; a missing library or hook leaves the command line as it is.
void RunTestHarness(std::string& commandLine, const std::string& folder = std::string());
