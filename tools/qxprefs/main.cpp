// qxprefs: prints the records of a preferences file ("user:prefs.dat"),
// deciphered with the encryption key setting.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/files/prefs.h"
#include "core/files/stringcipher.h"
#include "core/files/xmlnode.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "usage: qxprefs [--key KEY | --settings settings.xml] [--suffix ABC] <prefs.dat>\n"
      "  The key is the \"encryptionkey\" setting: given with --key, read from the\n"
      "  <encryptionkey> element of a settings file, or taken from the environment\n"
      "  variable QX_ENCRYPTIONKEY. The suffix is the \"encryptionkeysuffix\" setting.\n",
      out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "qxprefs: %s\n", message.c_str());
  return 1;
}

// Reads four bytes at p as a little-endian number: byte p + 3 ends up most significant, e.g. bytes
// 01 00 00 00 give 1. The caller checks that p + 4 is in range.
uint32_t U32(const std::string& s, size_t p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[p + static_cast<size_t>(i)]);
  return v;
}

// Text values print as text, anything else as hexadecimal bytes.
std::string Show(const std::string& v) {
  // A value is text only if it ends with a NUL and no byte before it is a control character other
  // than newline or tab; e.g. ab followed by NUL prints quoted as ab, while 01 02 prints as bytes
  // 01 02.
  bool text = !v.empty() && v.back() == '\0';
  for (size_t i = 0; text && i + 1 < v.size(); ++i)
    if (static_cast<unsigned char>(v[i]) < 0x20 && v[i] != '\n' && v[i] != '\t') text = false;
  if (text) return "\"" + v.substr(0, v.size() - 1) + "\"";
  std::string out = "bytes";
  // Each byte adds three characters (a space and two hex digits), plus room for the terminating
  // NUL.
  char buf[4];
  for (unsigned char c : v) {
    std::snprintf(buf, sizeof buf, " %02X", c);
    out += buf;
  }
  return out;
}

