#pragma once
// Pack files ("QXPK": a directory of named byte ranges, mapped read-only) and
// memory blocks registered under a file name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/files/filedata.h"
#include "core/files/filepath.h"

// One read-only mapping of a pack file, closed when the last holder goes.
class TFileMapData {
 public:
  TFileMapData() = default;
  ~TFileMapData() { Close(); }
  TFileMapData(const TFileMapData&) = delete;
  TFileMapData& operator=(const TFileMapData&) = delete;

  // Maps a file read-only; a leading "::" is stripped.
  bool Open(const std::string& path);
  void Close();
  const unsigned char* GetBase() const { return base_; }
  std::size_t GetSize() const { return size_; }

 private:
  const unsigned char* base_ = nullptr;
  std::size_t size_ = 0;
};

class TFileMapHandler {
 public:
  virtual ~TFileMapHandler() = default;
  bool Open(const std::string& path);
  void Close() { data_.reset(); }
  const unsigned char* GetBase() const { return data_ ? data_->GetBase() : nullptr; }
  std::size_t GetSize() const { return data_ ? data_->GetSize() : 0; }
  const std::string& GetPath() const { return path_; }

 private:
  std::shared_ptr<TFileMapData> data_;
  std::string path_;
};

// The opened packs; a pack's number is its index here.
std::vector<TFileMapHandler>& GetPackList();
void ResetPackListForTests();

// Reads one pack's directory into the path map and maps the pack. `path` is
// a real path on disk. Entries whose range lies outside the file, and
// directories that run past the end, are logged and left out.
void OpenPackFile(TPathMap& map, const std::string& path);
// Opens, in ascending name order, every file directly in a real folder whose
// name contains ".qxp" (case-sensitive).
void OpenAllPackFiles(const std::string& folder, TPathMap& map);

// Makes a memory block readable as `name`; a null address unregisters it.
// The caller keeps the block alive while it is registered.
void RegisterMemoryFile(const std::string& name, const void* address, std::size_t size);

// An open pack entry.
class TFlatFileMap : public TFileData {
 public:
  bool Open(const TFileTarget& target, int32_t mode) override;
  void Close() override;
  void Unget() override;
  void Seek(int32_t offset, int32_t origin) override;
  int32_t GetLength() override { return size_; }
  int32_t Tell() override { return position_; }
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  bool IsEof() override { return eof_; }

 private:
  int32_t mode_ = 0;
  const unsigned char* data_ = nullptr;
  int32_t size_ = 0;
  int32_t position_ = 0;
  bool eof_ = false;
};

// An open memory file. Unlike a disk file or pack entry, it reports the end as
// soon as the position reaches the size.
class TMemoryFile : public TFileData {
 public:
  bool Open(const TFileTarget& target, int32_t mode) override;
  void Close() override;
  void Unget() override { Seek(-1, kSeekCurrent); }
  void Seek(int32_t offset, int32_t origin) override;
  int32_t GetLength() override { return size_; }
  int32_t Tell() override { return position_; }
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  bool IsEof() override { return position_ == size_; }

 private:
  const unsigned char* data_ = nullptr;
  int32_t position_ = 0;
  int32_t size_ = 0;
  int32_t mode_ = 0;
};
