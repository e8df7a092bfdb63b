/*
 * Stores a player's progress in the preferences store and reads it back. Writer appends
 * little-endian int32 values and length-prefixed strings to a byte string. Reader walks the same
 * layout, checking every length against the bytes left. EncodeLocInfoPass and DecodeLocInfoPass
 * must use the same field order: tag, carried tools, three name lists, then locations. The decoder
 * reads into temporaries and appends to the progress only when the whole record read cleanly.
 * SaveProgressTo writes the plain keys and the record, then saves once; LoadProgressFrom resets
 * and reads them back with defaults.
 */
#include "game/data/progressstore.h"

#include <vector>

#include "core/files/log.h"
#include "core/files/prefs.h"
#include "game/data/gameprogress.h"

namespace {

class Writer {
 public:
  // Writes the low byte first. Example: 300 (0x12C) becomes 2C 01 00 00, and -1 becomes FF FF FF
  // FF.
  void Int(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    out.append(bytes, 4);
  }
  void Count(size_t n) { Int(static_cast<int32_t>(n)); }
  // A string is its length, then its raw bytes with no terminator; an empty string is just four
  // zero bytes.
  void String(const TSharedString& s) {
    Int(s.Length());
    out.append(s.CStr(), static_cast<size_t>(s.Length()));
  }
  std::string out;
};

// Every read checks what is left; the first overrun poisons the reader.
class Reader {
 public:
  // Points into the caller's buffer without copying it, so the buffer must outlive the reader.
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  size_t left() const { return size_ - pos_; }

  int32_t Int() {
    // After the first failure, every read returns 0 and pos_ no longer moves.
    if (!ok_ || left() < 4) return Fail();
    const uint32_t u = uint32_t{data_[pos_]} | uint32_t{data_[pos_ + 1]} << 8 | uint32_t{data_[pos_ + 2]} << 16 |
                       uint32_t{data_[pos_ + 3]} << 24;
    pos_ += 4;
    return static_cast<int32_t>(u);
  }
  // A count of items each at least `minItemSize` bytes long: never more than fits.
  size_t Count(size_t minItemSize) {
    const int32_t n = Int();
    // Rejects negative counts and counts whose minimum sizes exceed the bytes left. Example: with
    // 20 bytes left and minItemSize 8, up to 2 items pass and 3 fails. Returning 0 on failure
    // makes the caller's loops run zero times.
    if (!ok_ || n < 0 || static_cast<size_t>(n) > left() / minItemSize) return static_cast<size_t>(Fail());
    return static_cast<size_t>(n);
  }
  TSharedString String() {
    const int32_t n = Int();
    // The comma expression marks the failure and returns an empty string without advancing.
    if (!ok_ || n < 0 || static_cast<size_t>(n) > left()) return Fail(), TSharedString();
    TSharedString s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += static_cast<size_t>(n);
    return s;
  }

