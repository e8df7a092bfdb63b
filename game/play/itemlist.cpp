/*
 * Builds and runs the lists of things to find in a location. Load reads a list's settings and one
 * entry per "Item" child; each comma-separated name becomes an instance, placed on the screen of a
 * close-up picture with that name. Entries with "activateAfterFind" wait in waitingItems until
 * ActivateWaitingAfter moves them into items. Prepare then either restores the entries from saved
 * states, deleting those not saved, or shuffles them and trims them to allNum. During play,
 * MarkFound and CommitTouched record finds, and in pair mode SelectPairHalf keeps the first half
 * until TakePairState hands it over. The list owns its entries and deletes them.
 */
#include "game/play/itemlist.h"

#include <algorithm>
#include <ctime>
#include <map>

#include <tinyxml.h>

#include "core/base/mersennetwister.h"
#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "game/data/descriptors.h"
#include "game/data/gameprogress.h"
#include "game/data/xmldocs.h"
#include "game/play/picturedetectors.h"
#include "game/play/pictmix.h"
#include "game/host/gamehost.h"
#include "game/util/stringutil.h"

namespace {

// A function-local static, so a source can be set by SetItemListSeedSource before any list is
// prepared.
TListSeedSource& SeedSource() {
  static TListSeedSource source;
  return source;
}

// With no source set, the current time in seconds seeds the shuffle, so visits get different
// orders; a set source makes the order repeatable.
uint32_t NextSeed() {
  if (SeedSource()) return SeedSource()();
  return static_cast<uint32_t>(std::time(nullptr));
}

std::string LocalText(const char* label) { return GetGameHost().GetString(label).CStr(); }
std::string LocalText(const char* label, const std::string& argument) {
  return GetGameHost().GetString(label, argument.c_str()).CStr();
}

std::string Str(const TiXmlElement& element, const char* key) { return StringOrEmpty(element.Attribute(key)); }

// An empty or unknown QuestType makes the entry ordinary.
int32_t QuestTypeOf(const std::string& text) {
  static const std::map<std::string, int32_t> kTypes = {{"QUEST", ListItem_t::kQuest},
                                                        {"QUEST_AFTER_ALL", ListItem_t::kQuestAfterAll},
                                                        {"QUEST_BEFORE_ALL", ListItem_t::kQuestBeforeAll},
                                                        {"QUEST_IDLE", ListItem_t::kQuestIdle},
                                                        {"QUEST_PORTAL", ListItem_t::kQuestPortal}};
  auto it = kTypes.find(text);
  return it == kTypes.end() ? ListItem_t::kOrdinary : it->second;
}

// A null set does nothing, and names with no picture are skipped.
void SetVisible(PictMix_t* set, const std::vector<std::string>& names, bool visible) {
  if (!set) return;
  for (const std::string& pictName : names) {
    if (PictSmall_t* pict = set->FindPict(pictName)) pict->visible = visible;
  }
}

// The loop over close-ups does not stop, so when several close-ups share a name the last one's
// screen wins; an instance with no close-up keeps its default screen.
void LoadEntry(ListItem_t& entry, const TiXmlElement& item, const std::vector<PictSmall_t*>& closeUps) {
  entry.name = Str(item, "name");
  for (const std::string& part : SplitToStrings(entry.name, ',')) {
    ListInstance_t instance;
    instance.name = part;
    for (const PictSmall_t* pict : closeUps) {
      if (pict->name == part) instance.screen = pict->screen;
    }
    entry.instances.push_back(instance);
  }
  ReadIntAttr(&item, "need", entry.need);
  // An art entry always needs exactly one, whatever "need" says.
  if (item.Attribute("art")) {
    entry.art = true;
    entry.need = 1;
    entry.artInfo = Str(item, "artinfo");
  }
  entry.tool = Str(item, "Tool");
  entry.activateAfterFind = Str(item, "activateAfterFind");
  entry.sound = Str(item, "sfxSound");
  entry.questType = QuestTypeOf(Str(item, "QuestType"));
  entry.effFindName = Str(item, "effFindName");
  entry.effFindPictName = Str(item, "effFindPictName");
  entry.showInfo = Str(item, "showinfo");
  entry.showExplainingText = ReadFlagAttr(&item, "showExplainingText");
  entry.showButton = Str(item, "ShowButton");
  entry.startPictAnimation = ReadFlagAttr(&item, "StartPictAnimation");
  entry.leaveVisiblePict = ReadFlagAttr(&item, "LeaveVisiblePict");
  entry.showScriptVideo = Str(item, "ShowScriptVideo");
  entry.startToolAppearanceEffect = ReadFlagAttr(&item, "StartToolAppearanceEffect");
  int32_t screen = 0;
  if (ReadIntAttr(&item, "auto_switch_to_screen", screen)) entry.autoSwitchToScreen = static_cast<int16_t>(screen);
  ReadIntAttr(&item, "detectAsQuest", entry.detectAsQuest);
  int32_t mess = 0;
  // True only when the attribute is present and equal to 1.
  entry.needItemMessOnEnter = ReadIntAttr(&item, "NeedItemMessOnEnterLocIfNotShowed", mess) && mess == 1;

  const char* localId = item.Attribute("LocalID");
  // The first label gives the singular text and the second the plural. Example: "key,keys" gives
  // "key" and "keys"; without LocalID the entry's own name is used.
  const std::vector<std::string> labels = SplitToStrings(localId ? localId : entry.name, ',');
  if (!labels.empty()) entry.text = LocalText(labels[0].c_str());
  if (labels.size() >= 2) entry.pluralText = LocalText(labels[1].c_str());

  const char* sh = item.Attribute("sh");
  // Silhouettes pair with instances by position: names past the instance count are ignored, and
  // instances past the name count get none.
  const std::vector<std::string> silhouettes = SplitToStrings(sh ? std::string(sh) : entry.name + "_s", ',');
  for (size_t i = 0; i < silhouettes.size() && i < entry.instances.size(); ++i)
    entry.instances[i].silhouette = TTexture::Get(silhouettes[i].c_str());
}

}  // namespace

