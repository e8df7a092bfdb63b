#include "core/files/prefs.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend/posix/filelock.h"
#include "backend/posix/posixfiles.h"
#include "backend/posix/process.h"
#include "core/base/byteorder.h"
#include "core/files/file.h"
#include "core/files/filepath.h"
#include "core/files/filesettings.h"
#include "core/files/folderiterator.h"
#include "core/files/log.h"
#include "core/files/xmlnode.h"
#include "zlib.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

TPrefsConfig ConfigFromSettings() {
  TPrefsConfig c;
  c.encryptionKey = GetFileSetting("encryptionkey");
  std::string suffix = GetFileSetting("encryptionkeysuffix");
  if (!suffix.empty()) c.keySuffix = suffix;
  c.installKey = GetFileSetting("installkey");
  return c;
}

// The file's last record checks the whole file: its tag (of a letter that
// ends every reader's loop), then the number of bytes before it and their
// CRC-32. Each record's own framing misses damage that leaves a record
// readable, such as a changed letter of an enciphered install key.
constexpr char kCheckTag[4] = {'C', 'S', 'U', 'M'};
constexpr uint32_t kCheckPayload = 8;
// After the NUL of the first install key: "this file ends in its check".
constexpr char kCheckedMark[4] = {'C', 'S', 'U', 'M'};

uint32_t FileCrc(const char* data, size_t size) {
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

std::string TextUpToNul(const std::string& s) { return s.substr(0, s.find('\0')); }

// A player's name as the slot holds it; empty when it holds none.
std::string NameIn(const std::map<std::string, std::vector<uint8_t>>& slot) {
  auto named = slot.find("name");
  return named == slot.end() ? std::string() : TextUpToNul(std::string(named->second.begin(), named->second.end()));
}

// Names for a log line: 'Ann', 'Bob'.
std::string QuotedNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "'" : ", '") + name + "'";
  return text;
}

std::vector<uint8_t> TextValue(const std::string& s) {
  std::vector<uint8_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

// How long a save waits for another copy of the game that is saving into the
// same folder.
constexpr int kSaveLockWaitMs = 10000;
// Kept-aside copies beyond this many refuse further saves rather than lose one.
constexpr int kMaxAsideCopies = 1000;
// Slots a single write may add past the last stored one (players are added one by one).
constexpr size_t kMaxSlotsAddedAtOnce = 1024;

// Writes bytes to `path` through a temporary file renamed over it. The
// temporary name is unique, so that two processes never write the same one.
// With `sync` the bytes reach the disk before the rename, and only when they
// replace a file: a first file has no older copy to lose, and one cut short
// by a power cut is kept aside at the next start like any damaged file. That
// spares a first start its wait for the disk.
bool WriteReplacing(const std::string& path, const std::string& bytes, bool sync) {
  static unsigned counter = 0;
  const std::string tmp = path + ".tmp." + std::to_string(posixfs::ProcessId()) + "." +
                          std::to_string(++counter);
  const bool replacing = sync && posixfs::Access(path, 0);
  std::FILE* f = posixfs::OpenRegularFile(tmp, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  ok = ok && (!replacing || posixfs::SyncFile(tmp)) && posixfs::RenameFile(tmp, path);
  if (!ok) posixfs::DeleteFile(tmp);
  return ok;
}

// A save killed between writing its temporary file and the rename leaves
// "<file>.tmp.<pid>.<n>" behind. Once that process is gone nobody finishes
// it; a start has none of its own in flight, so its own id counts as gone.
void RemoveStaleTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = path.substr(0, slash);
  const std::string prefix = path.substr(slash + 1) + ".tmp.";
  TFolderIterator files(folder);
  std::string name;
  while (files.Next(name)) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 9 || dot + 1 == rest.size() ||
        rest.find_first_not_of("0123456789.") != std::string::npos || rest.find('.', dot + 1) != std::string::npos)
      continue;
    const int pid = std::stoi(rest.substr(0, dot));
    if (pid != posixfs::ProcessId() && posixprocess::IsProcessRunning(pid)) continue;
    if (posixfs::DeleteFile(folder + "/" + name))
      LogPrintf("Removed %s, left by a save that did not finish", name.c_str());
  }
}

