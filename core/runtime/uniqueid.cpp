#include "core/runtime/uniqueid.h"

#include <cstring>

#include "backend/posix/systemid.h"

bool CreateUniqueId(uint8_t id[16]) {
  if (!posixid::RandomBytes(id, 16)) return false;
  // Version 4 (random) and the standard variant, as system ids carry. In the
  // little-endian layout the version sits in the high nibble of byte 7.
  id[7] = static_cast<uint8_t>((id[7] & 0x0F) | 0x40);
  id[8] = static_cast<uint8_t>((id[8] & 0x3F) | 0x80);
  return true;
}

TSharedString ComputerIdFromAddress(const uint8_t address[8]) {
  uint8_t a[8];
  std::memcpy(a, address, 8);
  a[6] = a[3];
  a[7] = a[4];
  char text[17];
  for (int i = 0; i < 8; ++i) {
    const uint8_t b = a[(i + 1) % 8] ^ a[i];
    text[2 * i] = static_cast<char>((b & 0x1F) + 0x40);
    text[2 * i + 1] = static_cast<char>(((b >> 5) + i + 0x42) & 0xFF);
  }
  text[16] = '\0';
  return TSharedString(text);
}

TSharedString GetComputerId() {
  uint8_t field[16] = {};
  if (!posixid::FirstNetworkAddress(field)) CreateUniqueId(field);
  return ComputerIdFromAddress(field);
}
