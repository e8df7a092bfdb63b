/*
 * Derives a per-machine code by FNV-1a hashing the computer id, a colon and the key, printed as 8
 * upper-case hex digits, and checks a given code against it.
 */
#include "core/runtime/cheatcode.h"

#include <cstdint>
#include <cstdio>

std::string DeriveCheatCode(const std::string& computerId, const std::string& encryptionKey) {
  // The 32-bit FNV offset basis; each byte is XORed in, then multiplied by the FNV prime.
  uint32_t h = 2166136261u;
  auto mix = [&h](const std::string& s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 16777619u;
    }
  };
  mix(computerId);
  mix(":");
  mix(encryptionKey);
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", h);
  return buf;
}

bool CheatCodeMatches(const std::string& given, const std::string& computerId, const std::string& encryptionKey) {
  const std::string want = DeriveCheatCode(computerId, encryptionKey);
  // A length mismatch already fails, yet every digit is still compared, so the time taken does not
  // depend on where the first difference lies.
  unsigned diff = given.size() == want.size() ? 0u : 1u;
  for (size_t i = 0; i < want.size(); ++i) diff |= static_cast<unsigned char>(i < given.size() ? given[i] : 0) ^ static_cast<unsigned char>(want[i]);
  return diff == 0;
}
