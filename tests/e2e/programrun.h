#pragma once
// Runs a copy of the real program headless with the test harness beside it:
// the harness replaces the command line and plays a list of input steps
// (tests/e2e/fixtures/harness.cpp). The copy lives in a temporary folder, so
// the program's own folder (modules, harness) is the test's.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/files/tempfolder.h"

// The ceiling of a whole run of the program: far beyond any test's play,
// only a last guard. A step that cannot come ends the run much earlier: its
// own wait runs out and the harness stops the program (fixtures/stuckstep.h).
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
  // A step whose wait ran out fails the running test with the harness's
  // report (the step, the log's last lines, a frame of the screen); a test
  // of the harness's own report clears this and reads stuckStep instead.
  bool stuckStepFails = true;
  // The user folder mounted read-only for the program alone (a private
  // mount namespace), which stops root as well as anyone.
  bool readOnlyUserFolder = false;
  // Another sandbox's program (ProgramSandbox::Program) and players' folder
  // (its UserFolder), for a second copy of that install or a second install
  // beside it; empty: this sandbox's own. The runtime folder, the output and
  // the live steps stay this sandbox's.
  std::string program;
  std::string userFolder;
  // When set, the program's HOME, with no folder of its own named by the
  // environment: it keeps its files under ~/.local/share as on a player's
  // machine, and its log is read from there once it ends. The harness's log
  // waits do not see that log: such a run waits for screens.
  std::string home;
};

struct ProgramResult {
  int exitCode = -1;           // -1: killed after the time-out
  std::string log;             // the program's logfile.txt
  std::string output;          // what it wrote to stdout and stderr
  std::string stuckStep;       // the harness's report of a step whose wait ran out; empty when none
};

class ProgramSandbox {
 public:
  ProgramSandbox();
  const TempFolder& folder() const { return folder_; }
  std::string UserFolder() const { return folder_ / "user"; }
  const std::string& Program() const { return program_; }
  // The built demo data linked file by file into the sandbox's "data"
  // folder, with mainLoop as its scripts/mainloop.lua; the folder to start
  // the program in (-wd=).
  std::string LinkDemoData(const std::string& mainLoop) const;
  // The built demo copied whole into the sandbox's "demo" folder, for a test
  // that changes its files; the folder to start the program in (-wd=).
  std::filesystem::path CopyDemoData() const;
  // A "data" folder of the sandbox's own that holds only mainLoop as its
  // scripts/mainloop.lua and settings as its settings.xml; the folder to
  // start the program in (-wd=).
  std::string WriteData(const std::string& mainLoop, const std::string& settings) const;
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
  // Where the harness keeps the frame of a stuck step of this sandbox's
  // runs: in the build's e2e-stuck folder, named after the running test, so
  // that it outlives the sandbox.
  std::string StuckFramePath() const;

 private:
  TempFolder folder_;
  std::string program_;
};

// A whole file as it is; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

// The log of a program started in a sandbox, read as it grows: a line the
// program writes once a state is reached (a screen shown, a press taken)
// is what a test that plays along from outside waits for.
class ProgramLog {
 public:
  explicit ProgramLog(const ProgramSandbox& sandbox);
  std::string Text() const { return ReadAll(path_); }
  bool Says(const std::string& line) const { return Text().find(line) != std::string::npos; }
  // Looks until the line is written, for at most ceilingMs.
  bool WaitFor(const std::string& line, int ceilingMs) const;

 private:
  std::filesystem::path path_;
};

// A players' store (prefs.dat) as the build's qxprefs prints it with the
// repository's settings, its error output included.
std::string ReadPrefs(const std::string& file);

// How often part occurs in text (a line in a log), counted without overlap.
size_t CountOf(const std::string& text, const std::string& part);

// A data folder's settings.xml that gives the players' store its key and
// nothing else.
inline constexpr const char* kKeyOnlySettings =
    "<settings><encryptionkey>LoopTestKey1</encryptionkey></settings>";