void SetItemListSeedSource(TListSeedSource source) { SeedSource() = std::move(source); }

// Entries.

void ListItem_t::CountRemaining() {
  remaining = 0;
  for (const ListInstance_t& instance : instances) remaining += instance.found ? 0 : 1;
}

std::string ListItem_t::GetDisplayText() {
  if (remaining == -1) CountRemaining();
  // With 0 or 1 left the singular text is shown. Example: 3 left with plural "keys" gives "3
  // keys".
  if (remaining < 2) return text;
  return std::to_string(remaining) + " " + pluralText;
}

// Returns true for any instance with that name, even one already found, so ItemList_t::MarkFound
// stops at the first entry holding the name. Every instance sharing the name is found at once, and
// a done entry takes nothing.
bool ListItem_t::MarkFound(const std::string& pictName) {
  if (done) return false;
  if (remaining == -1) CountRemaining();
  bool matched = false;
  for (ListInstance_t& instance : instances) {
    if (instance.name != pictName) continue;
    matched = true;
    instance.touched = false;
    if (instance.found) continue;
    instance.found = true;
    --remaining;
  }
  done = remaining == 0;
  return matched;
}

// Only the first instance with that name is marked.
void ListItem_t::MarkTouched(const std::string& pictName) {
  if (done) return;
  for (ListInstance_t& instance : instances) {
    if (instance.name == pictName) {
      instance.touched = true;
      return;
    }
  }
}

void ListItem_t::MarkAllFound() {
  for (ListInstance_t& instance : instances) {
    instance.found = true;
    instance.touched = false;
  }
  // Sets the count directly, so it need not be counted again.
  remaining = 0;
  done = true;
}

void ListItem_t::ResetFound() {
  for (ListInstance_t& instance : instances) {
    instance.found = false;
    instance.touched = false;
  }
  remaining = static_cast<int32_t>(instances.size());
  done = false;
}

