/*
 * Exercises the Blowfish block cipher and the string cipher built on it, which pads and enciphers
 * a buffer, optionally as base64 text, and reports the size it needs. The string cipher is checked
 * for fixed key bytes and outputs, how its key is formed, the sizes it asks for, round trips over
 * many lengths, the log line for a bad key, and its handling of damaged input. The base64 helpers
 * are tested on their own.
 */
#include "core/files/stringcipher.h"

#include <gtest/gtest.h>

#include "core/files/blowfish.h"
#include "core/files/log.h"
#include "tests/core/files/tempfolder.h"

namespace {

// Two uppercase digits per byte, high nibble first: a byte 0x4E becomes "4E".
std::string Hex(const unsigned char* p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s.push_back(d[p[i] >> 4]);
    s.push_back(d[p[i] & 15]);
  }
  return s;
}

// Reads the text two digits at a time; a lone trailing digit is dropped by the i + 1 bound, and a
// non-hex pair makes std::stoul throw.
std::vector<unsigned char> Bytes(const std::string& hex) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Published Blowfish test vectors (key, plaintext, ciphertext).
TEST(Blowfish, PublishedVectors) {
  struct V {
    const char *key, *plain, *cipher;
  };
  const V vectors[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
      {"F0E1D2C3B4A596877869", "FEDCBA9876543210", "122BA70B3AB64AE0"},
      {"F0E1D2C3B4A5968778695A", "FEDCBA9876543210", "3A833C9AFFC537F6"},
      {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
  };
  // Keys differ in length, so SetKey gets each key's own size; the block is split into two
  // big-endian halves, enciphered in place, written back in the same order, then deciphered to
  // check the round trip.
  for (const V& v : vectors) {
    auto key = Bytes(v.key), plain = Bytes(v.plain);
    TBlowfish bf;
    bf.SetKey(key.data(), static_cast<int>(key.size()));
    uint32_t l = ReadU32BE(plain.data()), r = ReadU32BE(plain.data() + 4);
    bf.EncryptBlock(l, r);
    unsigned char out[8];
    WriteU32BE(out, l);
    WriteU32BE(out + 4, r);
    EXPECT_EQ(Hex(out, 8), v.cipher) << v.key;
    bf.DecryptBlock(l, r);
    EXPECT_EQ(l, ReadU32BE(plain.data()));
    EXPECT_EQ(r, ReadU32BE(plain.data() + 4));
  }
}

// A zero return means the output fitted; GetLastLength then gives how many bytes were written, so
// only plaintexts whose padded form fits 64 bytes can be used here.
std::string EncryptHex(const TStringCipher& c, const std::string& plain) {
  unsigned char out[64];
  EXPECT_EQ(c.Encrypt(plain.data(), static_cast<int>(plain.size()), out, sizeof out, false), 0);
  return Hex(out, static_cast<size_t>(c.GetLastLength()));
}

TEST(StringCipher, DocumentedExamples) {
  TStringCipher a("abcdefghIJKL", "XYZ");
  EXPECT_EQ(Hex(reinterpret_cast<const unsigned char*>(a.KeyBytes().data()), 9), "69B71D79F821217619");
  EXPECT_EQ(EncryptHex(a, ""), "D66A3A96273037A3");
  EXPECT_EQ(EncryptHex(a, std::string("hello\0", 6)), "7645D132B4AA2525");
  char text[16];
  EXPECT_EQ(a.Encrypt("", 0, text, sizeof text, true), 0);
  EXPECT_STREQ(text, "1mo6licwN6M=");
  // One 8-byte block as base64 is 12 characters, plus the terminator: 13.
  EXPECT_EQ(a.GetLastLength(), 13);

  TStringCipher b("abcde", "XYZ");
  EXPECT_EQ(Hex(reinterpret_cast<const unsigned char*>(b.KeyBytes().data()), 9), "69B71D786186197619");
  EXPECT_EQ(EncryptHex(b, ""), "A704A0CCE55D1533");
}

TEST(StringCipher, KeyRules) {
  // Only the first nine characters count; short keys are completed with "G".
  EXPECT_EQ(EncryptHex(TStringCipher("abcdefghIJKL"), "x"), EncryptHex(TStringCipher("abcdefghIQQQ"), "x"));
  EXPECT_EQ(EncryptHex(TStringCipher("abcde"), "x"), EncryptHex(TStringCipher("abcdeGGGGGGG"), "x"));
  EXPECT_EQ(EncryptHex(TStringCipher("abcdefghIJKLMNOP"), "x"), EncryptHex(TStringCipher("abcdefghIJKL"), "x"));
  EXPECT_NE(EncryptHex(TStringCipher("abcdefghIJKL", "XYZ"), "x"),
            EncryptHex(TStringCipher("abcdefghIJKL", "ABC"), "x"));
  EXPECT_NE(EncryptHex(TStringCipher("abcdefghI"), "x"), EncryptHex(TStringCipher("abcdefghJ"), "x"));
}

TEST(StringCipher, AKeyOutsideBase64FallsBackToTheFillerAndSaysSo) {
  TempFolder dir;
  SetLogFolder(dir.path().c_str());
  // The empty key gives the filler key's output, which a key with '!' must match; the log is read
  // before the folder is unset.
  const std::string filler = EncryptHex(TStringCipher(""), "x");
  EXPECT_EQ(EncryptHex(TStringCipher("abc!efghI"), "x"), filler);
  const std::string log = dir.Read("logfile.txt");
  SetLogFolder(nullptr);
  EXPECT_NE(log.find("the encryption key holds characters outside base64"), std::string::npos) << log;
}

TEST(StringCipher, SizesAndRoundTrips) {
  TStringCipher c("abcdefghIJKL");
  // With no output buffer the return is the size needed. Binary output rounds up to the next
  // multiple of 8 and always adds a block when the length is already one: 0 and 7 give 8, 8 gives
  // 16. Text adds base64 and a terminator: 8 bytes become 12 characters + 1 = 13.
  EXPECT_EQ(c.Encrypt("", 0, nullptr, 0, false), 8);
  EXPECT_EQ(c.Encrypt("", 0, nullptr, 0, true), 13);
  EXPECT_EQ(c.Encrypt("1234567", 7, nullptr, 0, false), 8);
  EXPECT_EQ(c.Encrypt("12345678", 8, nullptr, 0, false), 16);
  unsigned char small[8];
  // A buffer that is too small gets the needed size back instead of zero.
  EXPECT_EQ(c.Encrypt("12345678", 8, small, sizeof small, false), 16);  // nothing copied

  for (int len = 0; len <= 40; ++len) {
    std::string plain;
    for (int i = 0; i < len; ++i) plain.push_back(static_cast<char>(i * 37 + 200));
    for (bool text : {false, true}) {
      std::vector<char> cipher(static_cast<size_t>(c.Encrypt(plain.data(), len, nullptr, 0, text)));
      ASSERT_EQ(c.Encrypt(plain.data(), len, cipher.data(), static_cast<int>(cipher.size()), text), 0);
      // In text mode the size counted the terminator, which Decrypt must not be given.
      int clen = text ? static_cast<int>(cipher.size()) - 1 : static_cast<int>(cipher.size());
      EXPECT_EQ(c.Decrypt(cipher.data(), clen, nullptr, 0, text), len);
      std::string back(static_cast<size_t>(len), '\0');
      ASSERT_EQ(c.Decrypt(cipher.data(), clen, back.data(), len, text), 0);
      EXPECT_EQ(back, plain) << len << (text ? " text" : " binary");
    }
  }
  char text[64];
  ASSERT_EQ(c.Encrypt("hello\0", 6, text, sizeof text, true), 0);
  EXPECT_EQ(std::string(c.DecryptString(text).CStr()), "hello");
  EXPECT_TRUE(c.DecryptString("").IsEmpty());
  EXPECT_TRUE(c.DecryptString("not*base64!").IsEmpty());
}

TEST(StringCipher, DamagedPaddingGivesShorterOrEmptyPlaintext) {
  TStringCipher c("abcdefghIJKL");
  unsigned char junk[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Lengths that are not whole blocks are included; the only demand is that the result stays
  // between 0 and the input length.
  for (int len : {1, 5, 8, 13, 16}) {
    int n = c.Decrypt(junk, len, nullptr, 0, false);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, len);
  }
}

TEST(Base64, EncodeDecode) {
  char out[16];
  EXPECT_EQ(Base64Encode(out, reinterpret_cast<const unsigned char*>("ab"), 2), 4);
  EXPECT_EQ(std::string(out, 4), "YWI=");
  EXPECT_EQ(Base64EncodedLength(2), 4);
  // Five characters round up to two groups of four, and each group gives three bytes: 6.
  EXPECT_EQ(Base64DecodedLength(5), 6);
  unsigned char dec[16];
  int n = 0;
  EXPECT_TRUE(Base64Decode(dec, "YWI=", 4, n));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(Base64Decode(dec, "YQ==", 4, n));
  EXPECT_EQ(n, 1);
  // A byte outside the alphabet is rejected, as is data that follows padding.
  EXPECT_FALSE(Base64Decode(dec, "Y\xFFI=", 4, n));
  EXPECT_FALSE(Base64Decode(dec, "YQ==YWI=", 8, n));
}

}  // namespace
