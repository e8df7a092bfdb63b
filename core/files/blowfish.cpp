/*
 * Implements the Blowfish block cipher with an 18-word P array and four 256-word S boxes. Both are
 * copied from the included tables at construction and again at the start of each SetKey. SetKey
 * mixes the key into P, then replaces every P and S word with successive encryptions of a running
 * block. EncryptBuffer and DecryptBuffer encipher each 8-byte block on its own, as two big-endian
 * halves read and written by ReadU32BE and WriteU32BE, with a padding of n bytes of value n.
 */
#include "core/files/blowfish.h"

#include <algorithm>
#include <cstring>

namespace {
#include "core/files/blowfishtables.inc"
}  // namespace

// Big-endian: the bytes 01 02 03 04 give 0x01020304.
uint32_t ReadU32BE(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void WriteU32BE(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

TBlowfish::TBlowfish() : p_(new uint32_t[18]), s_(new uint32_t[1024]) {
  std::memcpy(p_.get(), kPiWords, 18 * sizeof(uint32_t));
  std::memcpy(s_.get(), kPiWords + 18, 1024 * sizeof(uint32_t));
}

uint32_t TBlowfish::F(uint32_t x) const {
  const uint32_t* s = s_.get();
  // Each byte of x, high byte first, indexes its own 256-word box (offsets 0, 256, 512, 768); the
  // results are combined as add, xor, add modulo 2^32.
  return ((s[x >> 24] + s[256 + ((x >> 16) & 0xFF)]) ^ s[512 + ((x >> 8) & 0xFF)]) + s[768 + (x & 0xFF)];
}

void TBlowfish::EncryptBlock(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  for (int i = 0; i < 16; ++i) {
    l ^= p_[i];
    r ^= F(l);
    std::swap(l, r);
  }
  // The loop's last swap is undone before the halves are whitened with P[16] and P[17].
  std::swap(l, r);
  r ^= p_[16];
  l ^= p_[17];
  left = l;
  right = r;
}

void TBlowfish::DecryptBlock(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  // Uses P[17] down to P[2], then P[1] and P[0]: the reverse key order, so the same F inverts
  // EncryptBlock.
  for (int i = 17; i > 1; --i) {
    l ^= p_[i];
    r ^= F(l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= p_[1];
  l ^= p_[0];
  left = l;
  right = r;
}

void TBlowfish::SetKey(const unsigned char* key, int count) {
  // Restoring the initial tables keeps a second SetKey from building on the previous key.
  std::memcpy(p_.get(), kPiWords, 18 * sizeof(uint32_t));
  std::memcpy(s_.get(), kPiWords + 18, 1024 * sizeof(uint32_t));
  if (key && count > 0) {
    int k = 0;
    for (int i = 0; i < 18; ++i) {
      uint32_t word = 0;
      for (int b = 0; b < 4; ++b) {
        // Key bytes wrap around: with the 3-byte key a,b,c, P[0] takes a,b,c,a and P[1] takes
        // b,c,a,b.
        word = word << 8 | key[k];
        k = (k + 1) % count;
      }
      p_[i] ^= word;
    }
  }
  // l and r carry over from each encryption to the next, across both loops: 9 + 512 = 521
  // encryptions, each under the schedule changed so far.
  uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    EncryptBlock(l, r);
    p_[i] = l;
    p_[i + 1] = r;
  }
  for (int i = 0; i < 1024; i += 2) {
    EncryptBlock(l, r);
    s_[i] = l;
    s_[i + 1] = r;
  }
}

std::vector<unsigned char> TBlowfish::EncryptBuffer(const unsigned char* data, size_t length) const {
  // Always adds 1 to 8 bytes: length 16 gives pad 8 and 24 bytes out; length 13 gives pad 3 and 16
  // bytes out.
  const size_t pad = 8 - length % 8;
  std::vector<unsigned char> out(length + pad, static_cast<unsigned char>(pad));
  if (length) std::memcpy(out.data(), data, length);
  for (size_t i = 0; i < out.size(); i += 8) {
    uint32_t l = ReadU32BE(&out[i]), r = ReadU32BE(&out[i + 4]);
    EncryptBlock(l, r);
    WriteU32BE(&out[i], l);
    WriteU32BE(&out[i + 4], r);
  }
  return out;
}

std::vector<unsigned char> TBlowfish::DecryptBuffer(const unsigned char* data, size_t length) const {
  if (length == 0 || length > (SIZE_MAX >> 1)) return {};
  // A length that is not a multiple of 8 is rounded up, and the tail is filled with zeros before
  // deciphering.
  std::vector<unsigned char> out((length + 7) / 8 * 8, 0);
  std::copy(data, data + length, out.begin());
  for (size_t i = 0; i < out.size(); i += 8) {
    uint32_t l = ReadU32BE(&out[i]), r = ReadU32BE(&out[i + 4]);
    DecryptBlock(l, r);
    WriteU32BE(&out[i], l);
    WriteU32BE(&out[i + 4], r);
  }
  // The last deciphered byte within the input length is the pad count: 24 bytes ending in 8 give
  // 16 bytes, and a count that would leave a negative length gives an empty result.
  const int count = static_cast<signed char>(out[length - 1]);
  const long plain = static_cast<long>(length) - count;
  if (plain < 0 || plain > static_cast<long>(length)) return {};
  out.resize(static_cast<size_t>(plain));
  return out;
}
