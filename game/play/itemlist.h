#pragma once
// The item lists of a location: what the player has to find. A list holds
// entries; an entry is found through one or more pictures of the scene (its
// instances). Lists are read from the level's "List" elements, then either
// restored from the location's saved record or shuffled and trimmed.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/base/rect.h"

class PictMix_t;
class PictSmall_t;
class TTexture;
class TiXmlElement;
struct ListEntryState_t;

struct ListInstance_t {
  std::string name;
  bool found = false;
  std::shared_ptr<TTexture> silhouette;
  int32_t screen = 1;
  bool touched = false;
};

class ListItem_t {
 public:
  enum QuestType : int32_t {
    kOrdinary = 0,
    kQuest = 1,
    kQuestAfterAll = 2,
    kQuestBeforeAll = 3,
    kQuestIdle = 4,
    kQuestPortal = 5,
  };

  // "%d %s" with remaining and pluralText while two or more remain, else text.
  std::string GetDisplayText();
  void CountRemaining();
  // Only instances that change to found are counted; true when one had the name.
  bool MarkFound(const std::string& pictName);
  void MarkTouched(const std::string& pictName);
  void MarkAllFound();
  void ResetFound();
  bool HasInstance(const std::string& pictName) const;
  bool IsStarted() const;
  std::string FirstOpenInstance() const;
  std::shared_ptr<TTexture> FirstOpenSilhouette() const;
  bool HasOpenInstanceOnScreen(int32_t screen, const PictMix_t* set) const;
  // Whether the end of a find takes the found picture off the scene. A later
  // visit hides the found pictures by the same rule, so that the player comes
  // back to the scene the finds left.
  bool FindHidesPict() const { return !leaveVisiblePict; }
  // Whether a found instance was found by a find of its picture. Idle entries
  // are marked found when the others are done, portal entries when their
  // portal opens: neither takes a picture away, and a record does not say
  // which way an instance was found.
  bool FoundByFind() const { return questType != kQuestIdle && questType != kQuestPortal; }

  std::vector<ListInstance_t> instances;
  std::string name;
  std::string text;
  std::string pluralText;
  bool done = false;
  std::string foundWith;
  int32_t remaining = -1;
  int32_t need = 0;
  int32_t index = 0;
  bool art = false;
  std::string artInfo;
  std::string tool;
  std::string activateAfterFind;
  std::string sound;
  int32_t questType = kOrdinary;
  std::string effFindName;
  std::string effFindPictName;
  std::string showInfo;
  bool showExplainingText = false;
  std::string showButton;
  bool startPictAnimation = false;
  bool leaveVisiblePict = false;
  std::string showScriptVideo;
  bool startToolAppearanceEffect = false;
  int16_t autoSwitchToScreen = 0;
  int32_t detectAsQuest = 0;
  bool needItemMessOnEnter = false;
};

// What the pair mode hands back when the second half is picked.
struct PairState_t {
  int32_t data[2] = {-1, -1};
  std::shared_ptr<TTexture> texture;
  PictSmall_t* picture = nullptr;
  PictSmall_t* glowPicture = nullptr;
};

class ItemList_t {
 public:
  enum CollectMode : int32_t { kOrdinary = 0, kPair = 1, kSolvePuzzle = 2 };

  ItemList_t() = default;
  ~ItemList_t();
  ItemList_t(const ItemList_t&) = delete;
  ItemList_t& operator=(const ItemList_t&) = delete;

  // counter: running entry number over the location's lists; advanced per entry.
  void Load(const TiXmlElement& element, const PictMix_t* set, int32_t& counter);
  // saved: the location record's entries, or null/empty on a first visit.
  void Prepare(const std::vector<ListEntryState_t>* saved, int32_t firstIndex, const PictMix_t* set);
  void SetupQuestDetectors(PictMix_t* set);
  // Logs the pictures of an entry that the list drops (a shuffle's or a saved list's).
  void LogLeftOut(const ListItem_t& entry) const;

  ListItem_t* GetItem(int32_t index) const;
  int32_t FindItemByInstance(const std::string& pictName) const;
  int32_t MarkFound(const std::string& pictName);
  ListItem_t* CommitTouched();
  void ActivateWaitingAfter(const std::string& pictName);
  bool HasWaitingItemFor(const std::string& pictName) const;
  int32_t CountDone() const;
  int32_t CountRemaining() const;
  bool IsStarted() const;
  bool IsComplete() const { return CountRemaining() == 0; }
  bool HasOpenItemOtherThan(int32_t questType) const;
  // An after-all quest entry is taken only once every other entry is done:
  // until then a click on it does nothing and the hint passes it by.
  bool WaitsForOtherEntries(const ListItem_t& entry) const;
  bool CompleteIdleQuests();
  bool HasOpenOnScreen(int32_t screen, bool& outOnly, const PictMix_t* set) const;
  static ListItem_t* FindItemForTool(const std::vector<ListItem_t*>& entries, const std::string& toolId,
                                     const PictMix_t* set, std::string& outPictName);
  std::shared_ptr<TTexture> GetSilhouetteOf(const std::string& pictName) const;
  std::string GetCommonText() const;
  std::string GetQuestHintTarget(std::string& outInstance) const;
  void ShowPictsAtVisibleMoment(PictMix_t* set) const;
  void HidePictsAtAllItemsDone(PictMix_t* set) const;
  void ShowPictsAtAllItemsAccessible(PictMix_t* set) const;

  // Pair mode; nothing happens in other lists.
  bool SelectPairHalf(ListItem_t* entry, PictSmall_t* picture, const PictMix_t* set, int32_t data0, int32_t data1);
  std::string GetPairPartnerName() const;
  void DrawPairSelection() const;
  PairState_t TakePairState();

  int32_t collectMode = kOrdinary;
  std::string name;
  std::vector<ListItem_t*> items;
  std::vector<ListItem_t*> waitingItems;
  int32_t lineHeight = 0, lineShiftY = 0, lineShiftX = 0;
  std::string fontName;
  TRgbaColor color;
  TPixelRect rect;
  int32_t numRows = 0;
  std::string questParticle;
  bool allowAccessToPortal = true;
  bool allowExitToCutScene = false;
  std::vector<std::string> showAtVisible;
  std::vector<std::string> hideAtAllDone;
  std::vector<std::string> showAtAllAccessible;
  float pauseBeforeEnter = 0;
  float pauseTimer = 0;
  bool tutorMayShowBeforeList = false;
  ListItem_t* pairItem = nullptr;
  int32_t pairData[2] = {-1, -1};
  std::shared_ptr<TTexture> pairTexture;
  PictSmall_t* pairPicture = nullptr;
  PictSmall_t* glowPicture = nullptr;
  std::string commonString;
  int32_t allNum = 0;
  std::string showIfAbsentTool;
  int32_t numScreenToEnter = -1;
  std::string puzzleString = "-";
  float pauseBeforeObliterating = 0;
  bool timedHintQuest = false;
};

// Entries with an open instance on the screen.
int32_t CountItemsOpenOnScreen(const std::vector<ListItem_t*>& entries, int32_t screen, const PictMix_t* set);

// The seed of the next shuffle: calendar seconds unless a test installs a source.
using TListSeedSource = std::function<uint32_t()>;
void SetItemListSeedSource(TListSeedSource source);