bool ListItem_t::HasInstance(const std::string& pictName) const {
  for (const ListInstance_t& instance : instances) {
    if (instance.name == pictName) return true;
  }
  return false;
}

// Done counts as started, even if no single instance was marked found.
bool ListItem_t::IsStarted() const {
  if (done) return true;
  for (const ListInstance_t& instance : instances) {
    if (instance.found) return true;
  }
  return false;
}

std::string ListItem_t::FirstOpenInstance() const {
  for (const ListInstance_t& instance : instances) {
    if (!instance.found) return instance.name;
  }
  return std::string();
}

std::shared_ptr<TTexture> ListItem_t::FirstOpenSilhouette() const {
  for (const ListInstance_t& instance : instances) {
    if (!instance.found) return instance.silhouette;
  }
  return nullptr;
}

bool ListItem_t::HasOpenInstanceOnScreen(int32_t screen, const PictMix_t* set) const {
  for (const ListInstance_t& instance : instances) {
    // An instance counts only when a set is given and still holds its picture.
    if (instance.screen == screen && !instance.found && set && set->FindPict(instance.name)) return true;
  }
  return false;
}

// Lists.

ItemList_t::~ItemList_t() {
  // Both lists own their entries; entries moved between them are never deleted twice, because a
  // move removes them from waitingItems.
  for (ListItem_t* entry : items) delete entry;
  for (ListItem_t* entry : waitingItems) delete entry;
}

void ItemList_t::Load(const TiXmlElement& element, const PictMix_t* set, int32_t& counter) {
  const std::string mode = Str(element, "collectMode");
  // Any other mode, or none, is ordinary.
  collectMode = mode == "MODE_PAIR" ? kPair : mode == "MODE_SOLVE_PUZZLE" ? kSolvePuzzle : kOrdinary;
  name = Str(element, "name");
  // Missing settings are only logged, and their fields keep their defaults.
  const char* required[] = {"lineHeight", "lineShiftY", "lineShiftX", "fontname", "color", "rect", "numRows"};
  for (const char* key : required) {
    if (!element.Attribute(key)) LogPrintf("ERROR: list '%s' without '%s'", name.c_str(), key);
  }
  ReadIntAttr(&element, "lineHeight", lineHeight);
  ReadIntAttr(&element, "lineShiftY", lineShiftY);
  ReadIntAttr(&element, "lineShiftX", lineShiftX);
  fontName = Str(element, "fontname");
  ParseColorText(Str(element, "color").c_str(), color, 4);
  ParseRectText(Str(element, "rect").c_str(), rect, 4);
  ReadIntAttr(&element, "numRows", numRows);
  questParticle = Str(element, "HintQuestEmiterParticle");
  int32_t flag = 0;
  // Without the attribute, allowAccessToPortal keeps its value.
  if (ReadIntAttr(&element, "AllowAccessToPortal", flag)) allowAccessToPortal = flag != 0;
  allowExitToCutScene = ReadFlagAttr(&element, "AllowExitToCutSceneAfterAllItemsDone");
  showAtVisible = SplitToStrings(Str(element, "ShowPictsAtVisibleMoment"), ';');
  hideAtAllDone = SplitToStrings(Str(element, "HidePictsAtAllItemsDoneMoment"), ';');
  showAtAllAccessible = SplitToStrings(Str(element, "ShowPictsAtAllItemsAccessibleMoment"), ';');
  ReadFloatAttr(&element, "PauseBeforeEnterList", pauseBeforeEnter);
  tutorMayShowBeforeList = ReadFlagAttr(&element, "TutorMayShowBeforeList");
  commonString = Str(element, "CommonString");
  ReadIntAttr(&element, "allnum", allNum);
  showIfAbsentTool = Str(element, "ShowIfAbsentTool");
  ReadIntAttr(&element, "NumScreenToEnterList", numScreenToEnter);
  if (const char* puzzle = element.Attribute("PuzzleStringForOneSymbol")) puzzleString = puzzle;
  ReadFloatAttr(&element, "pauseTimeBeforeObliterating", pauseBeforeObliterating);
  timedHintQuest = ReadFlagAttr(&element, "timedHintQuest");

  std::vector<PictSmall_t*> closeUps;
  if (set) {
    for (PictSmall_t* pict : set->pictures) {
      // Pictures with a screen above 1 are taken as close-ups, whose screen the entries' instances
      // take.
      if (pict && pict->screen > 1) closeUps.push_back(pict);
    }
  }
  for (const TiXmlElement* item = element.FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
    auto* entry = new ListItem_t;
    // The counter runs across all the lists loaded with it, so each entry gets an index unique in
    // the location; saved states match entries by this index.
    entry->index = counter++;
    LoadEntry(*entry, *item, closeUps);
    (entry->activateAfterFind.empty() ? items : waitingItems).push_back(entry);
  }
}

