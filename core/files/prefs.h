#pragma once
// Small persistent values (texts, integers, byte blocks) per player, in the
// enciphered file "user:prefs.dat". Slot 0 holds global values, user u has
// slot u + 1; slots are grouped by install key. Every save also writes the
// same bytes as "prefs.dat.copy": what a damaged or missing file lost comes
// back from it.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/base/sharedstring.h"
#include "core/files/stringcipher.h"

struct TPrefsConfig {
  std::string encryptionKey;                    // setting "encryptionkey"
  std::string keySuffix = kDefaultCipherSuffix;  // setting "encryptionkeysuffix"
  std::string installKey;                       // setting "installkey"
  std::string path = "user:prefs.dat";
};

class TPrefs {
 public:
  using Slot = std::map<std::string, std::vector<uint8_t>>;
  using Section = std::vector<Slot>;

  // Reads the settings through the file settings source.
  explicit TPrefs(bool save);
  TPrefs(bool save, const TPrefsConfig& config);

  // u = -1 names the global slot, 0 and up a user's slot.
  TSharedString GetString(const char* key, const char* defaultValue, int u = -1) const;
  int GetInt(const char* key, int defaultValue, int u = -1) const;
  // -1 when there is no such value (or no such user); the value's length when
  // `buffer` is null or too small; 0 after copying.
  int GetData(const char* key, void* buffer, int size, int u = -1) const;
  void SetString(const char* key, const char* value, int u = -1, bool saveNow = false);
  void SetData(const char* key, const void* data, int length, int u = -1, bool saveNow = false);
  void SetInt(const char* key, int value, int u = -1, bool saveNow = false);
  int GetUserCount() const;
  void DeleteUser(int u);

  // Writes a temporary file and renames it over the old one, then the copy
  // the same way. False when saving is off or the file fails (logged).
  bool Save();
  void Load();
  // Saves that were asked for and failed (a read-only folder, a full disk).
  int FailedSaves() const { return failedSaves_; }

  const std::string& GetInstallKey() const { return installKey_; }
  // False when there is no encryption key: the file is neither read nor written.
  bool HasKey() const { return !encryptionKey_.empty(); }
  // True when the last load found the file damaged or could not verify it.
  bool LoadWasIncomplete() const { return incomplete_; }
  // True when the last load took every value from the copy, the file being
  // damaged or missing and the copy whole.
  bool RestoredFromCopy() const { return restored_; }
  // The players of the current install that the last load left out because
  // their records were damaged, by name where the name could be read.
  const std::vector<std::string>& LostNames() const { return lostNames_; }
  // After a restore: the players whose records the damaged file did not
  // give as the copy holds them, by name.
  const std::vector<std::string>& RestoredNames() const { return restoredNames_; }
  const std::map<std::string, Section>& Sections() const { return sections_; }

  // Record limits.
  static constexpr uint32_t kMaxRecord = 4194304;
  static constexpr uint32_t kMaxUserIndex = 1024;

 private:
  enum class InstallFile { kMissing, kEmpty, kText };
  InstallFile ReadInstallFile(std::string& text) const;
  void SelectSection();
  // Reads the file at path_ into the sections.
  enum class FileRead { kMissing, kRecords, kOlderForm, kUnread };
  FileRead LoadFile(InstallFile install, const std::string& installText);
  // Takes every value from the copy when it reads whole; the sections read
  // from the file tell which players the damage touched.
  void RestoreFromCopy(InstallFile install);
  std::string CopyPath() const { return path_ + ".copy"; }
  void LoadRecords(const std::string& bytes, InstallFile install);
  // kStopped: damaged or cut short; what could be read is in `into`.
  enum class RecordsRead { kStopped, kWhole };
  // Per section: the slots with damaged records, and the names of damaged
  // players that have no slot of their own.
  struct RecordDamage {
    std::map<std::string, std::set<size_t>> slots;
    std::map<std::string, std::vector<std::string>> names;
  };
  // Reads the record form into `into`; `firstKey` gets the first record's
  // text. Damage costs the slot it lies in: reading goes on at the next
  // whole record.
  RecordsRead ReadRecords(const std::string& bytes, std::map<std::string, Section>& into, std::string& firstKey,
                          RecordDamage* damage = nullptr) const;
  // Under the save lock: the damaged file renamed to the first free ".bad" name.
  bool MoveDamagedFileAside(const std::string& path);
  // Under the save lock: the sections of other install keys as the file now holds them.
  void TakeOtherSectionsFromDisk();
  void LoadXml(const std::string& bytes, InstallFile install, const std::string& installText);
  Slot* SlotFor(int u, bool create);
  const Slot* SlotFor(int u) const;
  std::string BuildFile() const;
  bool WriteFile();

  TStringCipher cipher_;
  std::map<std::string, Section> sections_;
  std::string encryptionKey_;
  std::string path_;
  std::string installKey_;
  bool save_;
  bool incomplete_ = false;
  bool restored_ = false;
  std::vector<std::string> lostNames_;
  std::vector<std::string> restoredNames_;
  int failedSaves_ = 0;
  bool moveAside_ = false;  // the file on disk is damaged: it goes aside before the next save
};

// The record form's last record checks the whole file: "CSUM", length 8,
// then the number of bytes before it and their CRC-32 (both 32-bit, little-
// endian). A reader that knows only the three record kinds stops at it, as at
// any other tag, having read everything. Files written before it lack it;
// files written with it say so by "CSUM" after the NUL of the first record's
// install key, which a reader of the key text alone never sees.
bool IsPrefsCheckRecord(const std::string& bytes, size_t pos);
// True when the check record at pos closes the file and matches it.
bool PrefsCheckHolds(const std::string& bytes, size_t pos);

// The older form's check value over an inner XML text.
uint32_t PrefsCheckValue(const std::string& text);
