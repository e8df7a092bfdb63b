/*
 * Builds the process-wide path map at start-up, in this order: an optional built-in memory file,
 * the exclusion list from "firstpeek.txt" or "final.txt", the pack files of the assets folder,
 * then the loose asset files, and unless activeX is set, the user and common roots under the key
 * prefixes "user:" and "common:". A later registration overwrites an earlier key, so loose files
 * replace pack entries. FindNextMappedFile lists keys by folder by walking the sorted map, and
 * GetUserDataFolder resolves the data folders through overrides and settings.
 */
#include "core/files/fileindex.h"

#include <cstdio>

#include "backend/posix/posixfiles.h"
#include "core/files/file.h"
#include "core/files/filesettings.h"
#include "core/files/folderiterator.h"
#include "core/files/log.h"
#include "core/files/packfile.h"

namespace {

constexpr long kMaxListSize = 100000;

// The list is read only when the seek to the end works and the size is 1 to 99,999 bytes;
// otherwise the text is empty and no list applies.
std::string ReadListFile(const std::string& path) {
  std::FILE* f = posixfs::OpenRegularFile(path, "rb");
  if (!f) return std::string();
  std::string text;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long len = std::ftell(f);
    if (len > 0 && len < kMaxListSize) {
      text.resize(static_cast<size_t>(len));
      std::fseek(f, 0, SEEK_SET);
      text.resize(std::fread(text.data(), 1, text.size(), f));
    }
  }
  std::fclose(f);
  return text;
}

void WalkFolder(const std::string& folder, const std::string& prefix, const std::string& relative) {
  TFolderIterator it(folder);
  std::string name;
  bool isFolder = false;
  TPathMap& map = GetPathMap();
  while (it.Next(name, &isFolder)) {
    // A key matching the exclusion list skips the entry entirely; for a folder, that includes
    // everything below it.
    std::string key = prefix + relative + PathKey(name);
    if (GetExclusionList().count(key)) continue;
    std::string real = folder + "/" + name;
    if (isFolder) {
      // ".svn" folders, in any case, are never walked.
      if (PathKey(name) == ".svn") continue;
      WalkFolder(real, prefix, relative + PathKey(name) + "/");
    } else {
      auto found = map.find(key);
      // Two disk files whose names differ only in case share one key: the one walked later wins,
      // and a line is logged.
      if (found != map.end() && found->second.kind == TFileTarget::kDisk &&
          found->second.path != real)
        LogPrintf("Files %s and %s differ only in case; using the latter",
                  found->second.path.c_str(), real.c_str());
      map[key] = TFileTarget::Disk(real);
    }
  }
}

}  // namespace

void RegisterFolderFiles(const std::string& folder, const std::string& prefix) {
  WalkFolder(folder, PathKey(prefix), std::string());
}

bool ParseExclusionList(const std::string& text) {
  bool reset = false;
  size_t i = 0;
  auto& list = GetExclusionList();
  while (i < text.size()) {
    // Tokens are split on space, tab, CR and LF, and empty spans are skipped. "-*" clears
    // everything listed so far, including earlier lists: "a.png -* b.png" leaves only "b.png".
    size_t e = text.find_first_of(" \t\r\n", i);
    if (e == std::string::npos) e = text.size();
    if (e > i) {
      std::string token = PathKey(text.substr(i, e - i));
      if (token == "-*") {
        list.clear();
        reset = true;
      } else {
        list.insert(token);
      }
    }
    i = e + 1;
  }
  return reset;
}

bool IsPathAllowed(const std::string& path) { return !GetExclusionList().count(PathKey(path)); }

void BuildFileIndex(const TFileIndexOptions& options) {
  // The built-in file is registered only when no file of that name already translates for reading.
  if (!options.builtinName.empty() && options.builtinData && !FileExists(options.builtinName))
    RegisterMemoryFile(options.builtinName, options.builtinData, options.builtinSize);

  std::string listFile = options.firstPeek ? "firstpeek.txt" : "final.txt";
  if (!options.listFolder.empty()) listFile = options.listFolder + "/" + listFile;
  std::string list = ReadListFile(listFile);
  if (!list.empty()) ParseExclusionList(list);

  // Packs are read only at the top of the assets folder, before its loose
  // files, so a loose file replaces a pack entry of the same name.
  OpenAllPackFiles(options.assetsFolder, GetPathMap());
  RegisterFolderFiles(options.assetsFolder, std::string());
  if (options.activeX) return;
  if (!GetUserRoot().empty()) RegisterFolderFiles(GetUserRoot(), "user:");
  if (!GetCommonRoot().empty()) RegisterFolderFiles(GetCommonRoot(), "common:");
}

bool FindNextMappedFile(const std::string& folder, std::string& current, bool recursive) {
  const std::string f = PathKey(folder);
  const TPathMap& map = GetPathMap();
  // Starts at the folder key on the first call; after that, current itself is stepped past, so
  // each call gives the next key.
  auto it = map.lower_bound(current.empty() ? f : current);
  if (it != map.end() && !current.empty() && it->first == current) ++it;
  for (; it != map.end(); ++it) {
    const std::string& key = it->first;
    // Because the map is sorted, the first key that lacks the folder prefix ends the listing.
    if (key.compare(0, f.size(), f) != 0) return false;
    // An empty key could never be stepped past: listing would not end.
    if (it->second.empty() || key.empty()) continue;
    // Without recursion, keys with a '/' after the folder prefix are skipped: for folder "gfx",
    // "gfx/a.png" is listed and "gfx/sub/a.png" is not.
    if (!recursive && key.size() > f.size() + 1 && key.find('/', f.size() + 1) != std::string::npos)
      continue;
    current = key;
    return true;
  }
  return false;
}

std::string GetUserDataFolder(bool common, const std::string& product,
                              const std::string& publisher, const std::string& overrideFolder) {
  std::string pub = publisher.empty() ? std::string("Kestrune") : publisher;
  // A default publisher applies when none is given. For the common folder, the override is not
  // used for the user folder, which then comes from the "userdatafolder" setting; the override, or
  // else "commondatafolder", then picks the common folder.
  std::string userOverride = common ? std::string() : overrideFolder;
  if (userOverride.empty()) userOverride = GetFileSetting("userdatafolder");
  std::string user = posixfs::UserDataFolder(pub, product, userOverride);
  if (!common) return user;
  std::string commonOverride = overrideFolder.empty() ? GetFileSetting("commondatafolder") : overrideFolder;
  return posixfs::CommonDataFolder(user, commonOverride);
}

std::string GetDesktopFolder(const std::string& overrideFolder) {
  return posixfs::DesktopFolder(overrideFolder);
}

std::string GetProgramFolder() { return posixfs::ProgramFolder(); }
