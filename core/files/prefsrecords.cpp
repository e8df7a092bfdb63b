#include "core/files/prefsrecords.h"

#include <bit>
#include <string_view>

#include "core/base/byteorder.h"
#include "core/files/log.h"
#include "core/files/stringcipher.h"
#include "zlib.h"

namespace {

// The file's last record checks the whole file: its tag (of a letter that
// ends every reader's loop), then the number of bytes before it and their
// CRC-32. Each record's own framing misses damage that leaves a record
// readable, such as a changed letter of an enciphered install key.
constexpr char kCheckTag[4] = {'C', 'S', 'U', 'M'};
constexpr uint32_t kCheckPayload = 8;
// After the NUL of the first install key: "this file ends in its check".
constexpr char kCheckedMark[4] = {'C', 'S', 'U', 'M'};

std::string TextBeforeNul(const std::string& s) { return s.substr(0, s.find('\0')); }

// True when a ciphertext holds the start of a slot or of a section: the
// record's length was damaged and runs over the records after it. (Cut at
// a block's end, such a run deciphers and enciphers back to itself, so the
// cipher alone does not tell.) Eight bytes of ciphertext match either by
// chance about once in 2^64 places.
bool HoldsRecordStart(const char* payload, size_t len) {
  const std::string_view text(payload, len);
  if (text.find(std::string_view("USER\x02\0\0\0", 8)) != std::string_view::npos) return true;
  for (size_t at = text.find("IKEY"); at != std::string_view::npos; at = text.find("IKEY", at + 1)) {
    if (len - at < 8) break;
    const uint32_t keyLen = ReadU32LE(payload + at + 4);
    if (keyLen > 0 && keyLen % 8 == 0 && keyLen <= kPrefsMaxRecord) return true;
  }
  return false;
}

}  // namespace

std::string PrefsLowerKey(std::string key) {
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

uint32_t PrefsCrc(const char* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes the length as a 32-bit count.
  while (size > 0) {
    const uInt step = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), step);
    data += step;
    size -= step;
  }
  return static_cast<uint32_t>(crc);
}

bool IsPrefsCheckRecord(const std::string& bytes, size_t pos) {
  return bytes.size() >= pos && bytes.size() - pos >= 4 && bytes.compare(pos, 4, kCheckTag, 4) == 0;
}

bool PrefsCheckHolds(const std::string& bytes, size_t pos) {
  return IsPrefsCheckRecord(bytes, pos) && bytes.size() - pos == 8 + kCheckPayload &&
         ReadU32LE(bytes.data() + pos + 4) == kCheckPayload && ReadU32LE(bytes.data() + pos + 8) == pos &&
         ReadU32LE(bytes.data() + pos + 12) == PrefsCrc(bytes.data(), pos);
}

std::string PrefsFirstKeyText(const std::string& installKey) {
  return installKey + '\0' + std::string(kCheckedMark, sizeof kCheckedMark);
}

std::string PrefsCheckRecord(const std::string& records) {
  std::string out(kCheckTag, sizeof kCheckTag);
  PutU32LE(out, kCheckPayload);
  PutU32LE(out, static_cast<uint32_t>(records.size()));
  PutU32LE(out, PrefsCrc(records.data(), records.size()));
  return out;
}

std::string PrefsKeyRecord(const std::string& text, const TStringCipher& cipher) {
  const std::string plain = text + '\0';
  const int need = cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), nullptr, 0, false);
  std::string out = "IKEY";
  PutU32LE(out, static_cast<uint32_t>(need));
  std::string c(static_cast<size_t>(need), '\0');
  cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), c.data(), need, false);
  return out + c;
}

