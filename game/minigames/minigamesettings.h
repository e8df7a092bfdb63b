#pragma once
// The layout every mini-game shares ("scripts/minigame.xml"), the two main
// settings keys and the music choice. Parsed into a plain record so the
// windows only apply it.

#include <cstdint>
#include <map>
#include <string>

#include <tinyxml.h>

#include "core/base/sharedstring.h"

struct MiniGameSettings_t {
  // Button descriptors; empty when the element is missing.
  TSharedString menuButton;
  TSharedString skipButton;
  TSharedString startButton;
  TSharedString hintButton;

  bool hasPane = false;
  TSharedString paneDescriptor;  // the "timed" or "not_timed" form
  int32_t panelImageX = 0;
  int32_t panelImageY = 0;
  TSharedString panelTextDescriptor;
  float swopTime = 0;

  bool hasHintDef = false;
  TSharedString hintDescriptor;
  TSharedString hintChargeButton;

  // The window's own section.
  TSharedString diarySheetAfterDone;
  TSharedString musicDesc;
  bool continueMusic = false;
  int32_t shiftButtonX = 0;
  int32_t shiftButtonY = 0;

  TSharedString shadowDescriptor;

  bool hasMusicCount = false;
  int32_t musicCount = 0;
  std::map<std::string, std::string> soundAttributes;

  TSharedString pauseTextDescriptor;

  // Every required element was present.
  bool complete = false;
};

// Reads the root's children of an already parsed document for the window
// `windowName`. Missing required elements are logged ("ERROR: ...") and leave
// complete false; the rest keeps its defaults.
MiniGameSettings_t ParseMiniGameSettings(const TiXmlDocument& document, const TSharedString& windowName,
                                         bool timedGame);
// The settings file every mini-game shares.
inline constexpr char kMiniGameSettingsFile[] = "scripts/minigame.xml";

// LoadXmlFile of kMiniGameSettingsFile, then ParseMiniGameSettings.
MiniGameSettings_t LoadMiniGameSettings(const TSharedString& windowName, bool timedGame);

// The "sound" attribute that names the music: musicDesc when given, else
// "music%1d" with k = 1 + int(random * musicCount) (k = 1 for a count of 0 or
// less). Empty when there is no "musicCount".
std::string ChooseMusicAttribute(const MiniGameSettings_t& settings, double random);
// The track that attribute names; empty when there is no music to start.
std::string ChooseMusicTrack(const MiniGameSettings_t& settings, double random);

struct MiniGameMainSettings_t {
  int32_t animRate = 16;  // milliseconds
  int32_t cheat = 0;
};
// "Common"@"animrate" and "Common"@"Cheet" of the main settings document.
MiniGameMainSettings_t ReadMiniGameMainSettings(const TiXmlDocument& mainXml);
