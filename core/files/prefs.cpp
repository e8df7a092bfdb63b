#include "core/files/prefs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "backend/posix/filelock.h"
#include "backend/posix/posixfiles.h"
#include "backend/posix/process.h"
#include "core/base/byteorder.h"
#include "core/files/file.h"
#include "core/files/filepath.h"
#include "core/files/filesettings.h"
#include "core/files/folderiterator.h"
#include "core/files/installlock.h"
#include "core/files/log.h"
#include "core/files/prefsownvalues.h"
#include "core/files/prefsrepair.h"
#include "core/files/xmlnode.h"

namespace {

TPrefsConfig ConfigFromSettings() {
  TPrefsConfig c;
  c.encryptionKey = GetFileSetting("encryptionkey");
  std::string suffix = GetFileSetting("encryptionkeysuffix");
  if (!suffix.empty()) c.keySuffix = suffix;
  c.installKey = GetFileSetting("installkey");
  return c;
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
      MakeParentFolders(target.path);  // a first start may have no folder yet
      const FileRead read = LoadHoldingSection(target.path);
      if (heldByAnotherCopy_) return;
      RemoveStaleTemporaries(target.path);
      RemoveStaleTemporaries(target.path + ".copy");
      if (read == FileRead::kOlderForm) Save();
      return;
    }
  }
  Load();
}

TPrefs::~TPrefs() = default;

// The lock is taken before the file is read: a copy that read it first
// could save what it read over the saves of a copy that ended meanwhile.
// Only an empty install.txt must read the file to know its section (the
// file's first): it reads under the save lock, which every save holds, so
// that no save can change the first section before its lock is had.
TPrefs::FileRead TPrefs::LoadHoldingSection(const std::string& filePath) {
  std::string installText;
  const InstallFile install = ReadInstallFile(installText);
  if (install != InstallFile::kEmpty) {
    if (!TakeSectionLock(filePath, install == InstallFile::kText ? installText : installKey_))
      return FileRead::kUnread;
    return LoadFiles();
  }
  const posixfs::FileLock saving(filePath + ".lock", kSaveLockWaitMs);
  if (!saving.Held())
    LogPrintf("Preferences: %s.lock stays held; this copy chooses its section of the players' file without it",
              filePath.c_str());
  const FileRead read = LoadFiles();
  if (TakeSectionLock(filePath, installKey_)) return read;
  ForgetLoaded();
  return FileRead::kUnread;
}

bool TPrefs::TakeSectionLock(const std::string& filePath, const std::string& section) {
  installLock_ = std::make_unique<TInstallLock>(filePath, section);
  switch (installLock_->GetState()) {
    case TInstallLock::State::kHeld:
      return true;
    case TInstallLock::State::kUnavailable:
      // Without it the players are as safe as before it existed: the game goes on.
      LogPrintf("ERROR: Preferences: the lock %s, which keeps a second copy off this section of the players' file, "
                "cannot be taken; going on without it",
                installLock_->Path().c_str());
      return true;
    case TInstallLock::State::kBusy:
      break;
  }
  LogPrintf("Preferences: another copy is running with the section '%s' of the players' file in %s; this copy "
            "neither plays nor saves the players",
            PrefsLowerKey(section).c_str(), FolderOnDisk().c_str());
  installLock_.reset();
  heldByAnotherCopy_ = true;
  save_ = false;
  return false;
}

std::string TPrefs::FolderOnDisk() const {
  const TFileTarget target = TranslatePath(path_, false);
  if (target.kind != TFileTarget::kDisk) return std::string();
  const size_t slash = target.path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.path.substr(0, slash);
}

TPrefs::InstallFile TPrefs::ReadInstallFile(std::string& text) const {
  text.clear();
  if (!FileReadAll("install.txt", text, kFileReadText, 65536)) return InstallFile::kMissing;
  return text.empty() ? InstallFile::kEmpty : InstallFile::kText;
}

void TPrefs::SelectSection() {
  installKey_ = PrefsLowerKey(installKey_);
  sections_[installKey_];
}

void TPrefs::ForgetLoaded() {
  sections_.clear();
  lostNames_.clear();
  restoredNames_.clear();
  olderNames_.clear();
  incomplete_ = false;
  foundWhole_ = false;
  foundOthersOnly_ = false;
  restored_ = false;
  accounted_ = true;
  moveAside_ = false;
}

void TPrefs::Load() {
  if (LoadFiles() == FileRead::kOlderForm) Save();
}

TPrefs::FileRead TPrefs::LoadFiles() {
  ForgetLoaded();
  std::string installText;
  InstallFile install = ReadInstallFile(installText);
  if (install == InstallFile::kText) installKey_ = installText;
  SelectSection();
  TPrefsRead damaged;
  const FileRead read = LoadFile(install, installText, damaged);
  // A file that is missing (a save was killed between setting the damaged
  // file aside and writing) or damaged is made good with the copy.
  if ((read == FileRead::kMissing || incomplete_) && HasKey())
    Repair(install, std::move(damaged), read == FileRead::kMissing);
  foundWhole_ = (read == FileRead::kRecords || read == FileRead::kOlderForm) && !incomplete_;
  return read;
}

