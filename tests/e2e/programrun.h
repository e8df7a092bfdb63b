#pragma once
// Runs a copy of the real program headless with the test harness beside it:
// the harness replaces the command line and plays a list of input steps
// (tests/e2e/fixtures/harness.cpp). The copy lives in a temporary folder, so
// the program's own folder (modules, harness) is the test's.

#include <string>
#include <vector>

#include "tests/core/files/tempfolder.h"

// The ceiling of a whole run of the program: far beyond any test's play.
constexpr int kRunCeilingMs = 1800000;

struct ProgramRun {
  std::string commandLine;     // what the harness hands the program
  std::string events;          // the harness's steps
  std::string audioDriver = "dummy";
  std::string audioCapture;    // the "disk" driver's file, when used
  std::string videoDriver = "offscreen";
  std::string display;         // the X display for the "x11" driver
  int timeoutMs = 60000;
  long fileSizeLimit = 0;      // bytes a written file may reach (ulimit -f); 0: no limit
  // The user folder mounted read-only for the program alone (a private
  // mount namespace), which stops root as well as anyone.
  bool readOnlyUserFolder = false;
};

struct ProgramResult {
  int exitCode = -1;           // -1: killed after the time-out
  std::string log;             // the program's logfile.txt
  std::string output;          // what it wrote to stdout and stderr
};

class ProgramSandbox {
 public:
  ProgramSandbox();
  const TempFolder& folder() const { return folder_; }
  std::string UserFolder() const { return folder_ / "user"; }
  // The built demo data linked file by file into the sandbox's "data"
  // folder, with mainLoop as its scripts/mainloop.lua; the folder to start
  // the program in (-wd=).
  std::string LinkDemoData(const std::string& mainLoop) const;
  ProgramResult Run(const ProgramRun& run) const;
  // The program started in a demo folder (-wd=) with the harness's steps,
  // ended by them or by the ceiling of a hung run.
  ProgramResult Play(const std::string& workingFolder, const std::string& events,
                     int timeoutMs = kRunCeilingMs) const;
  // Run in two halves, for a test that plays along from outside the
  // program: Start gives the process id; Finish waits for the end (up to
  // the run's time-out, then kills it) and collects the results.
  int Start(const ProgramRun& run) const;
  ProgramResult Finish(int pid, const ProgramRun& run) const;

 private:
  TempFolder folder_;
  std::string program_;
};