// True when the saved entries name at least one of the list's items from firstIndex on.
static bool SavedStateCoversList(const std::vector<ListEntryState_t>& saved,
                                 const std::vector<ListItem_t*>& items, size_t first) {
  // Compares every item from first on against every saved entry; any single match is enough.
  for (size_t i = first; i < items.size(); ++i)
    for (const ListEntryState_t& s : saved)
      if (s.entryIndex == items[i]->index) return true;
  return false;
}

void ItemList_t::LogLeftOut(const ListItem_t& entry) const {
  // A player sees the chosen entries; the log says which pictures are not asked for.
  for (const ListInstance_t& instance : entry.instances)
    LogPrintf("scene: list '%s' leaves out '%s'", name.c_str(), instance.name.c_str());
}

void ItemList_t::Prepare(const std::vector<ListEntryState_t>* saved, int32_t firstIndex, const PictMix_t* set) {
  // A negative first index counts as 0; entries before it are neither restored nor trimmed.
  const size_t first = firstIndex < 0 ? 0 : static_cast<size_t>(firstIndex);
  // Saved entries that match none of the list's items (the level's lists
  // changed since the save) would leave nothing to find: the list is built
  // from the level as for a first visit, so the location stays finishable.
  if (saved && !saved->empty() && first < items.size() && !SavedStateCoversList(*saved, items, first)) {
    LogPrintf("ERROR: list '%s': the saved entries name none of its items; it is built from the level", name.c_str());
    saved = nullptr;
  }
  // Restoring skips both the shuffle and the trim below: only the saved entries remain, in load
  // order.
  if (saved && !saved->empty()) {
    std::vector<std::string> foundNames;
    for (size_t i = first; i < items.size();) {
      ListItem_t* entry = items[i];
      const ListEntryState_t* state = nullptr;
      // With several saved states for one index, the last one wins.
      for (const ListEntryState_t& s : *saved) {
        if (s.entryIndex == entry->index) state = &s;
      }
      if (!state) {
        LogLeftOut(*entry);
        delete entry;
        // i is not advanced, because the erase moves the next entry into place i.
        items.erase(items.begin() + static_cast<long>(i));
        continue;
      }
      for (int32_t found : state->foundInstances) {
        // Saved instance numbers outside the entry's instances are logged and skipped.
        if (found < 0 || found >= static_cast<int32_t>(entry->instances.size())) {
          LogPrintf("ERROR: list '%s' entry %d: saved instance %d out of range", name.c_str(), entry->index, found);
          continue;
        }
        entry->instances[static_cast<size_t>(found)].found = true;
        foundNames.push_back(entry->instances[static_cast<size_t>(found)].name);
      }
      // A pair is matched whole; a half kept by an older save could never
      // be matched again: it is found anew with its partner.
      if (collectMode == kPair && !entry->instances.empty()) {
        const auto isFound = [](const ListInstance_t& instance) { return instance.found; };
        if (std::any_of(entry->instances.begin(), entry->instances.end(), isFound) &&
            !std::all_of(entry->instances.begin(), entry->instances.end(), isFound)) {
          LogPrintf("list '%s': entry %d was saved half matched; the pair is to be matched again", name.c_str(),
                    entry->index);
          for (ListInstance_t& instance : entry->instances) {
            if (!instance.found) continue;
            instance.found = false;
            // Removes every copy of the name from the list of found pictures, so its waiting
            // entries are not activated below.
            std::erase(foundNames, instance.name);
          }
        }
      }
      // Done by what was found, not by how many indexes the record holds: a
      // changed level or a damaged record may name one twice or past the end.
      entry->CountRemaining();
      entry->done = entry->remaining == 0;
      ++i;
    }
    // Waiting entries are activated only for found pictures the set still holds.
    for (const std::string& found : foundNames) {
      if (set && set->FindPict(found)) ActivateWaitingAfter(found);
    }
    return;
  }
  // Puzzle lists keep their load order and all their entries.
  if (collectMode == kSolvePuzzle) return;
  const int32_t count = static_cast<int32_t>(items.size());
  if (count > 1) {
    // Makes 100 swaps between two indexes scaled from NextDouble by the count; a draw of the same
    // index twice is skipped.
    TMersenneTwister generator;
    generator.Seed(NextSeed());
    for (int step = 0; step < 100; ++step) {
      const auto a = static_cast<size_t>(generator.NextDouble() * count);
      const auto b = static_cast<size_t>(generator.NextDouble() * count);
      if (a != b) std::swap(items[a], items[b]);
    }
  }
  // With 0 or a value above the count, all entries are kept. Example: 8 entries and allNum 5
  // remove up to 3, each time the first entry whose need is 0; entries with a need are never
  // removed, so fewer may go.
  if (allNum == 0 || allNum > count) allNum = count;
  for (int32_t step = 0; step < count - allNum; ++step) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i]->need != 0) continue;
      LogLeftOut(*items[i]);
      delete items[i];
      items.erase(items.begin() + static_cast<long>(i));
      break;
    }
  }
}

