/*
 * Maps pack files read-only and reads their directories into the path map as pack targets. Each
 * mapping is kept in a process-wide list, and a pack's number is its index there. TFlatFileMap and
 * TMemoryFile serve reads from a pack entry's range or a registered block, and they share one
 * clamping seek and the text-mode CR dropping. A reopened path keeps its number, so
 * TFlatFileMap::Open checks each range against the current mapping.
 */
#include "core/files/packfile.h"

#include <cstring>

#include "backend/posix/posixfiles.h"
#include "core/base/byteorder.h"
#include "core/files/file.h"
#include "core/files/filepath.h"
#include "core/files/folderiterator.h"
#include "core/files/log.h"

namespace {

// Copies bytes, dropping CRs in text mode; returns the bytes delivered.
int32_t CopyOut(unsigned char* out, const unsigned char* in, int32_t n, bool text) {
  if (!text) {
    if (n > 0) std::memcpy(out, in, static_cast<size_t>(n));
    return n;
  }
  // In text mode each CR is dropped, so the 4 bytes "a\r\nb" come out as the 3 bytes "a\nb".
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i)
    if (in[i] != '\r') out[k++] = in[i];
  return k;
}

// The new position for a seek; before the start clamps to 0, past the end to
// the size. Returns false when clamped past the end.
bool SeekPosition(int32_t& position, int32_t size, int32_t offset, int32_t origin) {
  // This is done in 64 bits so that the sum cannot overflow, and any other origin counts from the
  // start. For example, size 10, kSeekEnd and offset 5 give 15, so the position becomes 10 and the
  // result is false.
  int64_t p = origin == kSeekCurrent ? int64_t(position) + offset
              : origin == kSeekEnd   ? int64_t(size) + offset
                                     : int64_t(offset);
  if (p < 0) p = 0;
  if (p > size) {
    position = size;
    return false;
  }
  position = static_cast<int32_t>(p);
  return true;
}

// Names that would hang a listing (empty), reach outside the assets (".."), or
// shadow the player's real files (a root prefix) are refused.
bool IsPackNameAllowed(const std::string& pack, const std::string& name) {
  const char* why = nullptr;
  if (name.empty()) why = "an empty name";
  else if (IsRootedPathKey(PathKey(name))) why = "a root prefix";
  else if (HasParentPathSegment(name)) why = "a \"..\" segment";
  if (!why) return true;
  LogPrintf("Pack %s: entry \"%s\" refused: %s", pack.c_str(), name.c_str(), why);
  return false;
}

}  // namespace

bool TFileMapData::Open(const std::string& path) {
  Close();
  std::string p = path.compare(0, 2, "::") == 0 ? path.substr(2) : path;
  p = posixfs::FullPath(p);
  posixfs::Mapping m;
  if (p.empty() || !posixfs::MapFile(p, m)) return false;
  base_ = m.data;
  size_ = m.size;
  return true;
}

void TFileMapData::Close() {
  if (base_) {
    posixfs::Mapping m;
    m.data = base_;
    m.size = size_;
    posixfs::Unmap(m);
  }
  base_ = nullptr;
  size_ = 0;
}

bool TFileMapHandler::Open(const std::string& path) {
  // The path is kept even when mapping fails, so OpenPackFile can find this slot again by its
  // path.
  path_ = path;
  auto data = std::make_shared<TFileMapData>();
  if (!data->Open(path)) {
    data_.reset();
    return false;
  }
  data_ = std::move(data);
  return true;
}

std::vector<TFileMapHandler>& GetPackList() {
  static std::vector<TFileMapHandler> list;
  return list;
}

void ResetPackListForTests() { GetPackList().clear(); }

void OpenPackFile(TPathMap& map, const std::string& path) {
  std::vector<TFileMapHandler>& list = GetPackList();
  // A new path takes the next number. A path already listed keeps its number, and its old mapping
  // is dropped first.
  int number = static_cast<int>(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].GetPath() == path) {
      number = static_cast<int>(i);
      list[i].Close();
      break;
    }
  }

  TFileMapHandler handler;
  bool mapped = handler.Open(path);
  const unsigned char* base = handler.GetBase();
  const uint64_t fileSize = handler.GetSize();
  if (!mapped) {
    // A missing or empty file, or another magic, is not a pack: stay silent.
    TFile probe;
    char magic[4];
    if (!probe.Open("::" + path, kFileReadBinary) || probe.Read(magic, 4) != 4 ||
        std::memcmp(magic, "QXPK", 4) != 0)
      return;
    // A tagged file that cannot be mapped still gets its slot below, with no base, so
    // TFlatFileMap::Open refuses every entry naming it.
    LogPrintf("Failed to open flat file %s", path.c_str());
  } else {
    if (fileSize < 4 || std::memcmp(base, "QXPK", 4) != 0) return;
    if (fileSize < 8) {
      LogPrintf("Pack %s: directory missing", path.c_str());
    } else {
      uint32_t count = ReadU32LE(base + 4);
      uint64_t pos = 8;
      // Each entry takes at least 9 bytes: a larger count cannot be real.
      if (count > (fileSize - 8) / 9) {
        LogPrintf("Pack %s: entry count %u exceeds the file", path.c_str(), count);
        // The count is cut rather than refused: a 44-byte file claiming 1000 entries is scanned
        // for at most (44-8)/9 = 4.
        count = static_cast<uint32_t>((fileSize - 8) / 9);
      }
      for (uint32_t i = 0; i < count; ++i) {
        // Entry i takes 9+n bytes from pos. The length byte, then the name and both 32-bit fields,
        // are bounds-checked before they are read.
        if (pos + 1 > fileSize) break;
        uint32_t n = base[pos];
        if (pos + 1 + n + 8 > fileSize) {
          LogPrintf("Pack %s: directory truncated at entry %u", path.c_str(), i);
          break;
        }
        std::string name(reinterpret_cast<const char*>(base + pos + 1), n);
        uint32_t off = ReadU32LE(base + pos + 1 + n);
        uint32_t size = ReadU32LE(base + pos + 5 + n);
        pos += 9 + n;
        // In 64 bits, offset plus size cannot wrap. A size above INT32_MAX would not fit the int32
        // length. Only this entry is skipped, not the pack.
        if (uint64_t(off) + size > fileSize || size > INT32_MAX) {
          LogPrintf("Pack %s: entry %s lies outside the file", path.c_str(), name.c_str());
          continue;
        }
        // A key already in the map is overwritten, so when packs open in name order the later
        // pack's entry wins.
        if (IsPackNameAllowed(path, name)) map[PathKey(name)] = TFileTarget::Pack(number, off, size);
      }
    }
  }
  if (number == static_cast<int>(list.size())) list.push_back(std::move(handler));
  else list[static_cast<size_t>(number)] = std::move(handler);
}

