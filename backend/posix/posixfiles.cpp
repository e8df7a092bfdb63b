/*
 * Filesystem helpers over POSIX calls and std::filesystem: access tests, folder making, opening
 * that takes only regular files, read-only mapping, and finding the user, shared, desktop and
 * program folders. Failures come back as false or an empty string, not as exceptions.
 */
#include "backend/posix/posixfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace posixfs {

// Bit 4 asks for read and bit 2 for write, so mode 6 tests both; with neither bit set, only
// existence is tested.
bool Access(const std::string& path, int mode) {
  int m = 0;
  if (mode & 4) m |= R_OK;
  if (mode & 2) m |= W_OK;
  if (m == 0) m = F_OK;
  return !path.empty() && ::access(path.c_str(), m) == 0;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat, so a dangling symbolic link still counts as existing.
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::string RealPath(const std::string& path) {
  if (path.empty()) return std::string();
  // Given a null buffer, realpath allocates the result, and it must be released with free.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string out(real);
  std::free(real);
  return out;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(const std::string& path) {
  if (path.empty()) return false;
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  // A folder already at the path counts as success; a plain file there does not.
  return errno == EEXIST && IsFolder(path);
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

int ProcessId() { return static_cast<int>(::getpid()); }

bool SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string FullPath(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  // Made absolute against the current folder and tidied of "." and ".." by text alone; no links
  // are resolved and the path need not exist.
  return ec ? std::string() : p.lexically_normal().string();
}

std::vector<FolderEntry> ListFolder(const std::string& path) {
  std::vector<FolderEntry> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(path, ec), end;
  // A folder that cannot be opened, or an error part-way through, ends the listing with what was
  // read so far.
  for (; !ec && it != end; it.increment(ec)) {
    FolderEntry e;
    e.name = it->path().filename().string();
    std::error_code sec;
    // A symbolic link to a folder is reported as not a folder.
    e.isFolder = it->is_directory(sec) && !it->is_symlink(sec);
    out.push_back(std::move(e));
  }
  // Sorted by the byte order of names, so the result does not depend on the order the filesystem
  // gives.
  std::sort(out.begin(), out.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return out;
}

std::FILE* OpenRegularFile(const std::string& path, const char* mode, std::string* why) {
  if (why) why->clear();
  const std::string m = mode ? mode : "";
  int flags = 0;
  // Only these four binary modes are taken; any other mode, null included, fails with why left
  // empty.
  if (m == "rb") flags = O_RDONLY;
  else if (m == "r+b") flags = O_RDWR;
  else if (m == "wb") flags = O_WRONLY | O_CREAT | O_TRUNC;
  else if (m == "ab") flags = O_WRONLY | O_CREAT | O_APPEND;
  else return nullptr;
  if (path.empty()) return nullptr;
  // Without O_NONBLOCK the open itself waits for the other end of a pipe.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A pipe without a reader refuses a writer with ENXIO.
    if (errno == ENXIO && why) *why = "not a regular file";
    return nullptr;
  }
  struct stat st;
  // Tested on the open descriptor rather than the path, so the object checked is the one opened;
  // anything but a regular file is closed again.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (why) *why = "not a regular file";
    return nullptr;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  // Blocking mode is restored for the stream's reads and writes now that the open can no longer
  // wait.
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) ::close(fd);
  return f;
}

bool MapFile(const std::string& path, Mapping& out) {
  out = Mapping();
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Empty files are refused, since mmap cannot map zero bytes.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return false;
  }
  // The mapping stays valid after the descriptor is closed below.
  void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return false;
  out.data = static_cast<const unsigned char*>(p);
  out.size = static_cast<size_t>(st.st_size);
  return true;
}

void Unmap(Mapping& m) {
  if (m.data) ::munmap(const_cast<unsigned char*>(m.data), m.size);
  m = Mapping();
}

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string StripSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Creates every level of an absolute or relative folder path.
bool MakeFolders(const std::string& path) {
  std::error_code ec;
  // Errors are ignored; success is judged by whether a folder stands at the path afterwards, so
  // one that already exists passes.
  std::filesystem::create_directories(path, ec);
  return IsFolder(path);
}

// A folder name taken from a setting must not climb out of its parent.
std::string SafeName(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  std::string out;
  size_t start = 0;
  // The <= takes the part after the last slash. Example: "..\a/./b//.." becomes "../a/./b//..",
  // whose kept parts give "a/b"; a leading slash is dropped too, so "/x" gives "x".
  while (start <= s.size()) {
    size_t e = s.find('/', start);
    if (e == std::string::npos) e = s.size();
    std::string part = s.substr(start, e - start);
    if (!part.empty() && part != "." && part != "..") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = e + 1;
  }
  return out;
}

}  // namespace

std::string UserDataFolder(const std::string& publisher, const std::string& product,
                           const std::string& overrideFolder) {
  // An explicit override wins, then QX_USER_FOLDER; either is used as given, without SafeName.
  std::string folder = overrideFolder.empty() ? Env("QX_USER_FOLDER") : overrideFolder;
  if (folder.empty()) {
    std::string base = Env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored in favour of HOME/.local/share.
    if (base.empty() || base[0] != '/') {
      std::string home = Env("HOME");
      if (home.empty()) return std::string();
      base = home + "/.local/share";
    }
    std::string pub = SafeName(publisher), prod = SafeName(product);
    // Without a product name no folder is made; an empty publisher only drops its level, so
    // publisher "" and product "Game" give base/Game.
    if (prod.empty()) return std::string();
    folder = StripSlash(base);
    if (!pub.empty()) folder += "/" + pub;
    folder += "/" + prod;
  }
  folder = StripSlash(folder);
  return MakeFolders(folder) ? folder : std::string();
}

std::string CommonDataFolder(const std::string& userFolder, const std::string& overrideFolder) {
  std::string folder = overrideFolder.empty() ? Env("QX_COMMON_FOLDER") : overrideFolder;
  if (folder.empty()) {
    if (userFolder.empty()) return std::string();
    // By default the shared folder sits inside the user folder, e.g. base/P/G/common.
    folder = StripSlash(userFolder) + "/common";
  }
  folder = StripSlash(folder);
  return MakeFolders(folder) ? folder : std::string();
}

std::string DesktopFolder(const std::string& overrideFolder) {
  std::string folder = overrideFolder.empty() ? Env("QX_DESKTOP_FOLDER") : overrideFolder;
  // An override must already be a folder; it is not created.
  if (!folder.empty()) return IsFolder(folder) ? StripSlash(folder) : std::string();
  std::string home = Env("HOME");
  if (home.empty()) return std::string();
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string v = line.substr(key.size());
    // Example: "$HOME/Desk" with HOME set to /home/u gives /home/u/Desk. Only a leading $HOME is
    // expanded, and a value that is not then an absolute existing folder is skipped for later
    // lines.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
    if (!v.empty() && v[0] == '/' && IsFolder(v)) return StripSlash(v);
  }
  std::string d = home + "/Desktop";
  return IsFolder(d) ? d : std::string();
}

std::string ProgramFolder() {
  std::error_code ec;
  // On Linux, /proc/self/exe links to the running executable; the folder holding it is returned.
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  return p.parent_path().string();
}

}  // namespace posixfs
