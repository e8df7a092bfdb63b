#pragma once
// An open file of any kind: disk file, pack entry or memory block.

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/files/filetarget.h"

// Open modes: 0 "rb", 1 "rt", 2 "wb", 3 "wt", 4 "ab", 5 "at". Text modes drop
// every CR on reading and add none on writing.
enum : int32_t { kFileReadBinary = 0, kFileReadText, kFileWriteBinary, kFileWriteText,
                 kFileAppendBinary, kFileAppendText };
// Seek origins (not the C runtime's numbering).
enum : int32_t { kSeekCurrent = 0, kSeekStart = 1, kSeekEnd = 2 };

inline bool IsReadMode(int32_t mode) { return mode == kFileReadBinary || mode == kFileReadText; }
inline bool IsTextMode(int32_t mode) { return mode == kFileReadText || mode == kFileWriteText ||
                                              mode == kFileAppendText; }

class TFileData {
 public:
  virtual ~TFileData() = default;
  virtual bool Open(const TFileTarget& target, int32_t mode) = 0;
  virtual void Close() = 0;
  virtual void Unget() = 0;
  virtual void Seek(int32_t offset, int32_t origin) = 0;
  virtual int32_t GetLength() = 0;
  virtual int32_t Tell() = 0;
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual bool IsEof() = 0;
};

class TDiskFileData : public TFileData {
 public:
  ~TDiskFileData() override { Close(); }
  bool Open(const TFileTarget& target, int32_t mode) override;
  void Close() override;
  void Unget() override;
  void Seek(int32_t offset, int32_t origin) override;
  int32_t GetLength() override;
  int32_t Tell() override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  bool IsEof() override;

 private:
  std::FILE* stream_ = nullptr;
  int32_t lastByte_ = -1;
  bool text_ = false;
};
