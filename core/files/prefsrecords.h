#pragma once
// The record form of the preferences file read as it lies on disk, damage
// and all: its sections in file order, each with the slots its records
// gave, and which of them a damaged record touched. What to keep of a
// damaged file is decided by its reader (TPrefs, with the copy beside it).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TStringCipher;

using TPrefsSlot = std::map<std::string, std::vector<uint8_t>>;
using TPrefsSection = std::vector<TPrefsSlot>;

// Record limits.
constexpr uint32_t kPrefsMaxRecord = 4194304;
constexpr uint32_t kPrefsMaxUserIndex = 1024;

struct TPrefsReadSlot {
  long index = -1;  // from its "USER" record; -1 when that record was damaged
  TPrefsSlot values;
  bool damaged = false;  // a record of the slot could not be read
};

struct TPrefsReadSection {
  std::string name;    // lower case, as its "IKEY" record reads
  bool named = false;  // that record was read whole (its text may still be damaged)
  // The bytes of its "IKEY" record, or of the damaged record in its place
  // up to the next whole record.
  std::string header;
  std::vector<TPrefsReadSlot> slots;
};

struct TPrefsRead {
  std::string firstKey;  // the first record's install key; empty when that record is damaged
  bool whole = false;    // every record read and the closing check holds (or a file from before it)
  bool ended = false;    // the file reached its end as written: nothing past a cut is missing
  std::vector<TPrefsReadSection> sections;
};

// Damage costs the records it lies in: reading goes on at the next whole
// record. Records before the first section's "IKEY" belong to none.
TPrefsRead ReadPrefsRecords(const std::string& bytes, const TStringCipher& cipher);

// The sections of a whole file, by name.
std::map<std::string, TPrefsSection> PrefsSectionsOf(const TPrefsRead& read);

// The "IKEY" record naming a section as it is written.
std::string PrefsKeyRecord(const std::string& text, const TStringCipher& cipher);

// The record form's last record checks the whole file: "CSUM", length 8,
// then the number of bytes before it and their CRC-32 (both 32-bit, little-
// endian). A reader that knows only the three record kinds stops at it, as at
// any other tag, having read everything. Files written before it lack it;
// files written with it say so by "CSUM" after the NUL of the first record's
// install key, which a reader of the key text alone never sees.
bool IsPrefsCheckRecord(const std::string& bytes, size_t pos);
// True when the check record at pos closes the file and matches it.
bool PrefsCheckHolds(const std::string& bytes, size_t pos);
// The first record's text: the install key, its NUL and the mark saying
// that the file ends in its check.
std::string PrefsFirstKeyText(const std::string& installKey);
// The check record that closes a file of these records.
std::string PrefsCheckRecord(const std::string& records);
// An install key as sections are named: its ASCII letters in lower case.
std::string PrefsLowerKey(std::string key);
// The CRC-32 of a byte range.
uint32_t PrefsCrc(const char* data, size_t size);
