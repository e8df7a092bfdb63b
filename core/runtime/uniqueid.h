#pragma once
// Fresh unique ids and the machine's computer id.

#include <cstdint>

#include "core/base/sharedstring.h"

// 16 fresh random bytes in the layout of a version-4 unique id; false when the
// system's random source fails.
bool CreateUniqueId(uint8_t id[16]);

// The 16-character id of an 8-byte adapter address field (only the first
// five bytes count: bytes 6 and 7 repeat bytes 3 and 4).
TSharedString ComputerIdFromAddress(const uint8_t address[8]);
// From the first network adapter; from a fresh unique id (so it differs on
// every run) when there is none.
TSharedString GetComputerId();