// The first free name for a copy kept aside: "x.bad", then "x.bad.1", ...
// Empty when all are taken. Earlier copies are never overwritten.
std::string FreeAsideName(const std::string& path) {
  const std::string base = path + ".bad";
  if (!posixfs::Exists(base)) return base;
  for (int i = 1; i < kMaxAsideCopies; ++i) {
    std::string name = base + "." + std::to_string(i);
    if (!posixfs::Exists(name)) return name;
  }
  return std::string();
}

}  // namespace

bool IsPrefsCheckRecord(const std::string& bytes, size_t pos) {
  return bytes.size() >= pos && bytes.size() - pos >= 4 && bytes.compare(pos, 4, kCheckTag, 4) == 0;
}

bool PrefsCheckHolds(const std::string& bytes, size_t pos) {
  return IsPrefsCheckRecord(bytes, pos) && bytes.size() - pos == 8 + kCheckPayload &&
         ReadU32LE(bytes.data() + pos + 4) == kCheckPayload && ReadU32LE(bytes.data() + pos + 8) == pos &&
         ReadU32LE(bytes.data() + pos + 12) == FileCrc(bytes.data(), pos);
}

uint32_t PrefsCheckValue(const std::string& text) {
  uint32_t check = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
    check ^= b << (8 * (i % 4));
  }
  return check;
}

TPrefs::TPrefs(bool save) : TPrefs(save, ConfigFromSettings()) {}

TPrefs::TPrefs(bool save, const TPrefsConfig& config)
    : cipher_(config.encryptionKey, config.keySuffix),
      encryptionKey_(config.encryptionKey),
      path_(config.path),
      installKey_(config.installKey.empty() ? "unknown" : config.installKey),
      save_(save) {
  if (encryptionKey_.empty()) {
    LogPrintf("ERROR: No encryption key set before TPrefs construction!");
    // A file saved under the filler key cannot be read once the key is back,
    // so nothing is saved: the players live in memory until the next start.
    if (save_) LogErrorPrintf("Preferences: without an encryption key nothing is saved this time");
    save_ = false;
  }
  if (save_) {
    const TFileTarget target = TranslatePath(path_, false);
    if (target.kind == TFileTarget::kDisk) {
      RemoveStaleTemporaries(target.path);
      RemoveStaleTemporaries(target.path + ".copy");
    }
  }
  Load();
}

TPrefs::InstallFile TPrefs::ReadInstallFile(std::string& text) const {
  text.clear();
  if (!FileReadAll("install.txt", text, kFileReadText, 65536)) return InstallFile::kMissing;
  return text.empty() ? InstallFile::kEmpty : InstallFile::kText;
}

void TPrefs::SelectSection() {
  installKey_ = Lower(installKey_);
  sections_[installKey_];
}

void TPrefs::Load() {
  sections_.clear();
  lostNames_.clear();
  restoredNames_.clear();
  incomplete_ = false;
  restored_ = false;
  moveAside_ = false;
  std::string installText;
  InstallFile install = ReadInstallFile(installText);
  if (install == InstallFile::kText) installKey_ = installText;
  SelectSection();
  const FileRead read = LoadFile(install, installText);
  // A file that is missing (a save was killed between setting the damaged
  // file aside and writing) or damaged takes everything from the copy.
  if ((read == FileRead::kMissing || incomplete_) && HasKey()) RestoreFromCopy(install);
  if (!restored_ && !lostNames_.empty())
    LogPrintf("Preferences: left out, their records being damaged: %s", QuotedNames(lostNames_).c_str());
  if (read == FileRead::kOlderForm) Save();
}

