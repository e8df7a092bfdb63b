#include "core/files/datanames.h"

#include <atomic>

#include "core/files/filepath.h"
#include "core/files/log.h"

namespace {

std::atomic<bool> g_checked{false};
thread_local int t_ownFiles = 0;
// A reader that tries a name with several endings asks again at once: one line.
thread_local std::string t_lastRefused;

bool IsOutside(const std::string& name) {
  // The file layer takes "assets/" off before it looks at a root, as often as it comes.
  std::string key = PathKey(name);
  while (key.compare(0, 7, "assets/") == 0) key.erase(0, 7);
  return IsRootedPathKey(key) || HasParentPathSegment(key);
}

}  // namespace

void SetDataNamesStayInDataFolder(bool on) { g_checked = on; }
bool DataNamesStayInDataFolder() { return g_checked; }

bool IsDataFolderName(const std::string& name, const char* what) {
  if (!g_checked || !IsOutside(name)) return true;
  LogPrintf("ERROR: %s: %s is outside the data folder; refused", what, name.c_str());
  return false;
}

bool MayReadByName(const std::string& name) {
  if (!g_checked || t_ownFiles > 0) return true;
  if (!IsOutside(name)) {
    if (!t_lastRefused.empty()) t_lastRefused.clear();
    return true;
  }
  if (name != t_lastRefused) {
    LogPrintf("ERROR: %s is outside the data folder; refused", name.c_str());
    t_lastRefused = name;
  }
  return false;
}

TOwnFiles::TOwnFiles() { ++t_ownFiles; }
TOwnFiles::~TOwnFiles() { --t_ownFiles; }
