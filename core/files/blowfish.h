#pragma once
// The Blowfish block cipher: 64-bit blocks as two big-endian 32-bit halves.

#include <cstdint>
#include <memory>
#include <vector>

uint32_t ReadU32BE(const unsigned char* p);
void WriteU32BE(unsigned char* p, uint32_t v);

class TBlowfish {
 public:
  TBlowfish();
  // The standard key schedule; keys of 1 to 56 bytes.
  void SetKey(const unsigned char* key, int count);
  void EncryptBlock(uint32_t& left, uint32_t& right) const;
  void DecryptBlock(uint32_t& left, uint32_t& right) const;
  // Pads with n bytes of value n (1 to 8) and enciphers every block.
  std::vector<unsigned char> EncryptBuffer(const unsigned char* data, size_t length) const;
  // Deciphers and drops the padding; an impossible pad count gives nothing.
  std::vector<unsigned char> DecryptBuffer(const unsigned char* data, size_t length) const;

  int lastLength = 0;  // length of the last result copied out by the string cipher

 private:
  uint32_t F(uint32_t x) const;
  std::unique_ptr<uint32_t[]> p_;  // 18 words
  std::unique_ptr<uint32_t[]> s_;  // 4 x 256 words
};