TPrefs::FileRead TPrefs::LoadFile(InstallFile install, const std::string& installText) {
  // A store that never saves never moves a file aside: the log says so.
  const char* aside = save_ ? "it is kept as prefs.dat.bad" : "it is left as it is";
  std::string bytes;
  if (!FileReadAll(path_, bytes, kFileReadBinary, 1u << 30)) {
    // A file that is there but cannot be read is moved aside, never overwritten.
    TFileTarget target = TranslatePath(path_, false);
    if (target.kind != TFileTarget::kDisk || !posixfs::Exists(target.path)) return FileRead::kMissing;
    LogPrintf("Preferences file %s cannot be read; %s", path_.c_str(), aside);
    incomplete_ = true;
    moveAside_ = true;
    return FileRead::kRecords;
  }
  if (bytes.empty()) {
    // Left by a save that was cut short: not a new install.
    LogPrintf("Preferences file %s is empty; %s", path_.c_str(), aside);
    incomplete_ = true;
    moveAside_ = true;
    return FileRead::kRecords;
  }
  const bool olderForm = bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '>';
  if (encryptionKey_.empty() && !olderForm) {
    // Deciphered with filler letters, a whole file would look damaged.
    LogPrintf("Preferences file %s is enciphered and there is no key to read it; it is left as it is",
              path_.c_str());
    return FileRead::kUnread;
  }
  if (olderForm) {
    LoadXml(bytes, install, installText);
    moveAside_ = incomplete_;
    return FileRead::kOlderForm;
  }
  LoadRecords(bytes, install);
  if (incomplete_) {
    moveAside_ = true;
    LogPrintf("Preferences file %s is damaged (it was not read whole); %s", path_.c_str(), aside);
  }
  return FileRead::kRecords;
}

void TPrefs::RestoreFromCopy(InstallFile install) {
  std::string bytes;
  if (!FileReadAll(CopyPath(), bytes, kFileReadBinary, 1u << 30)) return;
  std::map<std::string, Section> copy;
  std::string firstKey;
  if (bytes.empty() || ReadRecords(bytes, copy, firstKey) != RecordsRead::kWhole) {
    LogPrintf("Preferences: the copy %s is damaged too; it is not used", CopyPath().c_str());
    return;
  }
  if (install == InstallFile::kEmpty) installKey_ = firstKey;
  installKey_ = Lower(installKey_);
  // The players whose records the file did not give as the copy holds them
  // are told of as restored; players the copy lacks (it is one save behind
  // when a save was killed between the two) as lost.
  const Section& kept = copy[installKey_];
  const Section& read = sections_[installKey_];
  std::vector<std::string> restored, lost;
  for (size_t i = 1; i < kept.size(); ++i)
    if ((i >= read.size() || read[i] != kept[i]) && !NameIn(kept[i]).empty()) restored.push_back(NameIn(kept[i]));
  for (size_t i = std::max<size_t>(kept.size(), 1); i < read.size(); ++i)
    if (!NameIn(read[i]).empty()) lost.push_back(NameIn(read[i]));
  sections_ = std::move(copy);
  SelectSection();
  restored_ = true;
  restoredNames_ = std::move(restored);
  lostNames_ = std::move(lost);
  LogPrintf("Preferences: every value is taken from the copy %s; the players whose records differed: %s",
            CopyPath().c_str(), restoredNames_.empty() ? "none" : QuotedNames(restoredNames_).c_str());
}

void TPrefs::LoadRecords(const std::string& bytes, InstallFile install) {
  std::string firstKey;
  RecordDamage damage;
  const RecordsRead read = ReadRecords(bytes, sections_, firstKey, &damage);
  if (install == InstallFile::kEmpty) {
    if (!firstKey.empty()) {
      installKey_ = firstKey;
    } else {
      // A damaged first key leaves the choice to the only section with players, if there is one.
      const std::string* only = nullptr;
      int filled = 0;
      for (const auto& [name, slots] : sections_)
        if (!slots.empty()) only = &name, ++filled;
      if (filled == 1) installKey_ = *only;
    }
    SelectSection();
  }
  if (read == RecordsRead::kStopped) incomplete_ = true;
  // A player some of whose records are damaged is left out whole: the
  // values that were read would be a mix of old and missing ones. The
  // global slot keeps what it holds (each value is whole in itself).
  for (auto& [name, slots] : damage.slots) {
    auto section = sections_.find(name);
    if (section == sections_.end()) continue;
    for (size_t index : slots) {
      if (index == 0 || index >= section->second.size()) continue;
      Slot& slot = section->second[index];
      if (slot.empty()) continue;  // a slot whose records were all lost
      if (name == installKey_) {
        const std::string lost = NameIn(slot);
        if (!lost.empty()) lostNames_.push_back(lost);
        LogPrintf("Preferences: the records of player %zu ('%s') are damaged", index - 1, lost.c_str());
      }
      slot.clear();
    }
  }
  auto names = damage.names.find(installKey_);
  if (names != damage.names.end())
    for (const std::string& lost : names->second) {
      LogPrintf("Preferences: the records of player '%s' are damaged", lost.c_str());
      lostNames_.push_back(lost);
    }
}

