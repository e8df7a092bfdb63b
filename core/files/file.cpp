/*
 * Opens framework paths as TFile handles. TranslatePath picks the target kind, and Open creates
 * the matching TFileData (pack map, memory file or disk file) and hands the target to it. A disk
 * file under the user or common root is refused when its resolved path lies outside that root, and
 * writes create missing parent folders first. The C-style free functions wrap a TFile pointer and
 * give neutral results (0, -1, end of file) for null. FileDelete removes only disk files named
 * under "user:" or "common:", and FileReadAll reads a whole file up to a size limit.
 */
#include "core/files/file.h"

#include "backend/posix/posixfiles.h"
#include "core/files/filepath.h"
#include "core/files/packfile.h"

namespace {

// The user or common folder that holds the target; empty for any other place.
std::string RootHolding(const std::string& target) {
  // A root holds the target only when a '/' follows it: root "/h/a" holds "/h/a/x" but not
  // "/h/ab/x". Empty roots are skipped.
  for (const std::string* r : {&GetUserRoot(), &GetCommonRoot()}) {
    if (!r->empty() && target.size() > r->size() && target.compare(0, r->size(), *r) == 0 &&
        target[r->size()] == '/')
      return *r;
  }
  return std::string();
}

// A player's file that is a link to somewhere outside the player's folder
// (planted, or left by another program) is not followed: reading it would
// take in, and a damaged-file copy would spread, a file the game never wrote.
bool LeadsOutOfItsRoot(const std::string& target) {
  const std::string root = RootHolding(target);
  if (root.empty()) return false;
  const std::string real = posixfs::RealPath(target);
  // A target whose real path cannot be found is not treated as leading out; only a resolved path
  // is compared with the resolved root.
  if (real.empty()) return false;
  const std::string realRoot = posixfs::RealPath(root);
  // A root that cannot be resolved counts as leading out, so the file is refused.
  return realRoot.empty() || real.size() <= realRoot.size() || real.compare(0, realRoot.size(), realRoot) != 0 ||
         real[realRoot.size()] != '/';
}

}  // namespace

void MakeParentFolders(const std::string& target) {
  const std::string root = RootHolding(target);
  if (root.empty()) return;
  // Each segment before a '/' is a folder, created when the Access check with 6 fails; the final
  // segment, the file name, is never created. For "root/a/b/f.dat" this makes root/a, then
  // root/a/b.
  std::string rest = target.substr(root.size() + 1);
  size_t pos = 0, slash;
  std::string folder = root;
  while ((slash = rest.find('/', pos)) != std::string::npos) {
    folder += "/" + rest.substr(pos, slash - pos);
    if (!posixfs::Access(folder, 6)) posixfs::MakeFolder(folder);
    pos = slash + 1;
  }
}

bool TFile::Open(const std::string& path, int32_t mode) {
  // Dropping the old data first means a failed Open leaves the handle closed.
  data_.reset();
  TFileTarget target = TranslatePath(path, IsReadMode(mode));
  switch (target.kind) {
    case TFileTarget::kNone:
      return false;
    case TFileTarget::kPack:
      data_ = std::make_unique<TFlatFileMap>();
      break;
    case TFileTarget::kMemory:
      data_ = std::make_unique<TMemoryFile>();
      break;
    case TFileTarget::kDisk:
      if (LeadsOutOfItsRoot(target.path)) return false;
      // Only disk targets reach MakeParentFolders, which does nothing outside the user and common
      // roots.
      if (!IsReadMode(mode)) MakeParentFolders(target.path);
      data_ = std::make_unique<TDiskFileData>();
      break;
  }
  // The data object opens itself from the target; when that fails, IsOpen stays false.
  if (!data_->Open(target, mode)) {
    data_.reset();
    return false;
  }
  return true;
}

TFile* FileOpen(const std::string& path, int32_t mode) {
  auto* f = new TFile;
  if (!f->Open(path, mode)) {
    delete f;
    return nullptr;
  }
  return f;
}

void FileClose(TFile* file) { delete file; }
int32_t FileRead(TFile* file, void* buffer, int32_t count) {
  return file ? file->Read(buffer, count) : 0;
}
int32_t FileWrite(TFile* file, const void* buffer, int32_t count) {
  return file ? file->Write(buffer, count) : 0;
}
void FileSeek(TFile* file, int32_t offset, int32_t origin) {
  if (file) file->Seek(offset, origin);
}
int32_t FileTell(TFile* file) { return file ? file->Tell() : -1; }
bool FileEof(TFile* file) { return file ? file->IsEof() : true; }

int FileGetc(TFile* file) {
  // Gives a byte from 0 to 255, or -1 for a null file, at end of file, or when the read fails.
  if (FileEof(file)) return -1;
  unsigned char c;
  return file->Read(&c, 1) == 1 ? c : -1;
}

void FileUnget(TFile* file) {
  if (file) file->Unget();
}

// Stores up to size - 1 bytes and stops after a '\n' or '\r', which is kept. The buffer is always
// terminated. Gives a pointer to the terminating zero, or null once the file is at its end.
char* FileGets(TFile* file, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return nullptr;
  int32_t n = 0;
  while (n < size - 1) {
    int c = FileGetc(file);
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n' || c == '\r') break;
  }
  buffer[n] = '\0';
  return FileEof(file) ? nullptr : buffer + n;
}

int FileNotOpen(TFile* file) { return file && file->IsOpen() ? 0 : 1; }

// A path exists when it translates, for reading, to a non-empty target.
bool FileExists(const std::string& path) { return !TranslatePath(path, true).empty(); }

bool FileDelete(const std::string& path) {
  TFileTarget target = TranslatePath(path, true);
  const std::string key = PathKey(path);
  switch (target.kind) {
    case TFileTarget::kNone:
    // Pack entries and names without a target cannot be deleted; a memory entry only leaves the
    // map.
    case TFileTarget::kPack:
      return false;
    case TFileTarget::kMemory:
      GetPathMap().erase(key);
      return true;
    case TFileTarget::kDisk:
      break;
  }
  // Disk deletion needs a "user:" or "common:" name, and any ".." anywhere in the raw path refuses
  // it.
  if (key.compare(0, 5, "user:") != 0 && key.compare(0, 7, "common:") != 0) return false;
  if (path.find("..") != std::string::npos) return false;
  if (!posixfs::DeleteFile(target.path)) return false;
  GetPathMap().erase(key);
  return true;
}

bool FileReadAll(const std::string& path, std::string& out, int32_t mode, uint32_t limit) {
  out.clear();
  TFile f;
  if (!f.Open(path, mode)) return false;
  int32_t len = f.GetLength();
  // A negative length, or one above the limit (256 << 20 bytes by default), fails before any read.
  if (len < 0 || static_cast<uint32_t>(len) > limit) return false;
  out.resize(static_cast<size_t>(len));
  int32_t got = len > 0 ? f.Read(out.data(), len) : 0;
  // The result shrinks to the bytes actually read, so a short read still returns true.
  out.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return true;
}

std::string GetFullPath(const std::string& path) { return posixfs::FullPath(path); }
