#include "core/files/prefsrepair.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <set>
#include <utility>

#include "core/files/log.h"
#include "core/files/prefsownvalues.h"

namespace {

// A damaged "IKEY" record is taken for the one naming a section when it
// lies this few bits from that record: records naming two sections differ
// in whole cipher blocks, some 32 bits each.
constexpr int kNearBits = 8;

int BitsApart(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  if (std::max(a.size(), b.size()) - n > kNearBits / 8) return kNearBits + 1;
  int bits = 8 * static_cast<int>(std::max(a.size(), b.size()) - n);
  for (size_t i = 0; i < n && bits <= kNearBits; ++i) bits += std::popcount(static_cast<unsigned char>(a[i] ^ b[i]));
  return bits;
}

// Names sections whose "IKEY" record was damaged: the one lying near the
// record of a name that no whole record gives is that name's.
void NameDamagedSections(std::vector<TPrefsReadSection>& sections, const std::vector<std::string>& names,
                         const TStringCipher& cipher) {
  for (const std::string& name : names) {
    if (std::any_of(sections.begin(), sections.end(),
                    [&](const TPrefsReadSection& s) { return s.named && s.name == name; }))
      continue;
    const std::string record = PrefsKeyRecord(name, cipher);
    TPrefsReadSection* near = nullptr;
    int found = 0;
    for (TPrefsReadSection& s : sections)
      if (BitsApart(s.header, record) <= kNearBits) near = &s, ++found;
    if (found != 1) continue;
    LogPrintf("Preferences: the damaged record naming the section '%s' is read as that section's", name.c_str());
    near->name = name;
    near->named = true;
  }
}

struct FilePlayer {
  bool present = false;   // the file holds records of the player
  bool damaged = false;   // a record of them could not be read
  bool whole = false;
  bool verified = false;  // whole as a check shows
  TPrefsSlot values;
  std::string id, name;
  bool idSure = false;  // the id is the list's or whole values'
  std::optional<uint32_t> check;  // the check of their values as the file last held them

  void Take(const TPrefsReadSlot& slot) {
    damaged = damaged || present || slot.damaged;  // two slots in one place: one of them is damaged
    present = true;
    for (const auto& [key, value] : slot.values) values[key] = value;
  }
};

// A section of the damaged file: its shared values and its players, each
// placed and checked as far as the file tells.
struct FileSection {
  FilePlayer global;
  bool rosterRead = false;
  std::vector<TPrefsRosterEntry> roster;
  std::vector<FilePlayer> players;   // player u at u
  std::vector<FilePlayer> unplaced;  // named players whose place the damage hid
  bool unnamed = false;              // more of them than a file holds: left out unnamed

