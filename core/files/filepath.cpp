/*
 * Holds the file layer's process-wide state (the path map, the exclusion list and the three roots)
 * and translates framework paths into targets. TranslatePath takes "::" as a direct disk path,
 * then tries the map, then builds and caches disk targets under the user, common and desktop
 * roots, and finally retries "assets/" names without that prefix. Every key passes through
 * PathKey, so lookups ignore ASCII case.
 */
#include "core/files/filepath.h"

#include <cstdio>

#include "backend/posix/posixfiles.h"
#include "core/files/packfile.h"

namespace {

struct FileRoots {
  std::string user, common, desktop;
};

FileRoots& Roots() {
  static FileRoots roots;
  return roots;
}

bool StartsWith(const std::string& s, const char* prefix, size_t n) {
  return s.compare(0, n, prefix) == 0;
}

// True when a relative path has a ".." segment (either separator).
bool HasParentSegment(const std::string& rest) {
  // Splits on either separator, including an empty last segment: "a/../b" is true, while "a..b"
  // and "..." are false.
  size_t start = 0;
  while (start <= rest.size()) {
    size_t e = rest.find_first_of("/\\", start);
    if (e == std::string::npos) e = rest.size();
    if (rest.compare(start, e - start, "..") == 0 && e - start == 2) return true;
    start = e + 1;
  }
  return false;
}

}  // namespace

std::string TFileTarget::Describe() const {
  char buf[64];
  switch (kind) {
    case kDisk:
      return path;
    case kPack:
      // Pack targets print as "@pack:offset,size" and memory targets as "&pointer,size".
      std::snprintf(buf, sizeof buf, "@%d:%u,%u", pack, offset, size);
      return buf;
    case kMemory:
      std::snprintf(buf, sizeof buf, "&%p,%zu", static_cast<const void*>(data), memorySize);
      return buf;
    default:
      return std::string();
  }
}

bool IsRootedPathKey(const std::string& key) {
  return StartsWith(key, "::", 2) || StartsWith(key, "user:", 5) || StartsWith(key, "common:", 7) ||
         StartsWith(key, "desktop:", 8);
}

bool HasParentPathSegment(const std::string& path) { return HasParentSegment(path); }

std::string PathKey(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    else if (c == '\\') c = '/';
  }
  return key;
}

TPathMap& GetPathMap() {
  static TPathMap map;
  return map;
}

std::set<std::string>& GetExclusionList() {
  static std::set<std::string> list;
  return list;
}

void SetFileRoots(const std::string& user, const std::string& common, const std::string& desktop) {
  Roots() = FileRoots{user, common, desktop};
}

const std::string& GetUserRoot() { return Roots().user; }
const std::string& GetCommonRoot() { return Roots().common; }
const std::string& GetDesktopRoot() { return Roots().desktop; }

TFileTarget TranslatePath(const std::string& path, bool mustExist) {
  const std::string key = PathKey(path);
  TPathMap& map = GetPathMap();
  if (StartsWith(key, "::", 2)) {
    // A "::" path keeps its original case, with only the separators converted. It is never cached,
    // and it has a target only when the Access check with 4 passes.
    std::string rest = path.substr(2);
    for (char& c : rest)
      if (c == '\\') c = '/';
    return posixfs::Access(rest, 4) ? TFileTarget::Disk(rest) : TFileTarget();
  }
  // Under a root only real files count: a pack or memory entry of such a name
  // (refused when made, but never trusted) must not shadow the player's files.
  auto it = map.find(key);
  // A cached entry counts unless it is a pack or memory entry under a root.
  if (it != map.end() && !it->second.empty() &&
      (it->second.kind == TFileTarget::kDisk || !IsRootedPathKey(key))) {
    // A player's file may be removed or locked behind the layer's back: its
    // cached place is checked again whenever it must exist.
    if (!mustExist || !IsRootedPathKey(key) || posixfs::Access(it->second.path, 4)) return it->second;
    map.erase(it);
    return TFileTarget();
  }

  // Excluded names have no target for reading, but writes still go through.
  if (mustExist && GetExclusionList().count(key)) return TFileTarget();

  const std::string* root = nullptr;
  size_t skip = 0;
  if (StartsWith(key, "user:", 5)) {
    root = &Roots().user;
    skip = 5;
  } else if (StartsWith(key, "common:", 7)) {
    root = &Roots().common;
    skip = 7;
  } else if (StartsWith(key, "desktop:", 8)) {
    root = &Roots().desktop;
    skip = 8;
  }
  if (root) {
    // The part after the root keeps its case: "user:Saves\A.dat" with user root "/h" gives
    // "/h/Saves/A.dat", cached under "user:saves/a.dat".
    std::string rest = path.substr(skip);
    if (root->empty() || HasParentSegment(rest)) return TFileTarget();
    for (char& c : rest)
      if (c == '\\') c = '/';
    TFileTarget t = TFileTarget::Disk(*root + "/" + rest);
    // Readable is enough: a read-only folder still holds the player's files.
    if (mustExist && !posixfs::Access(t.path, 4)) return TFileTarget();
    // Write targets are cached even before the file exists.
    map[key] = t;
    return t;
  }

  // "assets/" is removed and the rest translated again, however often the prefix repeats.
  if (StartsWith(key, "assets/", 7)) return TranslatePath(path.substr(7), mustExist);
  return TFileTarget();
}

void ResetFileSystemForTests() {
  GetPathMap().clear();
  GetExclusionList().clear();
  Roots() = FileRoots();
  ResetPackListForTests();
}