// Returns the named element's text from a settings element that is either a top-level node or a
// child of one. The first match wins; an unreadable file or a missing element gives an empty
// string.
std::string SettingFromFile(const std::string& path, const char* name) {
  TXmlNode doc;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  doc.ParseText(text);
  for (size_t i = 0; i < doc.GetChildCount(); ++i) {
    TXmlNode* n = doc.GetChildAt(i);
    TXmlNode* settings = std::strcmp(n->GetName().CStr(), "settings") == 0 ? n : n->GetChild("settings");
    if (settings && settings->GetChild(name)) return settings->GetChild(name)->Text();
  }
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  // suffix starts at the cipher's default and changes only through --suffix or a non-empty suffix
  // in a settings file; when options repeat, the last one wins.
  std::string key, suffix = kDefaultCipherSuffix, file;
  bool keyGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    if ((a == "--key" || a == "--settings" || a == "--suffix") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "--key") key = v;
      else if (a == "--suffix") suffix = v;
      else {
        key = SettingFromFile(v, "encryptionkey");
        std::string s = SettingFromFile(v, "encryptionkeysuffix");
        if (!s.empty()) suffix = s;
        // A settings file without a key is an error rather than a fall-back to the environment.
        if (key.empty()) return Fail("no encryptionkey in " + v);
      }
      keyGiven = true;
    } else if (!a.empty() && a[0] == '-') {
      Usage(stderr);
      return 2;
    } else if (file.empty()) {
      file = a;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (file.empty()) {
    Usage(stderr);
    return 2;
  }
  // The environment variable is consulted only when no key option was given.
  if (!keyGiven && std::getenv("QX_ENCRYPTIONKEY")) key = std::getenv("QX_ENCRYPTIONKEY");
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail("cannot read " + file);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TStringCipher cipher(key, suffix);
  // A file starting with the two characters <> is taken as the older form; anything else is read
  // as a sequence of records.
  if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '>') {
    // The older form: an enciphered inner XML text and its check value.
    std::printf("older XML form (converted when the game next loads it)\n");
    if (key.empty()) {
      // Without a key the older form cannot be deciphered, so its raw bytes are shown as they are.
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
      return 0;
    }
    TXmlNode outer;
    outer.ParseText(bytes);
    TXmlNode* root = outer.GetChildAt(0);
    TXmlNode* d1 = root ? root->GetChild("data1") : nullptr;
    TXmlNode* d2 = root ? root->GetChild("data2") : nullptr;
    if (!d1 || !d2) return Fail("older form without data1 and data2");
    TSharedString inner = cipher.DecryptString(d1->GetAttribute("data").CStr());
    std::string text(inner.CStr(), static_cast<size_t>(inner.Length()));
    TSharedString check = d2->GetAttribute("data");
    // The check value is parsed as a wide signed number and cut to 32 bits, so a stored -1 matches
    // 0xFFFFFFFF. An empty plain text also counts as failure.
    if (text.empty() || static_cast<uint32_t>(std::strtoll(check.CStr(), nullptr, 10)) != PrefsCheckValue(text))
      return Fail("older form fails its check (wrong key or damaged file)");
    std::printf("%s\n", text.c_str());
    return 0;
  }
  size_t pos = 0;
  while (pos < bytes.size()) {
    // The check record ends the listing: once it holds the tool stops, and any bytes after it are
    // not read.
    if (IsPrefsCheckRecord(bytes, pos)) {
      if (!PrefsCheckHolds(bytes, pos)) return Fail("the file fails its check at offset " + std::to_string(pos));
      std::printf("CSUM ok\n");
      return 0;
    }
    // Each record is a 4-byte tag, a 4-byte little-endian length, then that many payload bytes.
    if (bytes.size() - pos < 8) return Fail("truncated record header at offset " + std::to_string(pos));
    std::string tag = bytes.substr(pos, 4);
    uint32_t len = U32(bytes, pos + 4);
    // The length is compared with the bytes left after the header rather than added to pos, so a
    // huge length cannot wrap around.
    if (len < 1 || len > TPrefs::kMaxRecord || bytes.size() - pos - 8 < len)
      return Fail("bad record length " + std::to_string(len) + " at offset " + std::to_string(pos));
    std::string payload = bytes.substr(pos + 8, len), plain;
    // Tags starting with U are stored as plain bytes; all others are deciphered.
    if (tag[0] == 'U') {
      plain = payload;
    } else {
      // The first call passes no output buffer, and its result is used as the plain length that
      // sizes the buffer for the second call. Zero or less is reported as a likely wrong key.
      int n = cipher.Decrypt(payload.data(), static_cast<int>(len), nullptr, 0, false);
      if (n <= 0) return Fail(tag + " record at offset " + std::to_string(pos) + " does not decipher (wrong key?)");
      plain.assign(static_cast<size_t>(n), '\0');
      cipher.Decrypt(payload.data(), static_cast<int>(len), plain.data(), n, false);
    }
    if (tag == "IKEY") {
      std::printf("IKEY %s\n", plain.substr(0, plain.find('\0')).c_str());
    } else if (tag == "USER" && plain.size() == 2) {
      std::printf("USER %u\n", unsigned(static_cast<unsigned char>(plain[0])) | unsigned(static_cast<unsigned char>(plain[1])) << 8);
    } else if (tag == "KVPR" && plain.size() >= 2) {
      // The payload starts with a 2-byte little-endian name length n, then n name bytes whose last
      // is dropped when printed, then the value. For n 4, bytes 2 to 4 print as the name and the
      // value starts at byte 6.
      size_t n = size_t(static_cast<unsigned char>(plain[0])) | size_t(static_cast<unsigned char>(plain[1])) << 8;
      if (n < 1 || plain.size() < n + 2) return Fail("KVPR record at offset " + std::to_string(pos) + " is damaged");
      std::printf("KVPR %s = %s\n", plain.substr(2, n - 1).c_str(), Show(plain.substr(n + 2)).c_str());
    } else {
      return Fail("unknown or damaged " + tag + " record at offset " + std::to_string(pos));
    }
    // Moves past header and payload to the next record; reaching the end without a check record
    // still exits 0.
    pos += 8 + len;
  }
  return 0;
}
