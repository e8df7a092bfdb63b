#pragma once
// The file handle and the free functions every reader and writer uses.

#include <cstdint>
#include <memory>
#include <string>

#include "core/files/filedata.h"

class TFile {
 public:
  TFile() = default;
  ~TFile() = default;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  bool Open(const std::string& path, int32_t mode);
  void Close() { data_.reset(); }
  void Seek(int32_t offset, int32_t origin) {
    if (data_) data_->Seek(offset, origin);
  }
  int32_t GetLength() { return data_ ? data_->GetLength() : 0; }
  int32_t Tell() { return data_ ? data_->Tell() : -1; }
  int32_t Read(void* buffer, int32_t count) {
    return data_ && count > 0 ? data_->Read(buffer, count) : 0;
  }
  int32_t Write(const void* buffer, int32_t count) {
    return data_ && count > 0 ? data_->Write(buffer, count) : 0;
  }
  bool IsEof() { return data_ ? data_->IsEof() : true; }
  bool IsOpen() const { return data_ != nullptr; }
  void Unget() {
    if (data_) data_->Unget();
  }

 private:
  std::unique_ptr<TFileData> data_;
};

TFile* FileOpen(const std::string& path, int32_t mode);
void FileClose(TFile* file);
int32_t FileRead(TFile* file, void* buffer, int32_t count);
int32_t FileWrite(TFile* file, const void* buffer, int32_t count);
void FileSeek(TFile* file, int32_t offset, int32_t origin);
int32_t FileTell(TFile* file);
bool FileEof(TFile* file);
int FileGetc(TFile* file);
void FileUnget(TFile* file);
char* FileGets(TFile* file, char* buffer, int32_t size);
int FileNotOpen(TFile* file);
bool FileExists(const std::string& path);
bool FileDelete(const std::string& path);

// Creates the missing folders of a real write target below the user or common root.
void MakeParentFolders(const std::string& realPath);
// Reads a whole file; false when it cannot be opened or is larger than `limit`.
bool FileReadAll(const std::string& path, std::string& out, int32_t mode = kFileReadBinary,
                 uint32_t limit = 256u << 20);
// Absolute form of a path; empty on failure.
std::string GetFullPath(const std::string& path);
