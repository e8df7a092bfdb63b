/*
 * Reads the shared mini-game settings document into a MiniGameSettings_t and chooses the music
 * track from it. ParseMiniGameSettings walks the root's children in a fixed order. Each required
 * descriptor goes through RequiredDescriptor, which clears the shared complete flag on a miss,
 * while optional elements keep their defaults. ChooseMusicAttribute and ChooseMusicTrack work on
 * the parsed record and take the random number from the caller, so the same record and number give
 * the same track.
 */
#include "game/minigames/minigamesettings.h"

#include <cstdio>

#include "core/files/log.h"
#include "game/data/xmldocs.h"

namespace {

const char* const kSettingsPath = kMiniGameSettingsFile;

// Tolerates a null root: a document without a root yields null for every child, so every required
// element then counts as missing.
const TiXmlElement* Child(const TiXmlElement* root, const char* name) {
  return root ? root->FirstChildElement(name) : nullptr;
}

// On a missing element or "descript" attribute this returns an empty string and sets complete to
// false. It never sets complete back to true, so one miss marks the whole record incomplete.
TSharedString RequiredDescriptor(const TiXmlElement* root, const char* name, bool& complete) {
  const TiXmlElement* element = Child(root, name);
  if (!element || !element->Attribute("descript")) {
    LogPrintf("ERROR: %s has no \"%s\" element with \"descript\"", kSettingsPath, name);
    complete = false;
    return TSharedString();
  }
  return ReadTextAttr(element, "descript");
}

}  // namespace

MiniGameSettings_t ParseMiniGameSettings(const TiXmlDocument& document, const TSharedString& windowName,
                                         bool timedGame) {
  MiniGameSettings_t settings;
  const TiXmlElement* root = document.RootElement();
  bool complete = true;

  settings.menuButton = RequiredDescriptor(root, "buttmenu", complete);

  if (const TiXmlElement* pane = Child(root, "pane")) {
    // The pane form depends on whether the game is timed. A missing form is only logged: it leaves
    // hasPane false and does not mark the record incomplete.
    const char* key = timedGame ? "timed" : "not_timed";
    if (pane->Attribute(key)) {
      settings.hasPane = true;
      settings.paneDescriptor = ReadTextAttr(pane, key);
    } else {
      LogPrintf("ERROR: %s: \"pane\" has no \"%s\"", kSettingsPath, key);
    }
    if (const char* pos = pane->Attribute("GenderLettersImgPos")) {
      int x = 0;
      int y = 0;
      // The position is kept only when both numbers parse; otherwise panelImageX and panelImageY
      // stay 0.
      if (ScanInts(pos, {&x, &y}) == 2) {
        settings.panelImageX = x;
        settings.panelImageY = y;
      }
    }
  }

  if (const TiXmlElement* text = Child(root, "PanelTextParam")) settings.panelTextDescriptor = ReadTextAttr(text, "descript");
  if (const TiXmlElement* swop = Child(root, "SwopButtons")) {
    // A swopTime that does not read as a float is reset to 0.
    if (!ReadFloatAttr(swop, "swopTime", settings.swopTime)) settings.swopTime = 0;
  }

  settings.skipButton = RequiredDescriptor(root, "butskip", complete);
  settings.startButton = RequiredDescriptor(root, "butstart", complete);
  settings.hintButton = RequiredDescriptor(root, "buthint", complete);

  if (const TiXmlElement* hint = Child(root, "hintdef")) {
    settings.hasHintDef = true;
    settings.hintDescriptor = ReadTextAttr(hint, "descript");
    settings.hintChargeButton = ReadTextAttr(hint, "buthint");
  }

  if (!windowName.IsEmpty()) {
    if (const TiXmlElement* section = Child(root, windowName.CStr())) {
      settings.diarySheetAfterDone = ReadTextAttr(section, "DiarySheetNameAfterDone");
      settings.musicDesc = ReadTextAttr(section, "musicDesc");
      int32_t value = 0;
      // Only the value 1 turns continueMusic on; any other number turns it off, and a missing
      // attribute leaves it false.
      if (ReadIntAttr(section, "ContinueMusicSoundForCutScene", value)) settings.continueMusic = value == 1;
      ReadIntAttr(section, "ShiftButtonX", settings.shiftButtonX);
      ReadIntAttr(section, "ShiftButtonY", settings.shiftButtonY);
    }
  }

  settings.shadowDescriptor = RequiredDescriptor(root, "shadow", complete);

  if (const TiXmlElement* sound = Child(root, "sound")) {
    settings.hasMusicCount = ReadIntAttr(sound, "musicCount", settings.musicCount);
    // Every attribute of "sound" is kept by name, musicCount included, so ChooseMusicTrack can
    // look up whichever "musicN" name is chosen.
    for (const TiXmlAttribute* attribute = sound->FirstAttribute(); attribute; attribute = attribute->Next()) {
      settings.soundAttributes[attribute->Name()] = attribute->Value();
    }
  }

  if (const TiXmlElement* pause = Child(root, "pausetext")) settings.pauseTextDescriptor = ReadTextAttr(pause, "descript");

  settings.complete = complete;
  return settings;
}

MiniGameSettings_t LoadMiniGameSettings(const TSharedString& windowName, bool timedGame) {
  TiXmlDocument document;
  LoadXmlFile(document, kSettingsPath);
  return ParseMiniGameSettings(document, windowName, timedGame);
}

std::string ChooseMusicAttribute(const MiniGameSettings_t& settings, double random) {
  if (!settings.hasMusicCount) return std::string();
  if (!settings.musicDesc.IsEmpty()) return settings.musicDesc.CStr();
  int32_t k = 1;
  if (settings.musicCount > 0) {
    // Example: musicCount 3 and random 0.5 give k = 1 + int(1.5) = 2, which names "music2".
    k = 1 + static_cast<int32_t>(random * settings.musicCount);
    if (k > settings.musicCount) k = settings.musicCount;  // random is below 1; guards rounding
  }
  char name[32];
  std::snprintf(name, sizeof name, "music%1d", k);
  return name;
}

std::string ChooseMusicTrack(const MiniGameSettings_t& settings, double random) {
  std::string attribute = ChooseMusicAttribute(settings, random);
  if (attribute.empty()) return attribute;
  auto found = settings.soundAttributes.find(attribute);
  return found == settings.soundAttributes.end() ? std::string() : found->second;
}

MiniGameMainSettings_t ReadMiniGameMainSettings(const TiXmlDocument& mainXml) {
  MiniGameMainSettings_t settings;
  GetChildIntAttr(mainXml, "Common", "animrate", settings.animRate, 16);
  GetChildIntAttr(mainXml, "Common", "Cheet", settings.cheat, 0);
  return settings;
}
