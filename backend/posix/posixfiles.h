#pragma once
// File-system stand-ins for the file layer: access checks, folders, sorted
// listings, read-only mappings and the data folders. Plain std types only.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace posixfs {

// access(2) with mode bits 4 = read, 2 = write (0 = exists).
bool Access(const std::string& path, int mode);
// Anything at the path, a dangling symbolic link too (the link is not followed).
bool Exists(const std::string& path);
// The path with every symbolic link resolved; empty when it does not exist.
std::string RealPath(const std::string& path);
bool IsFolder(const std::string& path);
// Creates one folder level; true when it exists afterwards.
bool MakeFolder(const std::string& path);
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Flushes a file's data to the disk (for write-then-rename saves).
bool SyncFile(const std::string& path);
// This process's id (for names no other process uses).
int ProcessId();
// Absolute form of a path (lexical; the file need not exist). Empty on failure.
std::string FullPath(const std::string& path);

struct FolderEntry {
  std::string name;
  bool isFolder = false;
};
// The entries of a folder without "." and "..", sorted by name (bytewise) so
// that every walk is deterministic. Symbolic links to folders are listed as
// files (never followed), which avoids loops. Empty when the folder is missing.
std::vector<FolderEntry> ListFolder(const std::string& path);

// Opens a regular file as a stdio stream; mode is "rb", "r+b", "wb" or "ab"
// (created with 0666 less the umask for writing). Anything else at the path
// (a named pipe, a device, a folder) is refused at once instead of blocking
// the caller: null, with why set to "not a regular file". Null with why
// empty when the path cannot be opened at all.
std::FILE* OpenRegularFile(const std::string& path, const char* mode, std::string* why = nullptr);

// A read-only mapping of a whole file; never shared between processes.
struct Mapping {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};
// False for a missing, unreadable or empty file.
bool MapFile(const std::string& path, Mapping& out);
void Unmap(Mapping& m);

// The data folders. Overrides, in order: the explicit override argument (a
// setting), then the environment variable QX_USER_FOLDER / QX_COMMON_FOLDER /
// QX_DESKTOP_FOLDER, then $XDG_DATA_HOME (default ~/.local/share).
// Returns the folder without a closing "/", created when missing; empty on failure.
std::string UserDataFolder(const std::string& publisher, const std::string& product,
                           const std::string& overrideFolder);
// No writable all-users folder exists here: the override, QX_COMMON_FOLDER, or
// a "common" folder under the user folder.
std::string CommonDataFolder(const std::string& userFolder, const std::string& overrideFolder);
// XDG_DESKTOP_DIR from ~/.config/user-dirs.dirs, ~/Desktop, or empty.
std::string DesktopFolder(const std::string& overrideFolder);
// The folder holding the running program (from /proc/self/exe).
std::string ProgramFolder();

}  // namespace posixfs
