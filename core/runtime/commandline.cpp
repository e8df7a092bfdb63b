/*
 * Parses the framework's switches by searching the whole command line for each one in turn. Values
 * run to the next blank, except for a quoted "-wd=" folder and the "options=" list. JoinArguments
 * builds such a line from argv, quoting arguments that hold blanks.
 */
#include "core/runtime/commandline.h"

#include <cstdlib>

namespace {

// The text from pos up to the next blank or the end.
std::string Word(const std::string& s, size_t pos) {
  if (pos >= s.size()) return {};
  // Without another blank, the word runs to the end of the string.
  size_t end = s.find(' ', pos);
  return s.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseOptions(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string rest = text;
  while (!rest.empty()) {
    // A blank where a key would start ends the list, which drops the rest of the command line.
    if (rest[0] == ' ') break;
    size_t eq = rest.find('=');
    // Text without "=" ends the walk and is dropped.
    if (eq == std::string::npos) break;
    std::string key = rest.substr(0, eq);
    rest = rest.substr(eq + 1);
    size_t end = rest.find('&');
    // "&" is looked for before a blank: "a=1 b=2&c=3" gives a = "1 b=2" and c = "3".
    if (end == std::string::npos) end = rest.find(' ');
    if (end == std::string::npos) {
      out.emplace_back(key, rest);
      rest.clear();
    } else {
      out.emplace_back(key, rest.substr(0, end));
      rest = rest.substr(end + 1);
    }
  }
  return out;
}

TCommandLineSwitches ParseCommandLine(const std::string& cl) {
  TCommandLineSwitches s;
  size_t at;
  if ((at = cl.find("-wnd=")) != std::string::npos) {
    s.embedded = true;
    // The window handle is read as hex; text that is not hex gives 0.
    s.externalWindow = std::strtoull(Word(cl, at + 5).c_str(), nullptr, 16);
  }
  // Each switch is matched as a plain substring, so it is found even inside a longer word.
  s.multiple = cl.find("--multiple") != std::string::npos;
  if ((at = cl.find("--cheat")) != std::string::npos) {
    // The code starts one character after the switch ("--cheat=CODE" or
    // "--cheat CODE"); at the end of the line it is empty.
    s.cheat = true;
    s.cheatCode = Word(cl, at + 8);
  }
  s.msn = cl.find("-msn") != std::string::npos;
  s.zylom = cl.find("-zylom") != std::string::npos;
  s.aol = cl.find("-aol") != std::string::npos;
  s.axTest = cl.find("--axtest") != std::string::npos;
  if ((at = cl.find("-wd=")) != std::string::npos) {
    s.hasWorkingFolder = true;
    size_t pos = at + 4;
    // A quoted folder may hold blanks; without a closing quote it runs to the end of the line.
    if (pos < cl.size() && cl[pos] == '"') {
      size_t end = cl.find('"', pos + 1);
      s.workingFolder = cl.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
    } else {
      s.workingFolder = Word(cl, pos);
    }
  }
  if ((at = cl.find("options=")) != std::string::npos) {
    s.hasOptions = true;
    // Everything after "options=" goes to ParseOptions, which decides where the list ends.
    s.options = ParseOptions(cl.substr(at + 8));
  }
  // Only the presence of "-pq=" counts; its value is not read.
  s.pqHosted = cl.find("-pq=") != std::string::npos;
  if ((at = cl.find("-url=")) != std::string::npos) {
    s.hasDownloadUrl = true;
    s.downloadUrl = Word(cl, at + 5);
  }
  s.stringTest = cl.find("--stringtest") != std::string::npos;
  if ((at = cl.find("-host=")) != std::string::npos) {
    s.hasHost = true;
    s.hostProgram = Word(cl, at + 6);
  }
  return s;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    // Null entries in argv are skipped.
    if (!argv[i]) continue;
    std::string arg = argv[i];
    if (!line.empty()) line += ' ';
    size_t blank = arg.find(' ');
    // Arguments without blanks, or already holding quotes, pass unchanged.
    if (blank == std::string::npos || arg.find('"') != std::string::npos) {
      line += arg;
    } else {
      // "-wd=/a b" becomes -wd="/a b": the quote follows the switch's "=".
      size_t eq = arg.find('=');
      // Only an "=" before the first blank in a "-" switch gets this form; other arguments are
      // quoted whole, so "my file" becomes "my file" in quotes.
      if (arg[0] == '-' && eq != std::string::npos && eq < blank)
        line += arg.substr(0, eq + 1) + '"' + arg.substr(eq + 1) + '"';
      else
        line += '"' + arg + '"';
    }
  }
  return line;
}