TPrefs::RecordsRead TPrefs::ReadRecords(const std::string& bytes, std::map<std::string, Section>& into,
                                        std::string& firstKey, RecordDamage* damage) const {
  // One record at `at`: false when it is damaged or the file ends there.
  auto parse = [&](size_t at, char& tag, std::string& plain, size_t& next) -> bool {
    if (at > bytes.size() || bytes.size() - at < 8) return false;
    tag = bytes[at];
    const uint32_t len = ReadU32LE(bytes.data() + at + 4);
    if (len < 1 || len > kMaxRecord || bytes.size() - at - 8 < len) return false;
    const char* payload = bytes.data() + at + 8;
    next = at + 8 + len;
    if (tag == 'U') {
      plain.assign(payload, len);
      return true;
    }
    // A ciphertext is whole cipher blocks.
    if (len % 8 != 0) return false;
    const int n = cipher_.Decrypt(payload, static_cast<int>(len), nullptr, 0, false);
    if (n <= 0) return false;
    plain.assign(static_cast<size_t>(n), '\0');
    if (cipher_.Decrypt(payload, static_cast<int>(len), plain.data(), n, false) != 0) return false;
    // Damage in the last block mostly breaks the padding, which deciphering
    // does not check: enciphered again, a whole record gives its own bytes.
    const int need = cipher_.Encrypt(plain.data(), n, nullptr, 0, false);
    if (need != static_cast<int>(len)) return false;
    std::string again(len, '\0');
    return cipher_.Encrypt(plain.data(), n, again.data(), need, false) == 0 && again.compare(0, len, payload, len) == 0;
  };
  auto userIndex = [](const std::string& plain, size_t& index) {
    if (plain.size() != 2) return false;
    index = uint32_t(static_cast<unsigned char>(plain[0])) | uint32_t(static_cast<unsigned char>(plain[1])) << 8;
    return index <= kMaxUserIndex;
  };
  auto keyValue = [](const std::string& plain, std::string& key, std::vector<uint8_t>& value) {
    if (plain.size() < 2) return false;
    const size_t n = uint32_t(static_cast<unsigned char>(plain[0])) | uint32_t(static_cast<unsigned char>(plain[1])) << 8;
    if (n < 1 || plain.size() < n + 2) return false;
    key = TextUpToNul(plain.substr(2, n - 1));
    value.assign(plain.begin() + static_cast<long>(n + 2), plain.end());
    return true;
  };
  // A tag one flipped bit away from `name`, or its first letters where the
  // file ends in them.
  auto nearTag = [&](size_t at, const char* name) {
    if (bytes.size() - at < 4) return bytes.compare(at, std::string::npos, name, bytes.size() - at) == 0;
    int bits = 0;
    for (int i = 0; i < 4; ++i) bits += std::popcount(static_cast<unsigned char>(bytes[at + i] ^ name[i]));
    return bits <= 1;
  };
  // The check closing the file, its tag whole or one bit off, or cut short:
  // the records before it are all there is.
  auto closingCheck = [&](size_t at) {
    return bytes.size() - at <= 8 + kCheckPayload && nearTag(at, kCheckTag);
  };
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

  char tag = 0;
  std::string plain;
  size_t pos = 0;
  bool damaged = false, checked = false, sectionKnown = true;
  std::string section;
  firstKey.clear();
  if (parse(0, tag, plain, pos) && tag == 'I') {
    firstKey = TextUpToNul(plain);
    // A file written with the closing check says so after its first key:
    // such a file without its check was cut short, even at a record's end.
    checked = plain.size() == firstKey.size() + 1 + sizeof kCheckedMark &&
              plain.compare(firstKey.size() + 1, sizeof kCheckedMark, kCheckedMark, sizeof kCheckedMark) == 0;
    section = Lower(firstKey);
  } else {
    // No first key: what follows belongs to no known section up to the next key.
    damaged = true;
    sectionKnown = false;
    pos = resync(1);
  }
  // The slot the records fill: none before a section's first "U"; after a
  // damaged "U" the records go to a slot of their own whose place the next
  // "U" tells (`unknown`).
  size_t slot = 0;
  bool haveSlot = false, unknown = false, slotDamaged = false;
  long lastIndex = -1;
  bool damagedSinceIndex = false;
  Slot loose;
  RecordDamage scratch;
  RecordDamage& found = damage ? *damage : scratch;

  // The records since the last "U" end; `next` is the index that follows
  // (-1 at a section's or the file's end).
  auto closeSlot = [&](long next) {
    if (unknown) {
      // Records of a player whose "U" was damaged: its own player when they
      // hold a name, else the rest of the slot before.
      auto named = loose.find("name");
      if (named != loose.end()) {
        const std::string lost = TextUpToNul(std::string(named->second.begin(), named->second.end()));
        if (!lost.empty()) found.names[section].push_back(lost);
        if (next == lastIndex + 2) found.slots[section].insert(static_cast<size_t>(lastIndex + 1));
      } else if (lastIndex >= 0 && !loose.empty()) {
        found.slots[section].insert(static_cast<size_t>(lastIndex));
      } else if (next == 1) {
        // The global slot's "U": its values are whole in themselves.
        Section& s = into[section];
        if (s.empty()) s.resize(1);
        for (auto& [key, value] : loose) s[0][key] = std::move(value);
      }
    } else if (haveSlot && slotDamaged) {
      found.slots[section].insert(slot);
    }
    loose.clear();
    unknown = haveSlot = slotDamaged = false;
  };

  while (pos < bytes.size()) {
    // The check closes the file; a file from before it had none.
    if (closingCheck(pos)) {
      closeSlot(-1);
      return !damaged && PrefsCheckHolds(bytes, pos) ? RecordsRead::kWhole : RecordsRead::kStopped;
    }
    const size_t at = pos;
    size_t next = 0, index = 0;
    std::string key;
    std::vector<uint8_t> value;
    bool ok = parse(at, tag, plain, next);
    if (ok && tag == 'I') {
      closeSlot(-1);
      section = Lower(TextUpToNul(plain));
      into[section];
      sectionKnown = true;
      lastIndex = -1;
      damagedSinceIndex = false;
    } else if (ok && tag == 'U' && userIndex(plain, index)) {
      // Slots are written one after another from 0; another index is a
      // damaged "U" unless damage before it hid the slots between.
      const bool follows = static_cast<long>(index) == lastIndex + 1 ||
                           (damagedSinceIndex && static_cast<long>(index) > lastIndex + 1);
      if (!sectionKnown) {
        haveSlot = false;
      } else if (follows) {
        closeSlot(static_cast<long>(index));
        Section& s = into[section];
        if (s.size() <= index) s.resize(index + 1);
        slot = index;
        haveSlot = true;
        lastIndex = static_cast<long>(index);
        damagedSinceIndex = false;
      } else {
        closeSlot(-1);
        unknown = true;
        damaged = damagedSinceIndex = true;
      }
    } else if (ok && tag == 'K' && keyValue(plain, key, value)) {
      if (!sectionKnown) {
      } else if (unknown) {
        loose[key] = std::move(value);
      } else if (haveSlot) {
        into[section][slot][key] = std::move(value);
      } else {
        ok = false;  // a value before any slot
      }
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
    if (nearTag(at, "IKEY")) {
      // The section the following records belong to is not known.
      closeSlot(-1);
      sectionKnown = false;
    } else if (nearTag(at, "USER")) {
      closeSlot(-1);
      unknown = sectionKnown;
    } else if (haveSlot) {
      slotDamaged = true;
    }
    pos = resync(at + 1);
  }
  closeSlot(-1);
  // A file that promised its check and ends without it was cut short.
  return damaged || checked ? RecordsRead::kStopped : RecordsRead::kWhole;
}

bool TPrefs::MoveDamagedFileAside(const std::string& path) {
  // Renamed, never copied: a link stays a link (its target untouched) and a
  // huge file costs nothing. Another copy of the game may have replaced the
  // damaged file with a whole one since: that one stays.
  std::string bytes;
  std::map<std::string, Section> onDisk;
  std::string firstKey;
  if (posixfs::Exists(path) &&
      !(FileReadAll(path_, bytes, kFileReadBinary, 1u << 30) && !bytes.empty() &&
        ReadRecords(bytes, onDisk, firstKey) == RecordsRead::kWhole)) {
    const std::string aside = FreeAsideName(path);
    if (aside.empty() || !posixfs::RenameFile(path, aside)) {
      LogErrorPrintf("Preferences: cannot move the damaged file %s aside; not saving", path.c_str());
      return false;
    }
    LogPrintf("Preferences: the damaged file is kept as %s", aside.c_str());
  }
  moveAside_ = false;
  return true;
}

void TPrefs::TakeOtherSectionsFromDisk() {
  std::string bytes;
  if (!FileReadAll(path_, bytes, kFileReadBinary, 1u << 30) || bytes.empty()) return;
  std::map<std::string, Section> onDisk;
  std::string firstKey;
  // Only a file that reads whole is trusted; otherwise ours is written as it is.
  if (ReadRecords(bytes, onDisk, firstKey) != RecordsRead::kWhole) return;
  for (auto& [name, section] : onDisk)
    if (name != installKey_) sections_[name] = std::move(section);
}

void TPrefs::LoadXml(const std::string& bytes, InstallFile install, const std::string& installText) {
  std::string inner;
  if (encryptionKey_.empty()) {
    inner = bytes;
  } else {
    TXmlNode outer;
    outer.ParseText(bytes);
    TXmlNode* root = outer.GetChildAt(0);
    TXmlNode* d1 = root ? root->GetChild("data1") : nullptr;
    TXmlNode* d2 = root ? root->GetChild("data2") : nullptr;
    if (!d1 || !d2) {
      incomplete_ = true;
      return;
    }
    TSharedString plain = cipher_.DecryptString(d1->GetAttribute("data").CStr());
    inner.assign(plain.CStr(), static_cast<size_t>(plain.Length()));
    // The check value may have been written signed or unsigned.
    const TSharedString check = d2->GetAttribute("data");
    const char* written = check.CStr();
    char* end = nullptr;
    long long value = std::strtoll(written, &end, 10);
    if (inner.empty() || end == written || *end != '\0' ||
        static_cast<uint32_t>(value) != PrefsCheckValue(inner)) {
      LogPrintf("Older preferences file failed its check; %s",
                save_ ? "it is kept as prefs.dat.bad" : "it is left as it is");
      incomplete_ = true;
      return;
    }
  }
  TXmlNode doc;
  doc.ParseText(inner);
  std::vector<TXmlNode*> installs;
  for (size_t i = 0; i < doc.GetChildCount(); ++i) {
    TXmlNode* c = doc.GetChildAt(i);
    if (c->Name() == "install") installs.push_back(c);
    else if (c->Name().empty())
      for (size_t k = 0; k < c->GetChildCount(); ++k)
        if (c->GetChildAt(k)->Name() == "install") installs.push_back(c->GetChildAt(k));
  }
  if (install == InstallFile::kEmpty && !installs.empty())
    installKey_ = installs[0]->GetAttribute("qxinstallkey").CStr();
  else if (install == InstallFile::kText)
    installKey_ = installText;
  for (TXmlNode* in : installs) {
    Section& s = sections_[Lower(in->GetAttribute("qxinstallkey").CStr())];
    s.clear();
    for (size_t i = 0; i < in->GetChildCount(); ++i) {
      TXmlNode* c = in->GetChildAt(i);
      s.resize(i + 1);
      for (size_t a = 0; a < c->GetAttributeCount(); ++a) {
        const TXmlAttribute& attr = c->GetAttributeAt(a);
        s[i][attr.name] = TextValue(attr.value);
      }
    }
  }
  SelectSection();
}

TPrefs::Slot* TPrefs::SlotFor(int u, bool create) {
  if (u < -1) {
    LogPrintf("Preferences: user index %d refused", u);
    return nullptr;
  }
  Section& s = sections_[installKey_];
  // Widened before the step: the largest index must not overflow.
  const size_t index = static_cast<size_t>(u) + 1;
  if (s.size() <= index) {
    if (!create) return nullptr;
    // A damaged index must not make the store allocate billions of slots.
    if (index - s.size() > kMaxSlotsAddedAtOnce) {
      LogPrintf("Preferences: user index %d is far past the %zu stored; refused", u, s.size());
      return nullptr;
    }
    s.resize(index + 1);
  }
  return &s[index];
}

const TPrefs::Slot* TPrefs::SlotFor(int u) const {
  if (u < -1) return nullptr;
  auto it = sections_.find(installKey_);
  const size_t index = static_cast<size_t>(u) + 1;
  if (it == sections_.end() || it->second.size() <= index) return nullptr;
  return &it->second[index];
}

TSharedString TPrefs::GetString(const char* key, const char* defaultValue, int u) const {
  const Slot* slot = SlotFor(u);
  if (slot) {
    auto it = slot->find(key ? key : "");
    if (it != slot->end()) {
      const auto& v = it->second;
      size_t len = 0;
      while (len < v.size() && v[len]) ++len;
      return TSharedString(reinterpret_cast<const char*>(v.data()), static_cast<int>(len));
    }
  }
  return TSharedString(defaultValue ? defaultValue : "");
}

int TPrefs::GetInt(const char* key, int defaultValue, int u) const {
  char def[16];
  std::snprintf(def, sizeof def, "%d", defaultValue);
  return std::atoi(GetString(key, def, u).CStr());
}

int TPrefs::GetData(const char* key, void* buffer, int size, int u) const {
  const Slot* slot = SlotFor(u);
  if (!slot) return -1;
  auto it = slot->find(key ? key : "");
  if (it == slot->end()) return -1;
  const int len = static_cast<int>(it->second.size());
  if (!buffer || size < len) return len;
  if (len) std::memcpy(buffer, it->second.data(), it->second.size());
  return 0;
}

void TPrefs::SetData(const char* key, const void* data, int length, int u, bool saveNow) {
  Slot* slot = SlotFor(u, true);
  if (!slot || length < 0 || (length > 0 && !data)) return;
  const auto* p = static_cast<const uint8_t*>(data);
  (*slot)[key ? key : ""] = std::vector<uint8_t>(p, p + length);
  if (saveNow) Save();
}

void TPrefs::SetString(const char* key, const char* value, int u, bool saveNow) {
  std::vector<uint8_t> v = TextValue(value ? value : "");
  SetData(key, v.data(), static_cast<int>(v.size()), u, saveNow);
}

void TPrefs::SetInt(const char* key, int value, int u, bool saveNow) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetString(key, text, u, saveNow);
}

