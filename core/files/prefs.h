#pragma once
// Small persistent values (texts, integers, byte blocks) per player, in the
// enciphered file "user:prefs.dat". Slot 0 holds global values, user u has
// slot u + 1; slots are grouped by install key. Every save also writes the
// same bytes as "prefs.dat.copy". A damaged file keeps what it holds whole;
// what it lost comes back from the copy, player by player.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/sharedstring.h"
#include "core/files/prefsrecords.h"
#include "core/files/stringcipher.h"

class TInstallLock;

struct TPrefsConfig {
  std::string encryptionKey;                    // setting "encryptionkey"
  std::string keySuffix = kDefaultCipherSuffix;  // setting "encryptionkeysuffix"
  std::string installKey;                       // setting "installkey"
  std::string path = "user:prefs.dat";
};

class TPrefs {
 public:
  using Slot = TPrefsSlot;
  using Section = TPrefsSection;

  // Reads the settings through the file settings source. A store that
  // saves holds the lock of the section it plays beside the file while it
  // lives (TInstallLock): no two such stores ever save one section.
  explicit TPrefs(bool save);
  TPrefs(bool save, const TPrefsConfig& config);
  ~TPrefs();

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
  // Saves whose file was written but whose copy could not be.
  int FailedCopies() const { return failedCopies_; }

  const std::string& GetInstallKey() const { return installKey_; }
  // True when another running copy plays this store's section of the file
  // (the same install, or one without a key of its own that takes the same
  // section): this store holds no players and saves nothing.
  bool HeldByAnotherCopy() const { return heldByAnotherCopy_; }
  // The folder the file lies in; empty when it is not on disk.
  std::string FolderOnDisk() const;
  // False when there is no encryption key: the file is neither read nor written.
  bool HasKey() const { return !encryptionKey_.empty(); }
  // True when the last load found the file damaged or could not verify it.
  bool LoadWasIncomplete() const { return incomplete_; }
  // True when the last load found the file and read it whole.
  bool LoadFoundWholeFile() const { return foundWhole_; }
  // True when that whole file held other installs' players and never this
  // install's: this install starts for the first time on a shared folder.
  bool LoadFoundOnlyOtherInstalls() const { return foundOthersOnly_; }
  // True when the file was damaged or missing and a whole copy of this
  // install's was at hand: what the file lost came from it.
  bool RestoredFromCopy() const { return restored_; }
  // After a damaged load, the players of the current install, by name:
  // left out, neither file holding them whole (their slots are empty);
  // taken from the copy as the file held them; taken from the copy at an
  // earlier save than the file held.
  const std::vector<std::string>& LostNames() const { return lostNames_; }
  const std::vector<std::string>& RestoredNames() const { return restoredNames_; }
  const std::vector<std::string>& OlderNames() const { return olderNames_; }
  // False when the damage may have cost a player the names above leave out:
  // a player whose name was lost, or one kept from a file saved before the
  // players' checks, which cannot show that it is whole.
  bool PlayersAccountedFor() const { return accounted_; }
  const std::map<std::string, Section>& Sections() const { return sections_; }

  // Record limits.
  static constexpr uint32_t kMaxRecord = kPrefsMaxRecord;
  static constexpr uint32_t kMaxUserIndex = kPrefsMaxUserIndex;

 private:
  enum class InstallFile { kMissing, kEmpty, kText };
  InstallFile ReadInstallFile(std::string& text) const;
  enum class FileRead { kMissing, kRecords, kOlderForm, kUnread };
  // The file read while this store holds its section's lock; kUnread, with
  // nothing held, when another running copy plays that section.
  FileRead LoadHoldingSection(const std::string& filePath);
  // False when another running copy holds the lock of that section.
  bool TakeSectionLock(const std::string& filePath, const std::string& section);
  // Load without the rewrite of an older form, which it returns for the caller.
  FileRead LoadFiles();
  void ForgetLoaded();
  void SelectSection();
  // Reads the file at path_ into the sections; a damaged record form goes
  // to `damaged` as it was read.
  FileRead LoadFile(InstallFile install, const std::string& installText, TPrefsRead& damaged);
  // The sections made good from what the damaged (or missing) file gave
  // and the copy, when it reads whole.
  void Repair(InstallFile install, TPrefsRead file, bool missing);
  std::string CopyPath() const { return path_ + ".copy"; }
  // Under the save lock: the damaged file renamed to the first free ".bad" name.
  bool MoveDamagedFileAside(const std::string& path);
  // Under the save lock: the sections of other install keys as the file now holds them.
  void TakeOtherSectionsFromDisk();
  // Players of this install saved for the first time get their lasting id.
  void GiveIds();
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
  bool foundWhole_ = false;
  bool foundOthersOnly_ = false;
  bool restored_ = false;
  bool accounted_ = true;
  std::vector<std::string> lostNames_;
  std::vector<std::string> restoredNames_;
  std::vector<std::string> olderNames_;
  int failedSaves_ = 0;
  int failedCopies_ = 0;
  bool moveAside_ = false;  // the file on disk is damaged: it goes aside before the next save
  bool heldByAnotherCopy_ = false;
  std::unique_ptr<TInstallLock> installLock_;
};

// The older form's check value over an inner XML text.
uint32_t PrefsCheckValue(const std::string& text);