  bool Empty() const { return !global.present && players.empty() && unplaced.empty(); }
};

// `checked`: the file was saved with the slots' checks.
void Verify(FilePlayer& p, const TPrefsRosterEntry* listed, bool checked) {
  const uint32_t computed = PrefsSlotCheck(p.values);
  const std::optional<uint32_t> own = PrefsStoredCheck(p.values);
  const bool hasCheck = own || listed;
  // In a file saved before the checks a slot is whole when all of its records read.
  p.whole = p.present && ((own && *own == computed) || (listed && listed->check == computed) ||
                          (!hasCheck && !checked && !p.damaged));
  p.verified = p.whole && hasCheck;
  p.check = listed ? std::optional<uint32_t>(listed->check) : own;
  if (p.whole || !listed) {
    p.id = PrefsTextOf(p.values, kPrefsIdKey);
    p.name = PrefsTextOf(p.values, "name");
    p.idSure = p.whole;
  } else {
    p.id = listed->id;
    p.name = listed->name;
    p.idSure = true;
  }
}

FileSection ReadFileSection(const std::vector<const TPrefsReadSlot*>& slots, bool checked) {
  FileSection fs;
  std::map<size_t, FilePlayer> places;
  struct Loose {
    const TPrefsReadSlot* slot;
    long before;
  };
  std::vector<Loose> loose;
  // The known places before and after each slot, found in two passes: a
  // made-up file may hold a great many slots.
  std::vector<long> before(slots.size(), -1), after(slots.size(), -1);
  for (size_t j = 1; j < slots.size(); ++j)
    before[j] = slots[j - 1]->index >= 0 ? slots[j - 1]->index : before[j - 1];
  for (size_t j = slots.size(); j-- > 1;) after[j - 1] = slots[j]->index >= 0 ? slots[j]->index : after[j];
  for (size_t j = 0; j < slots.size(); ++j) {
    long index = slots[j]->index;
    if (index < 0) {
      // Its "USER" record was damaged: the slots around it tell its place
      // when they leave exactly one between them.
      if (after[j] != before[j] + 2) {
        loose.push_back({slots[j], before[j]});
        continue;
      }
      index = before[j] + 1;
    }
    places[static_cast<size_t>(index)].Take(*slots[j]);
  }
  if (auto global = places.find(0); global != places.end()) {
    fs.global = std::move(global->second);
    places.erase(global);
  }
  auto listed = fs.global.values.find(kPrefsRosterKey);
  fs.rosterRead = listed != fs.global.values.end() && DecodePrefsRoster(listed->second, fs.roster);
  if (!fs.rosterRead) fs.roster.clear();
  fs.players.resize(std::max(fs.roster.size(), places.empty() ? 0 : places.rbegin()->first));
  for (auto& [index, p] : places) fs.players[index - 1] = std::move(p);
  std::map<std::string, size_t> listedIds, listedNames;
  for (size_t u = fs.roster.size(); u-- > 0;) {
    if (!fs.roster[u].id.empty()) listedIds[fs.roster[u].id] = u;
    if (!fs.roster[u].name.empty()) listedNames[fs.roster[u].name] = u;
  }
  for (const Loose& l : loose) {
    // The list tells the place of a player it names.
    const std::string id = PrefsTextOf(l.slot->values, kPrefsIdKey), name = PrefsTextOf(l.slot->values, "name");
    const auto listed = id.empty() ? listedNames.find(name) : listedIds.find(id);
    const size_t at = listed == (id.empty() ? listedNames.end() : listedIds.end()) ? fs.roster.size() : listed->second;
    if (at < fs.roster.size() && !fs.players[at].present) {
      fs.players[at].Take(*l.slot);
    } else if (!name.empty()) {
      // No file holds more players than a slot index reaches.
      if (fs.unplaced.size() < kPrefsMaxUserIndex) fs.unplaced.emplace_back().Take(*l.slot);
      else fs.unnamed = true;
    } else if (l.before == 0) {
      // Values without a name: the rest of the slot before, which the damage split.
      fs.global.damaged = true;
    } else if (l.before > 0) {
      fs.players[static_cast<size_t>(l.before) - 1].damaged = true;
    }
  }
  const std::optional<uint32_t> own = PrefsStoredCheck(fs.global.values);
  fs.global.whole =
      fs.global.present && (own ? *own == PrefsSlotCheck(fs.global.values) : !checked && !fs.global.damaged);
  for (size_t u = 0; u < fs.players.size(); ++u)
    Verify(fs.players[u], u < fs.roster.size() ? &fs.roster[u] : nullptr, checked);
  for (FilePlayer& p : fs.unplaced) Verify(p, nullptr, checked);
  return fs;
}

// The copy's slot of the player: by id where both have one, else by name.
long FindInCopy(const FilePlayer& p, const TPrefsSection& copy, const std::vector<bool>& taken) {
  auto search = [&](bool byId) -> long {
    for (size_t c = 1; c < copy.size(); ++c) {
      if (taken[c] || copy[c].empty()) continue;
      const std::string id = PrefsTextOf(copy[c], kPrefsIdKey);
      const bool same = byId ? !p.id.empty() && id == p.id
                             : !p.name.empty() && PrefsTextOf(copy[c], "name") == p.name &&
                                   (id.empty() || p.id.empty() || !p.idSure);
      if (same) return static_cast<long>(c);
    }
    return -1;
  };
  const long byId = search(true);
  return byId >= 0 ? byId : search(false);
}

// True when the copy holds the players of another store: both hold ids,
// and none is the same.
bool OfAnotherStore(const FileSection& fs, const TPrefsSection& copy) {
  std::set<std::string> ids;
  for (const FilePlayer& p : fs.players)
    if (!p.id.empty()) ids.insert(p.id);
  for (const FilePlayer& p : fs.unplaced)
    if (!p.id.empty()) ids.insert(p.id);
  bool copyIds = false;
  for (size_t c = 1; c < copy.size(); ++c) {
    const std::string id = PrefsTextOf(copy[c], kPrefsIdKey);
    if (id.empty()) continue;
    if (ids.count(id)) return false;
    copyIds = true;
  }
  return copyIds && !ids.empty();
}

// Was the file's player what the copy holds? Their check tells, or, in a
// file saved before checks, the values that could be read.
bool SameSave(const FilePlayer& p, const TPrefsSlot& copied) {
  const uint32_t copyCheck = PrefsSlotCheck(copied);
  if (p.present && PrefsSlotCheck(p.values) == copyCheck) return true;
  if (p.check) return *p.check == copyCheck;
  for (const auto& [key, value] : p.values) {
    if (IsMadePrefsKey(key)) continue;
    auto it = copied.find(key);
    if (it == copied.end() || it->second != value) return false;
  }
  return true;
}

// One section made good: what the file holds whole, the rest from the copy
// (null: none to take from). `told` gets the players' fates.
TPrefsSection MendSection(const FileSection& fs, bool ended, const TPrefsSection* copy, TPrefsRepair* told) {
  TPrefsSection out;
  if (fs.Empty() && !copy) return out;
  out.emplace_back(!fs.global.whole && copy && !copy->empty() ? (*copy)[0] : fs.global.values);
  std::vector<bool> taken(copy ? copy->size() : 0, false);
  if (copy)
    for (const std::vector<FilePlayer>* list : {&fs.players, &fs.unplaced})
      for (const FilePlayer& p : *list)
        if (long c = p.whole ? FindInCopy(p, *copy, taken) : -1; c >= 0) taken[static_cast<size_t>(c)] = true;
  bool unknown = false;  // a player was lost whose id and name are not known
  if (told && fs.unnamed) told->accounted = false;
  auto mend = [&](const FilePlayer& p, bool placed) {
    if (p.whole) {
      out.push_back(p.values);
      if (told && !p.verified) told->accounted = false;
      return;
    }
    if (const long c = copy ? FindInCopy(p, *copy, taken) : -1; c >= 0) {
      const TPrefsSlot& copied = (*copy)[static_cast<size_t>(c)];
      taken[static_cast<size_t>(c)] = true;
      out.push_back(copied);
      if (told) (SameSave(p, copied) ? told->restored : told->older).push_back(PrefsTextOf(copied, "name"));
      return;
    }
    if (placed) out.emplace_back();  // left out: its place stays, empty
    unknown = unknown || (p.id.empty() && p.name.empty());
    if (!told) return;
    if (!p.name.empty()) told->lost.push_back(p.name);
    else told->accounted = false;
  };
  for (const FilePlayer& p : fs.players) mend(p, true);
  for (const FilePlayer& p : fs.unplaced) mend(p, false);
  // Without the list of players, a file cut short or a player lost unknown
  // may have lost more players than it shows: the copy's other players come
  // back rather than be lost.
  if (copy && !fs.rosterRead && (!ended || unknown))
    for (size_t c = 1; c < copy->size(); ++c) {
      if (taken[c] || (*copy)[c].empty()) continue;
      out.push_back((*copy)[c]);
      if (told) told->restored.push_back(PrefsTextOf((*copy)[c], "name"));
    }
  return out;
}

}  // namespace

