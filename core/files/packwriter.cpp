/*
 * Writes and reads the pack layout that OpenPackFile maps. It is a "QXPK" tag and a little-endian
 * 32-bit entry count, then for each entry a length byte, the name, a 32-bit offset and a 32-bit
 * size. All data follows in entry order.
 */
#include "core/files/packwriter.h"

#include <cstdint>
#include <cstring>

#include "core/base/byteorder.h"

bool BuildPack(const std::vector<TPackEntry>& entries, std::string& out, std::string& error) {
  // The directory size is summed first so that the first offset is known: 8 header bytes plus 9
  // and the name for each entry. Names "a" and "bc" give 8+10+11 = 29.
  uint64_t dirSize = 8, total = 0;
  for (const TPackEntry& e : entries) {
    if (e.name.empty() || e.name.size() > 255) {
      error = "entry name must be 1 to 255 bytes: '" + e.name + "'";
      return false;
    }
    dirSize += 9 + e.name.size();
    total += e.data.size();
  }
  // The whole file must fit 32-bit offsets, so every offset and size written below stays exact.
  if (dirSize + total > UINT32_MAX) {
    error = "pack would exceed 4 GiB";
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(dirSize + total));
  out.append("QXPK", 4);
  PutU32LE(out, static_cast<uint32_t>(entries.size()));
  uint64_t offset = dirSize;
  for (const TPackEntry& e : entries) {
    out.push_back(static_cast<char>(e.name.size()));
    out.append(e.name);
    PutU32LE(out, static_cast<uint32_t>(offset));
    PutU32LE(out, static_cast<uint32_t>(e.data.size()));
    offset += e.data.size();
  }
  for (const TPackEntry& e : entries) out.append(e.data);
  return true;
}

bool ListPack(const std::string& bytes, std::vector<TPackListing>& out, std::string& error) {
  out.clear();
  if (bytes.size() < 8 || bytes.compare(0, 4, "QXPK") != 0) {
    error = "not a pack file (no QXPK header)";
    return false;
  }
  uint32_t count = ReadU32LE(bytes.data() + 4);
  size_t pos = 8;
  for (uint32_t i = 0; i < count; ++i) {
    // Both bounds are checked before reading. Unlike OpenPackFile, listing stops with an error at
    // the first damaged entry.
    if (pos >= bytes.size() || pos + 1 + static_cast<unsigned char>(bytes[pos]) + 8 > bytes.size()) {
      error = "directory truncated at entry " + std::to_string(i);
      return false;
    }
    size_t n = static_cast<unsigned char>(bytes[pos]);
    TPackListing l;
    l.name = bytes.substr(pos + 1, n);
    l.offset = ReadU32LE(bytes.data() + pos + 1 + n);
    l.size = ReadU32LE(bytes.data() + pos + 5 + n);
    pos += 9 + n;
    if (uint64_t(l.offset) + l.size > bytes.size()) {
      error = "entry '" + l.name + "' lies outside the file";
      return false;
    }
    out.push_back(std::move(l));
  }
  return true;
}
