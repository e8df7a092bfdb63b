#pragma once
// The game's structure from "main.xml" (levels, chapters, locations, tools and
// the "Common" tuning values) and the information texts of "infos.xml", kept
// in memory for the whole run, with their lookups.

#include <cstdint>
#include <vector>

#include <tinyxml.h>

#include "core/base/sharedstring.h"

struct LocDesc_t {
  TSharedString filename;   // level file name, without folder and extension
  TSharedString buttid;
  TSharedString itemsText;  // location-name text of textItemsId
  int32_t coinCount = 0;
  int32_t itemTotal = 0;
  int32_t textItemsId = 0;
  TSharedString intro;
};

struct ChapterDesc_t {
  int32_t id = 0;
  std::vector<LocDesc_t> locations;
};

// A level without chapters keeps firstChapter -1 and lastChapter -2, so its
// chapter range is empty.
struct LevelDesc_t {
  int32_t id = 0;
  TSharedString name;  // string-table text of the "name" label
  TSharedString mgame;
  TSharedString mgIntro;
  TSharedString intro;
  TSharedString introPict;
  TSharedString exit;
  int32_t firstChapter = -1;
  int32_t lastChapter = -2;
  std::vector<ChapterDesc_t> chapters;
};

struct LocationName_t {
  int32_t id = 0;
  TSharedString text;
};

// Parses "main.xml"; rebuilds the location names when asked, then the levels
// and the tools. Records found earlier are destroyed: look them up again.
void LoadMainXml(bool readLocations);
void LoadInfosXml();
TiXmlDocument& GetMainXml();
TiXmlDocument& GetInfosXml();

const std::vector<LevelDesc_t>& GetLevels();
const std::vector<LocationName_t>& GetLocationNames();
const std::vector<TSharedString>& GetToolIds();

const LevelDesc_t* FindLevel(int32_t id);
const ChapterDesc_t* FindChapter(int32_t levelId, int32_t chapterId);
// A location entry's own comics becomes the level's comics; false without that level.
bool SetLevelIntro(int32_t levelId, const TSharedString& intro);
TSharedString FindLocationText(int32_t id);
bool IsToolId(const TSharedString& name);

// Counts the coin items of the first "Pict" and reads "allnum" of the first
// "List" of levels/<name>.xml. False, outputs untouched, without a root or "Pict".
bool CountLevelItems(const TSharedString& levelName, int32_t& coinCount, int32_t& itemTotal);
// True when levels/<name>.xml can be opened.
bool TestLocName(const TSharedString& name);

void SetNextLocName(const TSharedString& name);
TSharedString GetNextLocName();
void SetNeedGoFromGame2Map(bool value);
bool GetNeedGoFromGame2Map();
int32_t IsNeedStartComics();