// Quest detectors are rebuilt from scratch for entries of the three quest kinds, or marked
// detectAsQuest 1; detectAsQuest -1 excludes an entry of any kind.
void ItemList_t::SetupQuestDetectors(PictMix_t* set) {
  if (!set) return;
  set->ClearQuestDetectors();
  for (const ListItem_t* entry : items) {
    const bool quest = entry->questType == ListItem_t::kQuest || entry->questType == ListItem_t::kQuestAfterAll ||
                       entry->questType == ListItem_t::kQuestBeforeAll || entry->detectAsQuest == 1;
    if (!quest || entry->detectAsQuest == -1) continue;
    for (const ListInstance_t& instance : entry->instances) {
      PictSmall_t* pict = set->FindPict(instance.name);
      if (!pict) continue;
      pict->questPict = true;
      auto* detector = new QuestDetector_t;
      // Each detector goes to the front, so the detectors end up in reverse order of the entries.
      set->questDetectors.insert(set->questDetectors.begin(), detector);
      detector->Init(pict, set->pictures);
    }
  }
}

// Indexes past items go on into waitingItems. Example: 3 items and 2 waiting, so index 4 gives
// waitingItems[1].
ListItem_t* ItemList_t::GetItem(int32_t index) const {
  if (index < 0) return nullptr;
  const auto i = static_cast<size_t>(index);
  if (i < items.size()) return items[i];
  if (i - items.size() < waitingItems.size()) return waitingItems[i - items.size()];
  return nullptr;
}

// Returns a position in items, not the entry's own index.
int32_t ItemList_t::FindItemByInstance(const std::string& pictName) const {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]->HasInstance(pictName)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t ItemList_t::MarkFound(const std::string& pictName) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]->MarkFound(pictName)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Returns the last entry that held a touched instance, or null when none did; MarkFound clears
// each touched flag.
ListItem_t* ItemList_t::CommitTouched() {
  ListItem_t* last = nullptr;
  for (ListItem_t* entry : items) {
    std::vector<std::string> touched;
    for (const ListInstance_t& instance : entry->instances) {
      if (instance.touched) touched.push_back(instance.name);
    }
    for (const std::string& pictName : touched) {
      entry->MarkFound(pictName);
      last = entry;
    }
  }
  return last;
}

