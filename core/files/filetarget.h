#pragma once
// Where a framework path leads. A typed record, so that no file name can be
// mistaken for a pack range or a memory address.

#include <cstddef>
#include <cstdint>
#include <string>

struct TFileTarget {
  enum Kind : uint8_t { kNone, kDisk, kPack, kMemory };

  Kind kind = kNone;
  std::string path;                     // kDisk: the real path, in its real case
  int pack = -1;                        // kPack: index in the pack list
  uint32_t offset = 0;                  // kPack: data offset in the pack file
  uint32_t size = 0;                    // kPack: data size
  const unsigned char* data = nullptr;  // kMemory: the block
  std::size_t memorySize = 0;           // kMemory: its size

  bool empty() const { return kind == kNone; }
  bool operator==(const TFileTarget&) const = default;

  static TFileTarget Disk(std::string p) {
    TFileTarget t;
    t.kind = kDisk;
    t.path = std::move(p);
    return t;
  }
  static TFileTarget Pack(int number, uint32_t off, uint32_t len) {
    TFileTarget t;
    t.kind = kPack;
    t.pack = number;
    t.offset = off;
    t.size = len;
    return t;
  }
  static TFileTarget Memory(const void* block, std::size_t len) {
    TFileTarget t;
    t.kind = kMemory;
    t.data = static_cast<const unsigned char*>(block);
    t.memorySize = len;
    return t;
  }
  // A readable description for log lines ("@0:22,2", "&<address>,3" or the path).
  std::string Describe() const;
};
