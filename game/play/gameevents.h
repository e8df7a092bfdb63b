#pragma once
// Game events: what the hidden-object scene and the mini-games tell the
// location's tutorial at the moment something happens. No queue: the raiser
// calls the tutorial directly and learns at once whether a step took it.
// The names double as the attribute names by which a tutorial step says what
// it waits for. Names are compared exactly. Main thread only.

#include <cstdint>
#include <string>

class TiXmlElement;

namespace gameevent {
// Raised, or accepted in step triggers (string-valued unless noted).
inline constexpr const char* kClickOnPict = "nameAfterClickOnPict";
inline constexpr const char* kClickOnPictHasInvisibleTool = "nameAfterClickOnPictHasInvisibleTool";
inline constexpr const char* kClickOnPictPortal = "nameAfterClickOnPictPortal";
inline constexpr const char* kClickOnPictPortalHasInvisibleTool = "nameAfterClickOnPictPortalHasInvisibleTool";
inline constexpr const char* kClickOnPictClosedPortal = "nameAfterClickOnPictClosedPortal";
inline constexpr const char* kAddPictFor = "nameAfterAddPictFor";
inline constexpr const char* kOverHotSpotScreen = "OnOverHotSpotScreen";        // number
inline constexpr const char* kOpenedHotSpotScreen = "OnOpenedHotSpotScreen";    // number
inline constexpr const char* kOpenedHotSpotScreenHasInvisibleTool = "OnOpenedHotSpotScreenHasInvisibleTool";
inline constexpr const char* kAllItemsFoundInHotSpot = "OnAllItemsFoundInHotSpot";  // number
inline constexpr const char* kTestFoundToolForScreen = "TestFoundToolForScreen";    // number
inline constexpr const char* kTestNotFoundToolForScreen = "TestNotFoundToolForScreen";
inline constexpr const char* kAllItemsFound = "OnAllItemsFound";  // number
inline constexpr const char* kToolsSelected = "OnToolsSelected";  // number
inline constexpr const char* kItemsFoundCount = "OnItemsFoundCount";
inline constexpr const char* kItemsFoundCountAndFreeOfToolItemsDone = "OnItemsFoundCountAndFreeOfToolItemsDone";
inline constexpr const char* kUseTool = "OnUseTool";
inline constexpr const char* kLevelEnd = "OnLevelEnd";  // number
inline constexpr const char* kKeyItemWindowClosed = "OnKeyItemWindowClosed";
inline constexpr const char* kMinigameEvent = "OnMinigameEvent";
inline constexpr const char* kObliterateItem = "OnObliterateItem";
inline constexpr const char* kHintInvisibleItem = "OnHintInvisibleItem";
inline constexpr const char* kHintInvisibleItemHasTool = "OnHintInvisibleItemHasTool";
inline constexpr const char* kHintInvisibleItemHasInvisibleTool = "OnHintInvisibleItemHasInvisibleTool";
inline constexpr const char* kHintInvisibleItemSelectTool = "OnHintInvisibleItemSelectTool";
inline constexpr const char* kAllItemsDoneHasPortal = "OnAllItemsDoneHasPortal";
inline constexpr const char* kHintHasNotEnabledItems = "OnHintHasNotEnabledItems";
inline constexpr const char* kChangeItemsList = "OnChangeItemsList";
inline constexpr const char* kToolAppearanceEndEff = "OnToolAppearanceEndEff";
inline constexpr const char* kEndPictSmallAnimation = "OnEndPictSmallAnimation";
inline constexpr const char* kFinishItemsList = "OnFinishItemsList";
// Step attributes, not triggers.
inline constexpr const char* kCloseAfterClickOnPict = "closeAfterClickOnPict";
inline constexpr const char* kCloseAfterCloseHotSpot = "closeAfterCloseHotSpot";
inline constexpr const char* kDelIfFoundToolForScreen = "DelIfFoundToolForScreen";
inline constexpr const char* kDelIfEmptyScreenNum = "DelIfEmptyScreenNum";

// The number of an event that carries none.
inline constexpr int32_t kNoNumber = -2;
}  // namespace gameevent

// One event as raised.
struct GameEvent_t {
  std::string name;
  std::string value;
  int32_t number = gameevent::kNoNumber;
  bool screenToolAvailable = false;
  bool toolInHand = false;
};

// 2 with a tool in hand, else 1 when the pane holds a tool for the screen, else 0.
int32_t ToolModeOf(bool screenToolAvailable, bool toolInHand);

// What one tutorial step waits for, read from the step's element.
struct TutorTrigger_t {
  std::string name;
  std::string value;
  int32_t number = -1;
  std::string firedName;

  // The two passes over the event-named attributes, then "Screen".
  void Load(const TiXmlElement& step);
  // Name equal and (value given and equal, or number equal).
  bool Matches(const GameEvent_t& event) const;
};

// The owner's side of a tutorial: empty by default.
class GameTutorListener_t {
 public:
  // A step with a call-back after hiding was hidden or closed by the player.
  virtual void OnTutorNotify() {}
  // A step with a listener event text was shown.
  virtual void OnTutorEvent(const std::string& text) { (void)text; }

 protected:
  ~GameTutorListener_t() = default;
};
