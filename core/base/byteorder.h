#pragma once
// Little-endian integers in byte buffers: the order of the packs, the
// preferences store, compressed XML and the vector fonts.

#include <cstdint>
#include <string>

inline uint16_t ReadU16LE(const void* bytes) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  return uint16_t(p[0] | p[1] << 8);
}

inline uint32_t ReadU32LE(const void* bytes) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void PutU32LE(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