TPrefsRead ReadPrefsRecords(const std::string& bytes, const TStringCipher& cipher) {
  // A tag one flipped bit away from `name`, or its first letters where the
  // file ends in them.
  auto nearTag = [&](size_t at, const char* name) {
    if (bytes.size() - at < 4) return bytes.compare(at, std::string::npos, name, bytes.size() - at) == 0;
    int bits = 0;
    for (int i = 0; i < 4; ++i) bits += std::popcount(static_cast<unsigned char>(bytes[at + i] ^ name[i]));
    return bits <= 1;
  };
  // The kind of the record at `at` by its whole tag: 'I', 'U' or 'K', 0 for
  // none. The tags (the check's too) lie 7 bits or more apart, so a tag one
  // bit off is that tag damaged, never another's: read by its first letter,
  // a value's record one bit off ("IVPR") named a section that took every
  // later slot.
  static constexpr const char* kTags[] = {"IKEY", "USER", "KVPR"};
  auto kindAt = [&](size_t at) -> char {
    for (const char* name : kTags)
      if (nearTag(at, name)) return name[0];
    return 0;
  };
  auto wholeTag = [&](size_t at) {
    for (const char* name : kTags)
      if (bytes.compare(at, 4, name) == 0) return true;
    return false;
  };
  // One record at `at`: false when it is damaged or the file ends there.
  auto parse = [&](size_t at, char& tag, std::string& plain, size_t& next) -> bool {
    if (at > bytes.size() || bytes.size() - at < 8) return false;
    tag = kindAt(at);
    if (tag == 0) return false;
    const uint32_t len = ReadU32LE(bytes.data() + at + 4);
    if (len < 1 || len > kPrefsMaxRecord || bytes.size() - at - 8 < len) return false;
    const char* payload = bytes.data() + at + 8;
    next = at + 8 + len;
    if (tag == 'U') {
      plain.assign(payload, len);
      return true;
    }
    // A ciphertext is whole cipher blocks.
    if (len % 8 != 0 || HoldsRecordStart(payload, len)) return false;
    const int n = cipher.Decrypt(payload, static_cast<int>(len), nullptr, 0, false);
    if (n <= 0) return false;
    plain.assign(static_cast<size_t>(n), '\0');
    if (cipher.Decrypt(payload, static_cast<int>(len), plain.data(), n, false) != 0) return false;
    // Damage in the last block mostly breaks the padding, which deciphering
    // does not check: enciphered again, a whole record gives its own bytes.
    const int need = cipher.Encrypt(plain.data(), n, nullptr, 0, false);
    if (need != static_cast<int>(len)) return false;
    std::string again(len, '\0');
    return cipher.Encrypt(plain.data(), n, again.data(), need, false) == 0 && again.compare(0, len, payload, len) == 0;
  };
  auto userIndex = [](const std::string& plain, size_t& index) {
    if (plain.size() != 2) return false;
    index = uint32_t(static_cast<unsigned char>(plain[0])) | uint32_t(static_cast<unsigned char>(plain[1])) << 8;
    return index <= kPrefsMaxUserIndex;
  };
  auto keyValue = [](const std::string& plain, std::string& key, std::vector<uint8_t>& value) {
    if (plain.size() < 2) return false;
    const size_t n = uint32_t(static_cast<unsigned char>(plain[0])) | uint32_t(static_cast<unsigned char>(plain[1])) << 8;
    if (n < 1 || plain.size() < n + 2) return false;
    key = TextBeforeNul(plain.substr(2, n - 1));
    value.assign(plain.begin() + static_cast<long>(n + 2), plain.end());
    return true;
  };
  // The check closing the file, its tag whole or one bit off, or cut short:
  // the records before it are all there is.
  auto closingCheck = [&](size_t at) { return bytes.size() - at <= 8 + kCheckPayload && nearTag(at, kCheckTag); };
  // After damage: the next place where a whole record of a known kind, or
  // the check closing the file, begins. Every tag is matched whole, so that
  // the bytes of a ciphertext are not taken for one. Records tried there may
  // overlap: the bytes deciphered in the search are bounded, so that a made-up
  // file cannot hold the start up.
  size_t searchBudget = 4 * bytes.size() + (16u << 20);
  auto resync = [&](size_t from) -> size_t {
    for (size_t at = from; at < bytes.size() && bytes.size() - at >= 8; ++at) {
      if (closingCheck(at)) return at;
      const bool user = bytes.compare(at, 4, "USER") == 0;
      const bool kvpr = bytes.compare(at, 4, "KVPR") == 0;
      if (!user && !kvpr && bytes.compare(at, 4, "IKEY") != 0) continue;
      const size_t len = ReadU32LE(bytes.data() + at + 4);
      if (len > bytes.size() - at - 8) continue;
      if (len > searchBudget) {
        LogPrintf("Preferences: the damaged file is not searched further for whole records");
        return bytes.size();
      }
      searchBudget -= len;
      char tag = 0;
      std::string plain, key;
      size_t next = 0, index = 0;
      std::vector<uint8_t> value;
      if (!parse(at, tag, plain, next)) continue;
      if (user ? userIndex(plain, index) : !kvpr || keyValue(plain, key, value)) return at;
    }
    return bytes.size();
  };

  TPrefsRead out;
  char tag = 0;
  std::string plain;
  size_t pos = 0;
  bool damaged = false, checked = false;
  if (parse(0, tag, plain, pos) && tag == 'I') {
    damaged = !wholeTag(0);
    out.firstKey = TextBeforeNul(plain);
    // A file written with the closing check says so after its first key:
    // such a file without its check was cut short, even at a record's end.
    checked = plain.size() == out.firstKey.size() + 1 + sizeof kCheckedMark &&
              plain.compare(out.firstKey.size() + 1, sizeof kCheckedMark, kCheckedMark, sizeof kCheckedMark) == 0;
  } else {
    // No first key: what follows belongs to no section up to the next key.
    damaged = true;
    pos = resync(1);
  }
  // The section and slot the records fill: none before a section's first
  // key, none before its first "U". Slots are written one after another
  // from 0; another index is a damaged "U" unless damage before it hid the
  // slots between.
  TPrefsReadSection* section = nullptr;
  TPrefsReadSlot* slot = nullptr;
  long lastIndex = -1;
  bool damagedSinceIndex = false;
  auto startSection = [&](bool named, const std::string& name, size_t from, size_t to) {
    section = &out.sections.emplace_back();
    section->named = named;
    section->name = name;
    section->header = bytes.substr(from, to - from);
    slot = nullptr;
    lastIndex = -1;
    damagedSinceIndex = false;
  };
  auto startSlot = [&](long index) {
    slot = &section->slots.emplace_back();
    slot->index = index;
    slot->damaged = index < 0;
  };

  while (pos < bytes.size()) {
    if (closingCheck(pos)) {
      out.ended = true;
      out.whole = !damaged && PrefsCheckHolds(bytes, pos);
      return out;
    }
    const size_t at = pos;
    size_t next = 0, index = 0;
    std::string key;
    std::vector<uint8_t> value;
    bool ok = parse(at, tag, plain, next);
    // Read as its kind's, a record whose tag is one bit off is still damage.
    if (ok && !wholeTag(at)) damaged = true;
    if (ok && tag == 'I') {
      startSection(true, PrefsLowerKey(TextBeforeNul(plain)), at, next);
    } else if (ok && tag == 'U' && userIndex(plain, index)) {
      const bool follows = static_cast<long>(index) == lastIndex + 1 ||
                           (damagedSinceIndex && static_cast<long>(index) > lastIndex + 1);
      if (!section) {
        slot = nullptr;
      } else if (follows) {
        startSlot(static_cast<long>(index));
        lastIndex = static_cast<long>(index);
        damagedSinceIndex = false;
      } else {
        startSlot(-1);
        damaged = damagedSinceIndex = true;
      }
    } else if (ok && tag == 'K' && keyValue(plain, key, value)) {
      // A slot holds each key once: a key it holds already begins the
      // records of a slot whose "USER" record the damage took, which are
      // not to overwrite this slot's values.
      if (slot && slot->values.count(key)) {
        startSlot(-1);
        damaged = damagedSinceIndex = true;
      }
      if (slot) slot->values[key] = std::move(value);
      else if (section) ok = false;  // a value before any slot
    } else {
      ok = false;
    }
    if (ok) {
      pos = next;
      continue;
    }
    // Damage: what it belongs to is lost, what follows is read on.
    damaged = damagedSinceIndex = true;
    if (nearTag(at, kCheckTag) && bytes.size() - at >= 8 + kCheckPayload &&
        ReadU32LE(bytes.data() + at + 4) == kCheckPayload) {
      // A check record out of its place holds no player's values.
      pos = at + 8 + kCheckPayload;
      continue;
    }
    pos = resync(at + 1);
    if (nearTag(at, "IKEY")) {
      // A section whose name could not be read: its records are read on,
      // and its reader decides whose they are.
      startSection(false, std::string(), at, pos);
    } else if (nearTag(at, "USER")) {
      if (section) startSlot(-1);
    } else if (slot) {
      slot->damaged = true;
    }
  }
  // A file that promised its check and ends without it was cut short, its
  // last slot perhaps inside its records; one from before the check ends at
  // its last record.
  if (checked && section && !section->slots.empty()) section->slots.back().damaged = true;
  out.ended = !checked;
  out.whole = !damaged && !checked;
  return out;
}

std::map<std::string, TPrefsSection> PrefsSectionsOf(const TPrefsRead& read) {
  std::map<std::string, TPrefsSection> sections;
  for (const TPrefsReadSection& s : read.sections) {
    if (!s.named) continue;
    TPrefsSection& into = sections[s.name];
    for (const TPrefsReadSlot& slot : s.slots) {
      if (slot.index < 0) continue;
      const size_t index = static_cast<size_t>(slot.index);
      if (into.size() <= index) into.resize(index + 1);
      for (const auto& [key, value] : slot.values) into[index][key] = value;
    }
  }
  return sections;
}
