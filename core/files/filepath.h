#pragma once
// Framework paths: case-insensitive, "\" or "/" separated, with the roots
// "user:", "common:", "desktop:", "assets/" and "::". The path map translates
// them into disk files, pack entries or memory blocks.

#include <map>
#include <set>
#include <string>

#include "core/files/filetarget.h"

using TPathMap = std::map<std::string, TFileTarget>;

// Lower case (ASCII letters only) with every "\" turned into "/": the form of
// every path-map key.
std::string PathKey(const std::string& path);

// True for keys under a root ("user:", "common:", "desktop:", "::"), which
// name real folders and so must never be taken by a pack or memory entry.
bool IsRootedPathKey(const std::string& key);
// True when a path has a ".." segment (either separator).
bool HasParentPathSegment(const std::string& path);

// The process-wide path map, exclusion list and roots.
TPathMap& GetPathMap();
std::set<std::string>& GetExclusionList();

// The user, common and desktop folders, without a closing "/".
void SetFileRoots(const std::string& user, const std::string& common, const std::string& desktop);
const std::string& GetUserRoot();
const std::string& GetCommonRoot();
const std::string& GetDesktopRoot();

// The target of a path, or an empty target. `mustExist` is set for reading,
// existence checks and deletion, clear for writing. "user:", "common:" and
// "desktop:" paths with a ".." segment have no target.
TFileTarget TranslatePath(const std::string& path, bool mustExist);

// Empties the path map, the exclusion list, the roots and the pack list.
// For tests only.
void ResetFileSystemForTests();