int TPrefs::GetUserCount() const {
  auto it = sections_.find(installKey_);
  return it == sections_.end() || it->second.empty() ? 0 : static_cast<int>(it->second.size()) - 1;
}

void TPrefs::DeleteUser(int u) {
  if (u < 0 || u >= GetUserCount()) return;
  Section& s = sections_[installKey_];
  s.erase(s.begin() + u + 1);
}

std::string TPrefs::BuildFile() const {
  std::string out;
  auto record = [&](const char* tag, const std::string& plain, bool encipher) {
    out.append(tag, 4);
    if (!encipher) {
      PutU32LE(out, static_cast<uint32_t>(plain.size()));
      out += plain;
      return;
    }
    int need = cipher_.Encrypt(plain.data(), static_cast<int>(plain.size()), nullptr, 0, false);
    std::string c(static_cast<size_t>(need), '\0');
    cipher_.Encrypt(plain.data(), static_cast<int>(plain.size()), c.data(), need, false);
    PutU32LE(out, static_cast<uint32_t>(c.size()));
    out += c;
  };
  // The first key's record says that the file ends in its check.
  record("IKEY", installKey_ + '\0' + std::string(kCheckedMark, sizeof kCheckedMark), true);
  for (const auto& [name, section] : sections_) {
    record("IKEY", name + '\0', true);
    if (section.size() > kMaxUserIndex + 1)
      LogErrorPrintf("Preferences: install '%s' holds %zu players; those past %u are not saved", name.c_str(),
                     section.size() - 1, kMaxUserIndex);
    for (size_t i = 0; i < section.size() && i <= kMaxUserIndex; ++i) {
      std::string index{static_cast<char>(i & 0xFF), static_cast<char>(i >> 8)};
      record("USER", index, false);
      for (const auto& [key, value] : section[i]) {
        // Keys longer than a 16-bit count, or values beyond a record, cannot be stored.
        if (key.size() + 1 > 0xFFFF || key.size() + value.size() + 3 > kMaxRecord - 8) {
          LogPrintf("Preferences: value %s too large to save", key.c_str());
          continue;
        }
        std::string plain;
        const size_t n = key.size() + 1;
        plain.push_back(static_cast<char>(n & 0xFF));
        plain.push_back(static_cast<char>(n >> 8));
        plain += key;
        plain.push_back('\0');
        plain.append(value.begin(), value.end());
        record("KVPR", plain, true);
      }
    }
  }
  const uint32_t covered = static_cast<uint32_t>(out.size());
  const uint32_t crc = FileCrc(out.data(), out.size());
  out.append(kCheckTag, 4);
  PutU32LE(out, kCheckPayload);
  PutU32LE(out, covered);
  PutU32LE(out, crc);
  return out;
}

