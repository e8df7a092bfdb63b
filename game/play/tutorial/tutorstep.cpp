/*
 * Reads one tutorial step from its XML element and advances its timers. Load fills the step's
 * fields and maps the interaction text to a code. Tick counts the step's own time, then either
 * waits out the picture delay or animates the pictures. DrawPictures draws them only while
 * PicturesActive holds.
 */
#include "game/play/tutorial/tutorstep.h"

#include <tinyxml.h>

#include "game/data/gametext.h"
#include "game/data/xmldocs.h"
#include "game/pictures/pictsmall.h"

namespace {

// A name's code is its index plus one, so "PRESS_HINTBUT" is 1 and "SELECT_TOOL" is 6, matching
// TutorInteract_t. Reordering this table changes every code.
constexpr const char* kInteractNames[] = {"PRESS_HINTBUT", "PRESS_FIRST_ITEMS", "PRESS_LISTBUT", "PRESS_CASETBUT",
                                          "OPEN_HOTSPOT",  "SELECT_TOOL",       "ROTATE_ITEM",   "PRESS_GAMEBUTTON",
                                          "SELECT_ITEM1",  "SELECT_ITEM2"};

// The starting value stands when the attribute is not read. For example, an absent CanFinish reads
// as true, while "0" or "-1" reads as false.
bool ReadPositive(const TiXmlElement& element, const char* name, bool absent) {
  int32_t value = absent ? 1 : 0;
  ReadIntAttr(&element, name, value);
  return value > 0;
}

}  // namespace

int32_t TutorInteractCode(const std::string& text) {
  for (size_t i = 0; i < std::size(kInteractNames); ++i)
    if (text == kInteractNames[i]) return static_cast<int32_t>(i) + 1;
  return 0;
}

void TutorPictDeleter_t::operator()(PictSmall_t* pict) const { DeletePictSmall(pict); }

void TutorStep_t::Load(const TiXmlElement& element, float delayBeforeShowPictsOfTutorial, bool loadPictures) {
  id = ReadTextAttr(&element, "id").CStr();
  afterItem = ReadTextAttr(&element, "afterItem").CStr();
  dependOnId = ReadTextAttr(&element, "dependOnId").CStr();
  setFinishItem = ReadTextAttr(&element, "SetFinishItem").CStr();
  sound = ReadTextAttr(&element, "sound").CStr();
  int32_t seconds = -1;
  // The time is in whole seconds. Without it, time stays -1 and Tick never counts the step's timer
  // or marks it done.
  if (ReadIntAttr(&element, "time", seconds)) time = static_cast<float>(seconds);
  int32_t ms = 0;
  // The value is read in milliseconds and kept in seconds: 2500 becomes 2.5.
  if (ReadIntAttr(&element, "lullTimeToShow", ms)) lullTimeToShow = static_cast<float>(ms) / 1000.0f;
  needHasScreenTool = ReadPositive(element, "NeedHasScreenTool", false);
  canFinish = ReadPositive(element, "CanFinish", true);
  ReadFloatAttr(&element, "delayBeforeShow", delayBeforeShow);
  needCallBackListenerAfterHide = ReadPositive(element, "NeedCallBackListenerAfterHide", false);
  needMainCharacterPict = ReadPositive(element, "NeedMainCharacterPict", true);
  ReadFloatAttr(&element, "timeHidePicts", timeHidePicts);
  interactKind = TutorInteractCode(ReadTextAttr(&element, "TutorInteractDesc").CStr());
  trigger.Load(element);
  closeAfterClickOnPict = ReadTextAttr(&element, gameevent::kCloseAfterClickOnPict).CStr();
  ReadIntAttr(&element, gameevent::kCloseAfterCloseHotSpot, closeAfterCloseHotSpot);
  int32_t flag = 0;
  // The flag is true only when the attribute is read and is nonzero.
  delIfFoundToolForScreen = ReadIntAttr(&element, gameevent::kDelIfFoundToolForScreen, flag) && flag != 0;
  ReadIntAttr(&element, gameevent::kDelIfEmptyScreenNum, delIfEmptyScreenNum);
  callListenerEvent = ReadTextAttr(&element, "CallListenerEvent").CStr();
  if (const TiXmlElement* textElement = element.FirstChildElement("text")) {
    // The text is looked up in the string table by its label. Without a text element or label, the
    // text stays empty.
    if (const char* label = textElement->Attribute("name")) text = GetGameText(label).CStr();
  }
  // The picture delay comes from the whole tutorial, not from this element.
  delayBeforeShowPicts = delayBeforeShowPictsOfTutorial;
  for (const TiXmlElement* img = element.FirstChildElement("img"); img; img = img->NextSiblingElement("img")) {
    pictures.emplace_back(PictSmall_t::CreateFromXml(*img, loadPictures));
    int32_t character = 0;
    // hasCharacterPict is set when any image has a nonzero character, and Load never clears it.
    if (ReadIntAttr(img, "character", character) && character != 0) hasCharacterPict = true;
  }
}

bool TutorStep_t::PicturesActive() const {
  // For example, a delay of 1 with pictTimer at 0.5 is inactive, and timeHidePicts 3 with timer at
  // 3 is inactive. Because timer only runs for a timed step, the hide time only applies to steps
  // with a time.
  return (delayBeforeShowPicts == 0 || delayBeforeShowPicts <= pictTimer) &&
         (timeHidePicts < 0 || timeHidePicts > timer);
}

void TutorStep_t::Tick(float dt) {
  if (time > -1) {
    done = time <= timer;
    // Once timer reaches time, the step is done and its timer stops.
    if (!done) timer += dt;
  }
  if (PicturesActive()) {
    for (const TutorPict_t& pict : pictures) pict->UpdateEffect(dt);
  } else {
    // pictTimer only runs while the pictures wait, so it stops once it reaches the delay.
    pictTimer += dt;
  }
}

void TutorStep_t::DrawPictures() const {
  if (!PicturesActive()) return;
  for (const TutorPict_t& pict : pictures) pict->Draw(0, 0);
}
