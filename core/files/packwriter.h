#pragma once
// Builds and lists pack files ("QXPK").

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TPackEntry {
  std::string name;  // relative path with "/" separators, at most 255 bytes
  std::string data;
};

// The whole pack file; false (with `error` set) for a name that is empty or
// longer than 255 bytes, or a pack beyond 4 GiB.
bool BuildPack(const std::vector<TPackEntry>& entries, std::string& out, std::string& error);

struct TPackListing {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;
};
// Reads a pack's directory from its bytes; false (with `error`) when it is not
// a pack or any entry is damaged.
bool ListPack(const std::string& bytes, std::vector<TPackListing>& out, std::string& error);
