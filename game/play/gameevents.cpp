/*
 * Reads which event a tutorial step waits for and matches raised events against it. Load runs two
 * ordered passes over the tables of attribute names, each stopping at the first attribute it
 * takes, then falls back to Screen for the number. Matches compares a raised event with the
 * result.
 */
#include "game/play/gameevents.h"

#include <tinyxml.h>

#include "game/data/xmldocs.h"

namespace {

using namespace gameevent;

// Holds an attribute name and whether its text is read as a number into number or kept as text in
// value.
struct TriggerKey_t {
  const char* name;
  bool numeric;
};

// First pass: the first attribute found ends it.
constexpr TriggerKey_t kFirstPass[] = {
    {kClickOnPict, false},
    {kClickOnPictHasInvisibleTool, false},
    {kClickOnPictPortal, false},
    {kClickOnPictPortalHasInvisibleTool, false},
    {kClickOnPictClosedPortal, false},
    {kAddPictFor, false},
    {kEndPictSmallAnimation, false},
    {kUseTool, false},
    {kMinigameEvent, false},
    {kOverHotSpotScreen, true},
    {kOpenedHotSpotScreen, true},
    {kOpenedHotSpotScreenHasInvisibleTool, true},
    {kAllItemsFoundInHotSpot, true},
    {kTestFoundToolForScreen, true},
    {kTestNotFoundToolForScreen, true},
    {kAllItemsFound, true},
    {kKeyItemWindowClosed, true},
    {kLevelEnd, true},
};

// Second pass: replaces the name; a value of the first pass stays.
constexpr TriggerKey_t kSecondPass[] = {
    {kItemsFoundCount, true},
    {kItemsFoundCountAndFreeOfToolItemsDone, true},
    {kToolsSelected, true},
    {kObliterateItem, false},
    {kHintInvisibleItem, true},
    {kHintInvisibleItemHasTool, true},
    {kHintInvisibleItemHasInvisibleTool, true},
    {kHintInvisibleItemSelectTool, true},
    {kAllItemsDoneHasPortal, true},
    {kHintHasNotEnabledItems, true},
    {kChangeItemsList, false},
    {kFinishItemsList, false},
    {kToolAppearanceEndEff, false},
};

// True when the attribute was taken (a number that does not parse counts as absent).
bool TakeKey(const TiXmlElement& step, const TriggerKey_t& key, TutorTrigger_t& trigger) {
  // When a numeric key's text does not parse, the pass goes on to the next key.
  const char* text = step.Attribute(key.name);
  if (!text) return false;
  if (key.numeric) {
    int32_t number = 0;
    if (!ParseIntText(text, number)) return false;
    trigger.number = number;
  } else {
    trigger.value = text;
  }
  trigger.name = key.name;
  return true;
}

}  // namespace

int32_t ToolModeOf(bool screenToolAvailable, bool toolInHand) {
  if (toolInHand) return 2;
  return screenToolAvailable ? 1 : 0;
}

void TutorTrigger_t::Load(const TiXmlElement& step) {
  *this = TutorTrigger_t();
  // Table order decides: a step with two first-pass attributes takes only the one listed earlier.
  for (const TriggerKey_t& key : kFirstPass) {
    if (TakeKey(step, key, *this)) break;
  }
  // A step with nameAfterClickOnPict="key" and OnItemsFoundCount="3" ends with name
  // OnItemsFoundCount, value "key" and number 3.
  for (const TriggerKey_t& key : kSecondPass) {
    if (TakeKey(step, key, *this)) break;
  }
  // Screen fills the number only when no numeric key was taken.
  if (number == -1) ReadIntAttr(&step, "Screen", number);
}

bool TutorTrigger_t::Matches(const GameEvent_t& event) const {
  if (name.empty() || name != event.name) return false;
  // A number match alone is enough. An event without a number (-2) never equals a trigger's
  // default of -1, and an empty event value never matches.
  return (!event.value.empty() && event.value == value) || event.number == number;
}
