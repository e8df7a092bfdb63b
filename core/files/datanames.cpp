#include "core/files/datanames.h"

#include <atomic>

#include "core/files/filepath.h"
#include "core/files/log.h"

namespace {

std::atomic<bool> g_checked{false};

}  // namespace

void SetDataNamesStayInDataFolder(bool on) { g_checked = on; }
bool DataNamesStayInDataFolder() { return g_checked; }

bool IsDataFolderName(const std::string& name, const char* what) {
  if (!g_checked) return true;
  // The file layer takes "assets/" off before it looks at a root, as often as it comes.
  std::string key = PathKey(name);
  while (key.compare(0, 7, "assets/") == 0) key.erase(0, 7);
  if (!IsRootedPathKey(key) && !HasParentPathSegment(key)) return true;
  LogPrintf("ERROR: %s: %s is outside the data folder; refused", what, name.c_str());
  return false;
}
