#pragma once
// The start-up index of asset, user and common files, the exclusion list,
// listing of indexed names by folder, and the data folders.

#include <string>

#include "core/files/filepath.h"

struct TFileIndexOptions {
  bool firstPeek = false;   // read "firstpeek.txt" in place of "final.txt"
  bool activeX = false;     // embedded in a host window: index the assets only
  std::string assetsFolder = "assets";
  std::string listFolder;   // where the exclusion list file lies; empty: the current folder
  // A built-in file registered as a memory file unless a file of its name exists.
  std::string builtinName;
  const void* builtinData = nullptr;
  std::size_t builtinSize = 0;
};

// Builds the index once, after SetFileRoots.
void BuildFileIndex(const TFileIndexOptions& options = TFileIndexOptions());
// Walks one real folder recursively; keys are `prefix` + relative path, lower case.
void RegisterFolderFiles(const std::string& folder, const std::string& prefix);
// Adds the whitespace-separated names of a list to the exclusion list; "-*"
// empties it. True when "-*" occurred.
bool ParseExclusionList(const std::string& text);
bool IsPathAllowed(const std::string& path);
// The next indexed key directly in (or, recursively, below) a folder, after
// `current`; start with an empty `current`. False when there is none.
bool FindNextMappedFile(const std::string& folder, std::string& current, bool recursive);

// The per-user or all-users data folder of the program: the folder override,
// else the setting "userdatafolder" / "commondatafolder", else the environment
// overrides, else the XDG data folder with
// the publisher ("Kestrune" when empty) and `product`. Created when missing;
// no closing "/"; empty on failure.
std::string GetUserDataFolder(bool common, const std::string& product,
                              const std::string& publisher, const std::string& overrideFolder = {});
// The desktop folder, or empty when there is none.
std::string GetDesktopFolder(const std::string& overrideFolder = {});
// The folder holding the running program.
std::string GetProgramFolder();