TPrefs::FileRead TPrefs::LoadFile(InstallFile install, const std::string& installText, TPrefsRead& damaged) {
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
  TPrefsRead read = ReadPrefsRecords(bytes, cipher_);
  if (install == InstallFile::kEmpty && !read.firstKey.empty()) installKey_ = read.firstKey;
  if (read.whole) {
    sections_ = PrefsSectionsOf(read);
    RemoveMadePrefsValues(sections_);
    foundOthersOnly_ = !sections_.empty() && sections_.count(PrefsLowerKey(installKey_)) == 0;
    SelectSection();
    return FileRead::kRecords;
  }
  incomplete_ = true;
  moveAside_ = true;
  LogPrintf("Preferences file %s is damaged (it was not read whole); %s", path_.c_str(), aside);
  damaged = std::move(read);
  return FileRead::kRecords;
}

void TPrefs::Repair(InstallFile install, TPrefsRead file, bool missing) {
  std::map<std::string, Section> copy;
  bool copyWhole = false;
  std::string bytes;
  if (FileReadAll(CopyPath(), bytes, kFileReadBinary, 1u << 30)) {
    TPrefsRead read;
    if (!bytes.empty()) read = ReadPrefsRecords(bytes, cipher_);
    copyWhole = !bytes.empty() && read.whole;
    if (!copyWhole) {
      LogPrintf("Preferences: the copy %s is damaged too; it is not used", CopyPath().c_str());
    } else {
      copy = PrefsSectionsOf(read);
      RemoveMadePrefsValues(copy);
      if (install == InstallFile::kEmpty && file.firstKey.empty()) installKey_ = read.firstKey;
    }
  }
  if (install == InstallFile::kEmpty && file.firstKey.empty() && !copyWhole) {
    // A damaged first key leaves the choice to the only section with players, if there is one.
    const std::string* only = nullptr;
    int filled = 0;
    for (const TPrefsReadSection& s : file.sections)
      if (s.named && !s.slots.empty() && (!only || *only != s.name)) only = &s.name, ++filled;
    if (filled == 1) installKey_ = *only;
  }
  installKey_ = PrefsLowerKey(installKey_);
  TPrefsRepair repair = RepairPrefs(std::move(file), copyWhole ? &copy : nullptr, installKey_, cipher_);
  sections_ = std::move(repair.sections);
  SelectSection();
  restored_ = repair.copyUsed;
  accounted_ = repair.accounted;
  restoredNames_ = std::move(repair.restored);
  olderNames_ = std::move(repair.older);
  lostNames_ = std::move(repair.lost);
  if (missing && restored_) {
    LogPrintf("Preferences: %s is missing; every value is taken from the copy %s", path_.c_str(), CopyPath().c_str());
    return;
  }
  if (restored_)
    LogPrintf("Preferences: what the file holds whole is kept; taken from the copy %s as the file held them: %s; "
              "as an earlier save held them: %s",
              CopyPath().c_str(), restoredNames_.empty() ? "none" : QuotedNames(restoredNames_).c_str(),
              olderNames_.empty() ? "none" : QuotedNames(olderNames_).c_str());
  if (!lostNames_.empty())
    LogPrintf("Preferences: left out, their records being damaged: %s", QuotedNames(lostNames_).c_str());
}

bool TPrefs::MoveDamagedFileAside(const std::string& path) {
  // Renamed, never copied: a link stays a link (its target untouched) and a
  // huge file costs nothing. Another copy of the game may have replaced the
  // damaged file with a whole one since: that one stays.
  std::string bytes;
  if (posixfs::Exists(path) && !(FileReadAll(path_, bytes, kFileReadBinary, 1u << 30) && !bytes.empty() &&
                                 ReadPrefsRecords(bytes, cipher_).whole)) {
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
  // Only a file that reads whole is trusted; otherwise ours is written as it is.
  const TPrefsRead read = ReadPrefsRecords(bytes, cipher_);
  if (!read.whole) return;
  std::map<std::string, Section> onDisk = PrefsSectionsOf(read);
  RemoveMadePrefsValues(onDisk);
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
    Section& s = sections_[PrefsLowerKey(in->GetAttribute("qxinstallkey").CStr())];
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

void TPrefs::GiveIds() {
  Section& s = sections_[installKey_];
  for (size_t i = 1; i < s.size(); ++i)
    if (!s[i].empty() && !s[i].count(kPrefsIdKey)) s[i][kPrefsIdKey] = TextValue(NewPrefsId());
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
  record("IKEY", PrefsFirstKeyText(installKey_), true);
  for (const auto& [name, section] : sections_) {
    record("IKEY", name + '\0', true);
    if (section.size() > kMaxUserIndex + 1)
      LogErrorPrintf("Preferences: install '%s' holds %zu players; those past %u are not saved", name.c_str(),
                     section.size() - 1, kMaxUserIndex);
    const size_t saved = std::min<size_t>(section.size(), kMaxUserIndex + 1);
    for (size_t i = 0; i < saved; ++i) {
      std::string index{static_cast<char>(i & 0xFF), static_cast<char>(i >> 8)};
      record("USER", index, false);
      for (const auto& [key, value] : PrefsWrittenSlot(section, i, saved)) {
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
  return out + PrefsCheckRecord(out);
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
  GiveIds();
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
    ++failedCopies_;
    const bool removed = !posixfs::Exists(copy) || posixfs::DeleteFile(copy);
    LogPrintf("Preferences: the copy %s could not be written; %s", copy.c_str(),
              removed ? "no older one is left" : "the older one cannot be removed either");
  }
  return true;
}
