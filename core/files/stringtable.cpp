/*
 * Builds a map from labels to texts out of spreadsheet XML rows, plain or "ZXML"-compressed, and
 * expands a label's text on request. Loading scans for "<Row" and takes each row's first "<Data"
 * cell as the label and its second as the text. Expand walks the text and replaces each "%name%"
 * through Resolve with an argument or another label's text. When anything cannot be resolved it
 * falls back to "#####".
 */
#include "core/files/stringtable.h"

#include <cstdio>
#include <cstring>

#include "core/files/datanames.h"
#include "core/files/file.h"
#include "core/files/fileindex.h"
#include "core/files/filesettings.h"
#include "core/files/log.h"
#include "core/files/xmlnode.h"

namespace {

// Returned for any label that is absent or whose escapes cannot all be resolved.
const char kMissing[] = "#####";

// A cell's value: from the first ">" after "<Data" to the next "<".
bool CellValue(const std::string& s, size_t& pos, size_t end, std::string& value) {
  // The search stays inside [pos, end), the current row, so a row without a cell never takes one
  // from the next row.
  size_t data = s.find("<Data", pos);
  if (data == std::string::npos || data >= end) return false;
  size_t gt = s.find('>', data + 5);
  if (gt == std::string::npos || gt >= end) return false;
  size_t lt = s.find('<', gt + 1);
  // A value with no closing "<" in the row runs to the end of the row.
  if (lt == std::string::npos || lt > end) lt = end;
  value = s.substr(gt + 1, lt - gt - 1);
  XmlDecode(value);
  pos = lt;
  return true;
}

TSharedString Shared(const std::string& s) { return TSharedString(s.data(), static_cast<int>(s.size())); }
std::string Std(const TSharedString& s) { return std::string(s.CStr(), static_cast<size_t>(s.Length())); }

}  // namespace

bool TStringTable::LoadFile(const std::string& path) {
  labels_.clear();
  return AddFile(path);
}

bool TStringTable::AddFile(const std::string& path) {
  std::string bytes;
  // Tables come from the player's and the common folder too.
  const TOwnFiles own;
  if (!FileReadAll(path, bytes)) return false;
  return AddText(bytes);
}

bool TStringTable::AddText(const std::string& input) {
  std::string expanded;
  const std::string* text = &input;
  if (input.compare(0, 4, "ZXML") == 0) {
    std::string error;
    if (!ExpandXml(input.data(), input.size(), expanded, error)) {
      LogPrintf("Strings file not read: %s", error.c_str());
      return false;
    }
    text = &expanded;
  }
  const std::string& s = *text;
  size_t row = s.find("<Row");
  while (row != std::string::npos) {
    size_t next = s.find("<Row", row + 4);
    size_t end = next == std::string::npos ? s.size() : next;
    size_t pos = row + 4;
    std::string label, value;
    // Rows without a cell are skipped. A row with one cell maps its label to empty text, and a
    // repeated label keeps the text of its last row.
    if (CellValue(s, pos, end, label)) {
      if (!CellValue(s, pos, end, value)) value.clear();
      labels_[Shared(label)] = Shared(value);
    }
    row = next;
  }
  return true;
}

bool TStringTable::Resolve(const std::string& name, int argCount, const TSharedString* args,
                           std::string& out) const {
  if (name.find_first_not_of("0123456789") == std::string::npos) {
    // More than three digits is refused before atoi, so only 1 to 999 reach the range check; an
    // empty name becomes 0 and fails.
    if (name.size() > 3) return false;
    const int n = std::atoi(name.c_str());
    if (n < 1 || n > argCount) return false;
    const std::string arg = Std(args[n - 1]);
    // An argument that does not start with "%" is inserted as it stands, including an empty one.
    if (arg.empty() || arg[0] != '%') {
      out = arg;
      return true;
    }
    if (arg == "%%") {
      out.assign(1, '%');
      return true;
    }
    // "%LABEL%" inserts that label's raw text, e.g. the argument "%GOLD%" yields the text of GOLD
    // without expanding its own escapes.
    if (arg.size() >= 3 && arg.back() == '%') {
      auto it = labels_.find(Shared(arg.substr(1, arg.size() - 2)));
      if (it == labels_.end()) return false;
      out = Std(it->second);
      return true;
    }
    return false;
  }
  auto it = labels_.find(Shared(name));
  if (it == labels_.end()) return false;
  out = Std(it->second);
  return true;
}

TSharedString TStringTable::Expand(const TSharedString& label, int argCount, const TSharedString* args) const {
  auto found = labels_.find(label);
  bool ok = found != labels_.end();
  std::string result;
  if (ok) {
    const std::string tmpl = Std(found->second);
    size_t i = 0;
    std::string insert;
    while (ok && i < tmpl.size()) {
      if (tmpl[i] != '%') {
        result.push_back(tmpl[i++]);
        continue;
      }
      size_t close = tmpl.find('%', i + 1);
      if (close == std::string::npos) {
        LogPrintf("Non-matched percent (%%) escape found in string %s, '%s'", label.CStr(), tmpl.c_str());
        if (i + 1 == tmpl.size()) {
          result.push_back('%');
          break;
        }
        // The rest is taken as an escape name; copying then resumes after the "%".
        if (!Resolve(tmpl.substr(i + 1), argCount, args, insert)) {
          ok = false;
          break;
        }
        result += insert;
        ++i;
        continue;
      }
      const std::string name = tmpl.substr(i + 1, close - i - 1);
      // "%%" gives a single "%".
      if (name.empty()) {
        result.push_back('%');
      } else if (Resolve(name, argCount, args, insert)) {
        result += insert;
      } else {
        ok = false;
      }
      // Example: "Hi %1%!" with "Ann" as the first argument gives "Hi Ann!".
      i = close + 1;
    }
  }
  if (!ok) {
    LogPrintf(" ##### : Missing string for label '%s'", label.CStr());
    return TSharedString(kMissing);
  }
  // With the "stringtest" setting every non-space character becomes "x", which keeps each text's
  // length and word breaks.
  if (IsFileSettingOn("stringtest"))
    for (char& c : result)
      if (c != ' ') c = 'x';
  return Shared(result);
}

TSharedString TStringTable::GetString(const TSharedString& label, const TSharedString& a1,
                                      const TSharedString& a2, const TSharedString& a3,
                                      const TSharedString& a4, const TSharedString& a5) const {
  const TSharedString args[5] = {a1, a2, a3, a4, a5};
  // Unset arguments are empty strings, so "%4%" in a text given three arguments expands to nothing
  // instead of failing.
  return Expand(label, 5, args);
}

void TStringTable::GetFlashLabels(std::vector<TSharedString>& list) const {
  bool any = false;
  for (const auto& [label, text] : labels_) {
    // Appends to list without clearing it, in the map's order.
    if (std::strncmp(label.CStr(), "FLASH_", 6) == 0) {
      list.push_back(label);
      any = true;
    }
  }
  // The "flash" pattern is tried only when no "FLASH_" label exists.
  if (any) return;
  for (const auto& [label, text] : labels_) {
    int a = 0, b = 0;
    // sscanf checks input only up to the second number, so "flash1_2" and "flash01_02x" both
    // match.
    if (std::sscanf(label.CStr(), "flash%2d_%2d", &a, &b) == 2) list.push_back(label);
  }
}
