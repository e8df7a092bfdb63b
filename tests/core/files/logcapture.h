#pragma once
// Sends the log to a fresh temporary folder while it lives; Text() reads back
// the lines written since.

#include <string>

#include "core/files/log.h"
#include "tests/core/files/tempfolder.h"

class LogCapture {
 public:
  LogCapture() { SetLogFolder(folder_.path().c_str()); }
  ~LogCapture() { SetLogFolder(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Text() const { return TempFolder::ReadFile(GetLogPath()); }
  bool Contains(const std::string& s) const { return Text().find(s) != std::string::npos; }
  // Whether a whole line of the log is this message (after its time stamp).
  bool HasLine(const std::string& message) const { return Text().find(": " + message + "\n") != std::string::npos; }
  // How many times s occurs in the log.
  int Count(const std::string& s) const {
    const std::string text = Text();
    int n = 0;
    for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 1)) ++n;
    return n;
  }

 private:
  TempFolder folder_;
};
