#pragma once
// The framework's command-line switches. Switches are found anywhere in the
// one command-line string, case-sensitive, as hosts pass them in any order.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TCommandLineSwitches {
  bool embedded = false;  // "-wnd="
  uint64_t externalWindow = 0;
  bool multiple = false;  // "--multiple"
  bool cheat = false;     // "--cheat"
  std::string cheatCode;
  bool msn = false, zylom = false, aol = false;
  bool axTest = false;  // "--axtest"
  bool hasWorkingFolder = false;  // "-wd="
  std::string workingFolder;
  bool hasOptions = false;  // "options="
  std::vector<std::pair<std::string, std::string>> options;
  bool pqHosted = false;  // "-pq="
  bool hasDownloadUrl = false;  // "-url="
  std::string downloadUrl;
  bool stringTest = false;  // "--stringtest"
  bool hasHost = false;     // "-host="
  std::string hostProgram;
};

TCommandLineSwitches ParseCommandLine(const std::string& commandLine);

// The "options=" walk over the text after "options=": key=value pairs joined
// by "&" or blanks; a blank where a key should start ends it.
std::vector<std::pair<std::string, std::string>> ParseOptions(const std::string& rest);

// argv joined into one command line; arguments holding blanks are quoted so
// the "-wd=" quote rule still finds them whole.
std::string JoinArguments(int argc, const char* const* argv);