TPrefsRepair RepairPrefs(TPrefsRead file, const std::map<std::string, TPrefsSection>* copy,
                         const std::string& installKey, const TStringCipher& cipher) {
  TPrefsRepair r;
  std::vector<TPrefsReadSection>& sections = file.sections;
  NameDamagedSections(sections, {installKey}, cipher);
  // The first record names the install that saved last: its section is in
  // the file, and when one section's name was lost whole it is that one.
  const auto unnamed = std::count_if(sections.begin(), sections.end(), [](const auto& s) { return !s.named; });
  const bool ours = std::any_of(sections.begin(), sections.end(),
                                [&](const TPrefsReadSection& s) { return s.named && s.name == installKey; });
  if (!ours && unnamed == 1 && !file.firstKey.empty() && PrefsLowerKey(file.firstKey) == installKey) {
    LogPrintf("Preferences: the section whose name was damaged is read as this install's, which saved last");
    for (TPrefsReadSection& s : sections)
      if (!s.named) s.name = installKey, s.named = true;
  }
  // A file saved with the slots' checks shows one in some slot: there, a
  // slot without one lost it.
  bool checked = false;
  for (const TPrefsReadSection& s : file.sections)
    for (const TPrefsReadSlot& slot : s.slots) checked = checked || slot.values.count(kPrefsCheckKey) > 0;
  auto readSections = [&] {
    std::map<std::string, std::vector<const TPrefsReadSlot*>> slots;
    for (const TPrefsReadSection& s : sections) {
      if (!s.named) continue;
      auto& list = slots[s.name];  // a section without slots is still there
      for (const TPrefsReadSlot& slot : s.slots) list.push_back(&slot);
    }
    std::map<std::string, FileSection> read;
    for (const auto& [name, list] : slots) read[name] = ReadFileSection(list, checked);
    return read;
  };
  std::map<std::string, FileSection> read = readSections();

  // Only a copy of this store's own is used: one that lacks this install's
  // values while the file holds them, or holds other players, is another's.
  auto fileOurs = read.find(installKey);
  const bool fileHasOurs = fileOurs != read.end() && !fileOurs->second.Empty();
  if (copy) {
    auto copyOurs = copy->find(installKey);
    const char* foreign = nullptr;
    if (fileHasOurs && (copyOurs == copy->end() || copyOurs->second.empty()))
      foreign = "holds no values of this install";
    else if (fileHasOurs && OfAnotherStore(fileOurs->second, copyOurs->second))
      foreign = "holds other players than this file";
    if (foreign) {
      LogPrintf("Preferences: the copy %s; it is not used", foreign);
      copy = nullptr;
    }
  }
  r.copyUsed = copy != nullptr;
  if (copy) {
    std::vector<std::string> names;
    for (const auto& [name, section] : *copy) names.push_back(name);
    NameDamagedSections(sections, names, cipher);
    read = readSections();
  }
  size_t dropped = 0;
  for (const TPrefsReadSection& s : sections)
    if (!s.named) dropped += s.slots.size();
  if (dropped > 0)
    LogPrintf("Preferences: %zu slots of a section whose name could not be read are left out", dropped);

  std::set<std::string> names;
  for (const auto& [name, fs] : read) names.insert(name);
  if (copy)
    for (const auto& [name, section] : *copy) names.insert(name);
  for (const std::string& name : names) {
    TPrefsRepair* told = name == installKey ? &r : nullptr;
    auto fs = read.find(name);
    const TPrefsSection* copied = nullptr;
    if (copy)
      if (auto c = copy->find(name); c != copy->end()) copied = &c->second;
    if (fs == read.end()) {
      // A section the file lost whole.
      r.sections[name] = *copied;
      if (told)
        for (size_t c = 1; c < copied->size(); ++c)
          if (!(*copied)[c].empty()) r.restored.push_back(PrefsTextOf((*copied)[c], "name"));
      continue;
    }
    r.sections[name] = MendSection(fs->second, file.ended, copied, told);
  }
  RemoveMadePrefsValues(r.sections);
  return r;
}