bool TPrefs::Save() {
  if (!save_) return false;
  if (WriteFile()) return true;
  ++failedSaves_;
  return false;
}

bool TPrefs::WriteFile() {
  TFileTarget target = TranslatePath(path_, false);
  if (target.kind != TFileTarget::kDisk) {
    LogErrorPrintf("Preferences: cannot save to %s", path_.c_str());
    return false;
  }
  MakeParentFolders(target.path);
  // Another copy of the game may share the folder: one save at a time.
  posixfs::FileLock lock(target.path + ".lock", kSaveLockWaitMs);
  if (!lock.Held()) {
    LogErrorPrintf("Preferences: cannot lock %s for saving; not saving", target.path.c_str());
    return false;
  }
  if (moveAside_ && !MoveDamagedFileAside(target.path)) return false;
  // Another install sharing the folder may have saved its players since we
  // loaded: keep its sections as they are now.
  TakeOtherSectionsFromDisk();
  const std::string bytes = BuildFile();
  if (!WriteReplacing(target.path, bytes, true)) {
    LogErrorPrintf("Preferences: saving %s failed; progress is not saved", target.path.c_str());
    return false;
  }
  // The copy is written only once the file is whole on disk, so that one of
  // the two always is. It need not wait for the disk: the file did. A copy
  // that could not be written is removed, never left to bring back older
  // values.
  const std::string copy = target.path + ".copy";
  if (!WriteReplacing(copy, bytes, false)) {
    const bool removed = !posixfs::Exists(copy) || posixfs::DeleteFile(copy);
    LogPrintf("Preferences: the copy %s could not be written; %s", copy.c_str(),
              removed ? "no older one is left" : "the older one cannot be removed either");
  }
  return true;
}
