#pragma once
// One step of a tutorial, read from an "item" element of the "GameTutor"
// element: its text, its trigger and chain links, its timers and pictures.
// The step owns its pictures. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/play/gameevents.h"

class PictSmall_t;
class TiXmlElement;

// The control a step asks the player to use ("TutorInteractDesc").
enum TutorInteract_t : int32_t {
  kTutorNoControl = 0,
  kTutorHintButton = 1,  // PRESS_HINTBUT
  kTutorListEntry = 2,   // PRESS_FIRST_ITEMS
  kTutorHotSpot = 5,     // OPEN_HOTSPOT
  kTutorTool = 6,        // SELECT_TOOL
};
// The code of a "TutorInteractDesc" text (1..10); 0 for any other text.
int32_t TutorInteractCode(const std::string& text);

struct TutorPictDeleter_t {
  void operator()(PictSmall_t* pict) const;
};
using TutorPict_t = std::unique_ptr<PictSmall_t, TutorPictDeleter_t>;

struct TutorStep_t {
  std::string afterItem;
  bool done = false;
  bool canFinish = true;
  TutorTrigger_t trigger;
  float lullTimeToShow = -1;  // seconds; a reminder step when above 0
  bool needHasScreenTool = false;
  std::string id;
  std::string dependOnId;
  std::string setFinishItem;
  std::string callListenerEvent;
  int32_t interactKind = 0;
  std::string sound;
  std::string closeAfterClickOnPict;
  int32_t closeAfterCloseHotSpot = -1;
  bool delIfFoundToolForScreen = false;
  int32_t delIfEmptyScreenNum = -1;
  float timer = 0;
  float time = -1;
  float delayBeforeShow = 0;
  std::vector<TutorPict_t> pictures;
  std::string text;
  bool hasCharacterPict = false;
  float delayBeforeShowPicts = 0;
  float pictTimer = 0;
  float timeHidePicts = -1;
  bool needCallBackListenerAfterHide = false;
  bool needMainCharacterPict = true;

  // Reads the keys, the trigger, the text (from the string table) and the
  // pictures (loaded when loadPictures is set).
  void Load(const TiXmlElement& element, float delayBeforeShowPictsOfTutorial, bool loadPictures);

  bool HasReminder() const { return lullTimeToShow > 0; }
  // Neither waits for an event nor comes after another step.
  bool IsFree() const { return !done && afterItem.empty() && trigger.name.empty(); }
  bool PicturesActive() const;
  // Advances the step's lifetime and its pictures.
  void Tick(float dt);
  void DrawPictures() const;
};
