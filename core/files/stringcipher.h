#pragma once
// Enciphers small byte blocks for the preferences store: Blowfish in ECB mode
// keyed from a 12-character base64 key text. An obfuscation against casual
// editing, not a protection.

#include <memory>
#include <string>

#include "core/base/sharedstring.h"

class TBlowfish;

// The cipher's fixed three-letter key suffix, used when the setting
// "encryptionkeysuffix" is not given.
constexpr const char* kDefaultCipherSuffix = "XYZ";

class TStringCipher {
 public:
  // Only the first nine characters of the key text count: a shorter text is
  // completed with "G"s, and characters 10 to 12 become `suffix`.
  explicit TStringCipher(const std::string& keyText, const std::string& suffix = kDefaultCipherSuffix);
  ~TStringCipher();

  // 0 when the result was copied into `out`, else the size `out` needs.
  // As text the result is base64 with a closing NUL, counted in the size.
  int Encrypt(const void* data, int length, void* out, int outSize, bool asText) const;
  // 0 when the plaintext was copied into `out`, else its length.
  int Decrypt(const void* data, int length, void* out, int outSize, bool fromText) const;
  int GetLastLength() const;
  TSharedString DecryptString(const char* text) const;

  // The nine key bytes the key text decodes to (for tests).
  const std::string& KeyBytes() const { return keyBytes_; }

 private:
  std::unique_ptr<TBlowfish> blowfish_;
  std::string keyBytes_;
};

int Base64EncodedLength(int n);
int Base64Encode(char* out, const unsigned char* data, int n);
int Base64DecodedLength(int n);
// Decodes groups of four characters; false (nothing valid) for a character
// outside the alphabet. `written` receives the bytes produced.
bool Base64Decode(unsigned char* out, const char* text, int n, int& written);