 private:
  // Returns 0 so callers can hand its result straight back as the failed value.
  int32_t Fail() {
    ok_ = false;
    return 0;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

void WriteNames(Writer& w, const std::vector<TSharedString>& names) {
  w.Count(names.size());
  for (const TSharedString& name : names) w.String(name);
}

void ReadNames(Reader& r, std::vector<TSharedString>& names) {
  // Each name takes at least its 4-byte length.
  const size_t n = r.Count(4);
  for (size_t i = 0; i < n && r.ok(); ++i) names.push_back(r.String());
}

// The field order must match ReadLocation exactly; a field added to one must be added to the other
// in the same place.
void WriteLocation(Writer& w, const LocInfo_t& info) {
  w.String(info.name);
  w.Int(info.state);
  w.Int(info.freeItemsDone);
  w.Int(info.firstEntry);
  w.Int(info.listDone);
  w.Int(info.tutorialMark);
  w.Int(info.reminderMark);
  w.Int(info.waitingPortals);
  w.Int(info.accessibleCount);
  w.Count(info.removedPictures.size());
  for (int32_t index : info.removedPictures) w.Int(index);
  w.Count(info.listEntries.size());
  for (const ListEntryState_t& entry : info.listEntries) {
    w.Int(entry.entryIndex);
    w.Int(entry.instanceCount);
    w.Count(entry.foundInstances.size());
    for (int32_t found : entry.foundInstances) w.Int(found);
  }
  w.Count(info.usedTools.size());
  for (const ToolUse_t& use : info.usedTools) {
    w.String(use.toolId);
    w.Int(use.screenId);
  }
  w.Count(info.toolInfo.size());
  for (const ToolInfo_t& tool : info.toolInfo) {
    w.String(tool.toolId);
    w.Int(tool.flag);
  }
}

// Appends to the vectors of info; it is called on a freshly emplaced location, so they start
// empty.
void ReadLocation(Reader& r, LocInfo_t& info) {
  info.name = r.String();
  info.state = r.Int();
  info.freeItemsDone = r.Int();
  info.firstEntry = r.Int();
  info.listDone = r.Int();
  info.tutorialMark = r.Int();
  info.reminderMark = r.Int();
  info.waitingPortals = r.Int();
  info.accessibleCount = r.Int();
  size_t n = r.Count(4);
  for (size_t i = 0; i < n && r.ok(); ++i) info.removedPictures.push_back(r.Int());
  // A list entry is at least 12 bytes: entryIndex, instanceCount and its found count.
  n = r.Count(12);
  for (size_t i = 0; i < n && r.ok(); ++i) {
    ListEntryState_t& entry = info.listEntries.emplace_back();
    entry.entryIndex = r.Int();
    entry.instanceCount = r.Int();
    const size_t found = r.Count(4);
    for (size_t j = 0; j < found && r.ok(); ++j) entry.foundInstances.push_back(r.Int());
  }
  // A tool use is at least 8 bytes: the id's length and screenId, as for tool info below.
  n = r.Count(8);
  for (size_t i = 0; i < n && r.ok(); ++i) {
    ToolUse_t& use = info.usedTools.emplace_back();
    use.toolId = r.String();
    use.screenId = r.Int();
  }
  n = r.Count(8);
  for (size_t i = 0; i < n && r.ok(); ++i) {
    ToolInfo_t& tool = info.toolInfo.emplace_back();
    tool.toolId = r.String();
    tool.flag = r.Int();
  }
}

// Moves each item across, leaving `from` holding moved-from elements.
template <class T>
void AppendAll(std::vector<T>& to, std::vector<T>& from) {
  for (T& item : from) to.push_back(std::move(item));
}

}  // namespace

std::string EncodeLocInfoPass(const GameProgress_t& progress) {
  Writer w;
  // The tag comes first, so the decoder can reject a record of another layout before reading
  // anything else.
  w.Int(kLocInfoPassTag);
  w.Count(progress.carriedTools.size());
  for (const ToolState_t& tool : progress.carriedTools) {
    w.String(tool.name);
    w.Int(tool.state);
  }
  WriteNames(w, progress.miniGameNames);
  WriteNames(w, progress.shownComics);
  WriteNames(w, progress.spareNames);
  w.Count(progress.locations.size());
  for (const LocInfo_t& info : progress.locations) WriteLocation(w, info);
  return std::move(w.out);
}

bool DecodeLocInfoPass(const uint8_t* data, size_t size, GameProgress_t& progress) {
  Reader r(data, size);
  // A wrong tag returns false before anything is logged or changed.
  if (r.Int() != kLocInfoPassTag || !r.ok()) return false;
  // Reading into temporaries means a damaged record leaves the progress exactly as it was.
  std::vector<ToolState_t> tools;
  std::vector<TSharedString> miniGames, comics, spare;
  std::list<LocInfo_t> locations;
  // A carried tool is at least 8 bytes: the name's length and the state.
  size_t n = r.Count(8);
  for (size_t i = 0; i < n && r.ok(); ++i) {
    ToolState_t& tool = tools.emplace_back();
    tool.name = r.String();
    tool.state = r.Int();
  }
  ReadNames(r, miniGames);
  ReadNames(r, comics);
  ReadNames(r, spare);
  // A location block is at least 52 bytes: name length, 8 values, 4 counts.
  n = r.Count(52);
  for (size_t i = 0; i < n && r.ok(); ++i) ReadLocation(r, locations.emplace_back());
  // An overrun anywhere above leaves the reader poisoned, so this one check catches it.
  if (!r.ok()) {
    LogPrintf("ERROR: saved progress record is damaged (%zu bytes); its lists are not loaded", size);
    return false;
  }
  // Extra trailing bytes are only logged; the record is still accepted.
  if (r.left() != 0) LogPrintf("saved progress record has %zu bytes past its end; ignored", r.left());
  // Appends rather than replaces; LoadProgressFrom resets the progress first, so there the lists
  // start empty.
  AppendAll(progress.carriedTools, tools);
  AppendAll(progress.miniGameNames, miniGames);
  AppendAll(progress.shownComics, comics);
  AppendAll(progress.spareNames, spare);
  // splice moves the list nodes across without copying the locations.
  progress.locations.splice(progress.locations.end(), locations);
  return true;
}

void SaveProgressTo(TPrefs& prefs, int32_t user, const GameProgress_t& progress) {
  // Every key is set first and the file written once, so a save is never half done on disk.
  prefs.SetInt("levelId", progress.levelId, user);
  prefs.SetInt("chapterId", progress.chapterId, user);
  prefs.SetInt("firstRun", progress.firstRun, user);
  prefs.SetInt("gameIntroDone", progress.gameIntroDone, user);
  prefs.SetInt("gameFinished", progress.gameFinished, user);
  prefs.SetInt("isFemale", progress.isFemale, user);
  prefs.SetInt("isTimedGame", progress.isTimedGame, user);
  prefs.SetString("sLastMinigame", progress.lastMinigame.CStr(), user);
  prefs.SetString("sLastDiaryLocation", progress.lastDiaryLocation.CStr(), user);
  prefs.SetString("sLastNotCompletedLocation", progress.lastNotCompletedLocation.CStr(), user);
  prefs.SetString("sItemMessOnEnterLoc", progress.itemMessOnEnterLoc.CStr(), user);
  prefs.SetString("lastNotPlayedVideo", progress.lastNotPlayedVideo.CStr(), user);
  // Stored as 1 or 0; loading compares with 1, so any other stored value reads as false.
  prefs.SetInt("IsNeedTestFinished", progress.needTestFinished ? 1 : 0, user);
  prefs.SetInt("sheetCount", progress.sheetCount, user);
  const std::string record = EncodeLocInfoPass(progress);
  prefs.SetData("LocInfoPass", record.data(), static_cast<int>(record.size()), user);
  prefs.Save();
}

void LoadProgressFrom(const TPrefs& prefs, int32_t user, GameProgress_t& progress) {
  // The reset runs first so the decoder's appends start from empty lists, and absent keys fall
  // back to the defaults below.
  progress.Reset();
  // Absent keys read as level 1, chapter 1, firstRun 1, and 2 for isFemale and isTimedGame.
  progress.levelId = prefs.GetInt("levelId", 1, user);
  progress.chapterId = prefs.GetInt("chapterId", 1, user);
  progress.firstRun = prefs.GetInt("firstRun", 1, user);
  progress.gameIntroDone = prefs.GetInt("gameIntroDone", 0, user);
  progress.gameFinished = prefs.GetInt("gameFinished", 0, user);
  progress.isFemale = prefs.GetInt("isFemale", 2, user);
  progress.isTimedGame = prefs.GetInt("isTimedGame", 2, user);
  progress.lastMinigame = prefs.GetString("sLastMinigame", "", user);
  progress.lastDiaryLocation = prefs.GetString("sLastDiaryLocation", "", user);
  progress.lastNotCompletedLocation = prefs.GetString("sLastNotCompletedLocation", "", user);
  progress.itemMessOnEnterLoc = prefs.GetString("sItemMessOnEnterLoc", "", user);
  progress.lastNotPlayedVideo = prefs.GetString("lastNotPlayedVideo", "", user);
  progress.needTestFinished = prefs.GetInt("IsNeedTestFinished", 0, user) == 1;
  progress.sheetCount = prefs.GetInt("sheetCount", 0, user);

  // The record is read at the size the store reports, however large.
  const int size = prefs.GetData("LocInfoPass", nullptr, 0, user);
  // The first call, with no buffer, is used only to learn the size; no record, or an empty one,
  // leaves the lists empty.
  if (size <= 0) return;
  std::vector<uint8_t> record(static_cast<size_t>(size));
  // Only a result of 0 is taken as success for the actual read.
  if (prefs.GetData("LocInfoPass", record.data(), size, user) != 0) return;
  // A false result is ignored: the plain values stay loaded and the lists stay empty.
  DecodeLocInfoPass(record.data(), record.size(), progress);
}
