#pragma once
// Machine facts for ids: fresh random bytes and the first network address.

#include <cstddef>
#include <cstdint>

namespace posixid {

// Fills `size` bytes from the system's random source; false when it fails.
bool RandomBytes(uint8_t* out, std::size_t size);
// The hardware address of the first interface (by index) that is not the
// loopback and has a non-zero 6-byte address; false when there is none.
bool FirstNetworkAddress(uint8_t out[6]);

}  // namespace posixid