void OpenAllPackFiles(const std::string& folder, TPathMap& map) {
  // The iterator lists in name order, so packs open in that order.
  TFolderIterator files(folder);
  std::string name;
  // Next without a flag skips subfolders, and ".qxp" may appear anywhere in the name. Files that
  // are not packs are passed over quietly by OpenPackFile.
  while (files.Next(name))
    if (name.find(".qxp") != std::string::npos) OpenPackFile(map, folder + "/" + name);
}

void RegisterMemoryFile(const std::string& name, const void* address, std::size_t size) {
  const std::string key = PathKey(name);
  if (key.empty()) {
    LogPrintf("A memory file with an empty name is refused");
    return;
  }
  // A null address erases the key whatever its target is, so a pack entry of that name is dropped
  // too.
  if (!address) GetPathMap().erase(key);
  else GetPathMap()[key] = TFileTarget::Memory(address, size);
}

bool TFlatFileMap::Open(const TFileTarget& target, int32_t mode) {
  Close();
  if (target.kind != TFileTarget::kPack || target.pack < 0) return false;
  std::vector<TFileMapHandler>& list = GetPackList();
  if (static_cast<size_t>(target.pack) >= list.size()) return false;
  const TFileMapHandler& h = list[static_cast<size_t>(target.pack)];
  // The pack may have been mapped again since the entry was made: check anew.
  if (!h.GetBase() || uint64_t(target.offset) + target.size > h.GetSize() ||
      target.size > INT32_MAX) {
    LogPrintf("error reading %s from flat file", target.Describe().c_str());
    return false;
  }
  data_ = h.GetBase() + target.offset;
  mode_ = mode;
  size_ = static_cast<int32_t>(target.size);
  position_ = 0;
  eof_ = false;
  return true;
}

void TFlatFileMap::Close() {
  data_ = nullptr;
  size_ = position_ = 0;
  eof_ = true;
}

int32_t TFlatFileMap::Read(void* buffer, int32_t count) {
  if (!data_ || count <= 0) return 0;
  // For example, with size 10, position 8 and count 5, eof_ is set and only 2 bytes are read.
  if (int64_t(position_) + count > size_) {
    eof_ = true;
    count = size_ - position_;
  }
  int32_t got = CopyOut(static_cast<unsigned char*>(buffer), data_ + position_, count,
                        mode_ == kFileReadText);
  // The position moves by the bytes consumed, while the return counts the bytes delivered, which
  // is fewer in text mode when CRs are dropped.
  position_ += count;
  return got;
}

void TFlatFileMap::Seek(int32_t offset, int32_t origin) {
  // eof_ clears only when the seek lands within the size. A seek clamped past the end leaves it
  // unchanged.
  if (SeekPosition(position_, size_, offset, origin)) eof_ = false;
}

void TFlatFileMap::Unget() {
  Seek(-1, kSeekCurrent);
  eof_ = false;
}

bool TMemoryFile::Open(const TFileTarget& target, int32_t mode) {
  Close();
  mode_ = mode;
  if (!IsReadMode(mode) || target.kind != TFileTarget::kMemory || !target.data ||
      target.memorySize > INT32_MAX)
    return false;
  data_ = target.data;
  size_ = static_cast<int32_t>(target.memorySize);
  position_ = 0;
  return true;
}

void TMemoryFile::Close() {
  data_ = nullptr;
  size_ = position_ = 0;
}

int32_t TMemoryFile::Read(void* buffer, int32_t count) {
  if (!data_ || count <= 0) return 0;
  // Unlike TFlatFileMap, a short read sets no flag, because IsEof compares the position with the
  // size.
  if (count > size_ - position_) count = size_ - position_;
  int32_t got = CopyOut(static_cast<unsigned char*>(buffer), data_ + position_, count,
                        mode_ == kFileReadText);
  position_ += count;
  return got;
}

void TMemoryFile::Seek(int32_t offset, int32_t origin) {
  SeekPosition(position_, size_, offset, origin);
}
