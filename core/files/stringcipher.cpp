/*
 * Turns a 12-character key text into nine Blowfish key bytes through the base64 decoder, then
 * enciphers or deciphers byte blocks and returns the result either raw or as base64 text. Encrypt
 * and Decrypt are called twice: a call with no buffer, or with one too small, returns the size
 * needed, and a second call with that size copies the result and records its length for
 * GetLastLength. DecryptString makes both calls for NUL-terminated base64 text.
 */
#include "core/files/stringcipher.h"

#include <cstring>
#include <vector>

#include "core/files/blowfish.h"
#include "core/files/log.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 for bytes outside the alphabet, -2 for "=".
struct DecodeTable {
  signed char v[256];
  DecodeTable() {
    std::memset(v, -1, sizeof v);
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    v[static_cast<unsigned char>('=')] = -2;
  }
};

const DecodeTable& Table() {
  // Built once, on the first call, and shared by every decode after that.
  static const DecodeTable table;
  return table;
}

// The key text as the cipher sees it: 12 characters ending in the suffix.
std::string EffectiveKey(const std::string& keyText, const std::string& suffix) {
  std::string k = keyText;
  // Any length other than 12 is padded with "G"s or cut, e.g. "abc" becomes "abcGGGGGGGGG" before
  // its first nine characters are kept.
  if (k.size() != 12) k = (k + "GGGGGGGGGGGG").substr(0, 12);
  // The suffix is brought to exactly three characters too, so the key is always 12 characters:
  // nine from the key text and three from the suffix.
  std::string s = (suffix + "GGG").substr(0, 3);
  return k.substr(0, 9) + s;
}

}  // namespace

// Four characters for each started group of three bytes, e.g. 4 bytes give 8 characters; no NUL is
// counted.
int Base64EncodedLength(int n) { return n <= 0 ? 0 : 4 * ((n + 2) / 3); }

int Base64Encode(char* out, const unsigned char* data, int n) {
  int o = 0;
  for (int i = 0; i < n; i += 3) {
    uint32_t v = uint32_t(data[i]) << 16;
    if (i + 1 < n) v |= uint32_t(data[i + 1]) << 8;
    if (i + 2 < n) v |= data[i + 2];
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    // A short last group ends in "=": one leftover byte gives two characters and "==", two bytes
    // give three characters and "=".
    out[o++] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  return o;
}

// An upper bound for the output buffer: n is rounded up to a multiple of four, then three bytes
// per four characters, e.g. 6 gives 6; padding makes the true count smaller.
int Base64DecodedLength(int n) { return n <= 0 ? 0 : 3 * ((n + 3) / 4 * 4) / 4; }

bool Base64Decode(unsigned char* out, const char* text, int n, int& written) {
  written = 0;
  const DecodeTable& t = Table();
  for (int i = 0; i < n; i += 4) {
    int v[4];
    int pads = 0;
    for (int k = 0; k < 4; ++k) {
      // Characters past n count as padding, so a last group of two or three characters decodes
      // like its padded form; a lone character leaves three pads and fails.
      int c = i + k < n ? t.v[static_cast<unsigned char>(text[i + k])] : -2;
      if (c == -1) return false;
      if (c == -2) {
        ++pads;
        c = 0;
      } else if (pads) {
        return false;  // data after padding
      }
      v[k] = c;
    }
    if (pads > 2 || (pads && i + 4 < n)) return false;
    uint32_t w = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
    out[written++] = static_cast<unsigned char>(w >> 16);
    if (pads < 2) out[written++] = static_cast<unsigned char>(w >> 8);
    if (pads < 1) out[written++] = static_cast<unsigned char>(w);
  }
  return true;
}

TStringCipher::TStringCipher(const std::string& keyText, const std::string& suffix)
    : blowfish_(std::make_unique<TBlowfish>()) {
  std::string key = EffectiveKey(keyText, suffix);
  unsigned char bytes[9];
  int n = 0;
  // Twelve alphabet characters with no "=" decode to exactly nine bytes; a "=" in the key yields
  // fewer bytes and also takes this path.
  if (!Base64Decode(bytes, key.data(), 12, n) || n != 9) {
    // Characters outside the alphabet: key from the filler instead. Said
    // aloud, as files written with the filler key need that key to read.
    LogPrintf("ERROR: the encryption key holds characters outside base64; the filler key is used instead");
    std::string filler = EffectiveKey(std::string(), suffix);
    // This fails only when the suffix holds characters outside the alphabet; the key is then zero
    // bytes long and KeyBytes() is empty.
    if (!Base64Decode(bytes, filler.data(), 12, n) || n != 9) n = 0;
  }
  keyBytes_.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  blowfish_->SetKey(bytes, n);
}

TStringCipher::~TStringCipher() = default;

int TStringCipher::Encrypt(const void* data, int length, void* out, int outSize, bool asText) const {
  if (length < 0) length = 0;
  std::vector<unsigned char> c =
      blowfish_->EncryptBuffer(static_cast<const unsigned char*>(data), static_cast<size_t>(length));
  const int clen = static_cast<int>(c.size());
  if (!asText) {
    if (!out || outSize < clen) return clen;
    std::memcpy(out, c.data(), c.size());
    // lastLength lives in the TBlowfish object, so a const call still updates it; a size query
    // leaves it as it was.
    blowfish_->lastLength = clen;
    return 0;
  }
  const int need = Base64EncodedLength(clen) + 1;
  if (!out || outSize < need) return need;
  char* o = static_cast<char*>(out);
  int w = Base64Encode(o, c.data(), clen);
  o[w] = '\0';
  blowfish_->lastLength = need;
  return 0;
}

int TStringCipher::Decrypt(const void* data, int length, void* out, int outSize, bool fromText) const {
  if (length < 0) length = 0;
  std::vector<unsigned char> cipher;
  if (fromText) {
    std::string text(static_cast<const char*>(data), static_cast<size_t>(length));
    while (text.size() % 4) text.push_back('=');
    cipher.resize(static_cast<size_t>(Base64DecodedLength(static_cast<int>(text.size()))));
    int n = 0;
    if (!Base64Decode(cipher.data(), text.data(), static_cast<int>(text.size()), n)) n = 0;
    cipher.resize(static_cast<size_t>(n));
  } else {
    cipher.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length);
  }
  std::vector<unsigned char> plain = blowfish_->DecryptBuffer(cipher.data(), cipher.size());
  const int plen = static_cast<int>(plain.size());
  // For an empty plaintext a size query returns 0, the same value as success.
  if (!out || outSize < plen) return plen;
  if (plen) std::memcpy(out, plain.data(), plain.size());
  blowfish_->lastLength = plen;
  return 0;
}

int TStringCipher::GetLastLength() const { return blowfish_->lastLength; }

TSharedString TStringCipher::DecryptString(const char* text) const {
  if (!text) return TSharedString();
  const int len = static_cast<int>(std::strlen(text));
  const int need = Decrypt(text, len, nullptr, 0, true);
  // Zero covers both undecodable text and an empty plaintext; both give an empty string.
  if (need <= 0) return TSharedString();
  std::vector<char> buf(static_cast<size_t>(need));
  Decrypt(text, len, buf.data(), need, true);
  // The string stops at the first NUL of the plaintext, and any bytes after it are dropped.
  return TSharedString(buf.data(), static_cast<int>(strnlen(buf.data(), buf.size())));
}