// Activated entries are appended after the present items; i stays put after an erase.
void ItemList_t::ActivateWaitingAfter(const std::string& pictName) {
  for (size_t i = 0; i < waitingItems.size();) {
    if (waitingItems[i]->activateAfterFind == pictName) {
      items.push_back(waitingItems[i]);
      waitingItems.erase(waitingItems.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

bool ItemList_t::HasWaitingItemFor(const std::string& pictName) const {
  for (const ListItem_t* entry : waitingItems) {
    if (entry->activateAfterFind == pictName) return true;
  }
  return false;
}

int32_t ItemList_t::CountDone() const {
  int32_t done = 0;
  for (const ListItem_t* entry : items) done += entry->done ? 1 : 0;
  return done;
}

int32_t ItemList_t::CountRemaining() const { return static_cast<int32_t>(items.size()) - CountDone(); }

bool ItemList_t::IsStarted() const {
  for (const ListItem_t* entry : items) {
    if (entry->IsStarted()) return true;
  }
  return false;
}

// Done entries and entries of the given kind are ignored.
bool ItemList_t::HasOpenItemOtherThan(int32_t questType) const {
  for (const ListItem_t* entry : items) {
    if (!entry->done && entry->questType != questType) return true;
  }
  return false;
}

bool ItemList_t::WaitsForOtherEntries(const ListItem_t& entry) const {
  // An after-all quest waits while any entry of another kind is still open.
  return entry.questType == ListItem_t::kQuestAfterAll && HasOpenItemOtherThan(ListItem_t::kQuestAfterAll);
}

// Idle quests are completed only when nothing else is open; otherwise nothing changes and it
// returns false.
bool ItemList_t::CompleteIdleQuests() {
  if (HasOpenItemOtherThan(ListItem_t::kQuestIdle)) return false;
  for (ListItem_t* entry : items) {
    if (entry->questType == ListItem_t::kQuestIdle) entry->MarkAllFound();
  }
  return true;
}

bool ItemList_t::HasOpenOnScreen(int32_t screen, bool& outOnly, const PictMix_t* set) const {
  // outOnly turns false when a waiting entry has an open instance on the screen; it is set before
  // the active entries are checked.
  outOnly = true;
  for (const ListItem_t* entry : waitingItems) {
    if (entry->HasOpenInstanceOnScreen(screen, set)) outOnly = false;
  }
  for (const ListItem_t* entry : items) {
    if (entry->HasOpenInstanceOnScreen(screen, set)) return true;
  }
  return false;
}

int32_t CountItemsOpenOnScreen(const std::vector<ListItem_t*>& entries, int32_t screen, const PictMix_t* set) {
  int32_t count = 0;
  for (const ListItem_t* entry : entries) count += entry->HasOpenInstanceOnScreen(screen, set) ? 1 : 0;
  return count;
}

// An entry's own tool is checked before its pictures' tools; outPictName is set only when a
// picture's tool matched.
ListItem_t* ItemList_t::FindItemForTool(const std::vector<ListItem_t*>& entries, const std::string& toolId,
                                        const PictMix_t* set, std::string& outPictName) {
  for (ListItem_t* entry : entries) {
    if (entry->tool == toolId) return entry;
    for (const ListInstance_t& instance : entry->instances) {
      const PictSmall_t* pict = set ? set->FindPict(instance.name) : nullptr;
      if (pict && pict->tool == toolId) {
        outPictName = instance.name;
        return entry;
      }
    }
  }
  return nullptr;
}

std::shared_ptr<TTexture> ItemList_t::GetSilhouetteOf(const std::string& pictName) const {
  for (const ListItem_t* entry : items) {
    for (const ListInstance_t& instance : entry->instances) {
      if (instance.name == pictName) return instance.silhouette;
    }
  }
  return nullptr;
}

std::string ItemList_t::GetCommonText() const {
  // In pair mode the text takes the count of open entries that are not idle quests. Example:
  // "Pairs" with one open pair uses the label "PairsOne".
  if (collectMode != kPair) return LocalText(commonString.c_str());
  int32_t n = 0;
  for (const ListItem_t* entry : items) {
    if (!entry->done && entry->questType != ListItem_t::kQuestIdle) ++n;
  }
  const std::string key = n == 1 ? commonString + "One" : commonString;
  return LocalText(key.c_str(), std::to_string(n));
}

// The first open before-all quest wins; otherwise the last open quest; an after-all quest only
// when no ordinary entry is open. With no target, both results are empty.
std::string ItemList_t::GetQuestHintTarget(std::string& outInstance) const {
  const ListItem_t* quest = nullptr;
  const ListItem_t* afterAll = nullptr;
  const ListItem_t* chosen = nullptr;
  int32_t ordinary = 0;
  for (const ListItem_t* entry : items) {
    if (entry->done) continue;
    if (entry->questType == ListItem_t::kQuestBeforeAll) {
      chosen = entry;
      break;
    }
    if (entry->questType == ListItem_t::kQuest) quest = entry;
    if (entry->questType == ListItem_t::kQuestAfterAll) afterAll = entry;
    if (entry->questType == ListItem_t::kOrdinary) ++ordinary;
  }
  if (!chosen) chosen = quest ? quest : (ordinary == 0 ? afterAll : nullptr);
  if (!chosen) {
    outInstance.clear();
    return std::string();
  }
  outInstance = chosen->FirstOpenInstance();
  return questParticle;
}

void ItemList_t::ShowPictsAtVisibleMoment(PictMix_t* set) const { SetVisible(set, showAtVisible, true); }
void ItemList_t::HidePictsAtAllItemsDone(PictMix_t* set) const { SetVisible(set, hideAtAllDone, false); }
void ItemList_t::ShowPictsAtAllItemsAccessible(PictMix_t* set) const { SetVisible(set, showAtAllAccessible, true); }

// A pick from another entry starts a new selection, returns true and shows the picture's "_glow"
// twin. A second pick from the same entry returns true only for the very picture picked first.
bool ItemList_t::SelectPairHalf(ListItem_t* entry, PictSmall_t* picture, const PictMix_t* set, int32_t data0,
                                int32_t data1) {
  if (collectMode != kPair || !entry) return false;
  if (entry->questType == ListItem_t::kQuestIdle) return false;
  if (!pairItem || entry != pairItem) {
    if (glowPicture) glowPicture->visible = false;
    glowPicture = nullptr;
    pairItem = entry;
    pairPicture = picture;
    pairData[0] = data0;
    pairData[1] = data1;
    if (picture && set) {
      if (PictSmall_t* glow = set->FindPict(picture->name + "_glow")) {
        glow->visible = true;
        glowPicture = glow;
      }
    }
    return true;
  }
  return picture == pairPicture;
}

// The partner is the entry's first unfound instance other than the picture picked.
std::string ItemList_t::GetPairPartnerName() const {
  if (!pairItem) return std::string();
  for (const ListInstance_t& instance : pairItem->instances) {
    if (!instance.found && (!pairPicture || instance.name != pairPicture->name)) return instance.name;
  }
  return std::string();
}

void ItemList_t::DrawPairSelection() const {
  if (glowPicture) glowPicture->Draw(0, 0);
  if (pairPicture) pairPicture->Draw(0, 0);
}

// Hands the selection over and clears it: the entry and the picture to null, the data to -1, the
// texture released.
PairState_t ItemList_t::TakePairState() {
  PairState_t state;
  state.data[0] = pairData[0];
  state.data[1] = pairData[1];
  state.texture = pairTexture;
  state.picture = pairPicture;
  state.glowPicture = glowPicture;
  pairItem = nullptr;
  pairPicture = nullptr;
  pairData[0] = pairData[1] = -1;
  pairTexture.reset();
  return state;
}
