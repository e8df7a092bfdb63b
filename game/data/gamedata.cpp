/*
 * Loads main.xml and infos.xml into one function-local GameData that lasts the whole run. From
 * main.xml it builds the location names, the levels with their chapters and locations, and the
 * tools. Each distinct location file is read once, from its level file, for its coin and item
 * counts. Lookups walk these vectors in order and return pointers into them, so the next
 * LoadMainXml makes those pointers invalid. Reading stops early when the program is asked to end,
 * which leaves the lists partial. The next-location name and the map-return flag are plain shared
 * values, set and read through their accessors.
 */
#include "game/data/gamedata.h"

#include <map>
#include <string>

#include "core/files/datanames.h"
#include "core/files/file.h"
#include "core/files/log.h"
#include "core/runtime/endrequest.h"
#include "game/host/gamehost.h"
#include "game/data/xmldocs.h"

namespace {

// Every loaded record and both parsed documents live in this one object until the program ends.
struct GameData {
  TiXmlDocument mainXml;
  TiXmlDocument infosXml;
  std::vector<LevelDesc_t> levels;
  std::vector<LocationName_t> locationNames;
  std::vector<TSharedString> tools;
  TSharedString nextLocName;
  bool needGoFromGame2Map = false;
};

GameData& Data() {
  static GameData data;
  return data;
}

const TiXmlElement* RootChild(const TiXmlDocument& document, const char* name) {
  // Null when the document has no root or the root has no child of that name.
  const TiXmlElement* root = document.RootElement();
  return root ? root->FirstChildElement(name) : nullptr;
}

// Required integers: a missing or malformed one keeps the field and is reported.
void ReadRequiredInt(const TiXmlElement* element, const char* name, int32_t& value) {
  if (ReadIntAttr(element, name, value)) return;
  // The element's name and row are logged; value keeps its earlier content, so the record's
  // default id stands.
  LogPrintf("ERROR: main.xml: <%s> line %d has no valid %s", element->Value(), element->Row(), name);
}

// "forest" gives "levels/forest.xml".
TSharedString LevelPath(const TSharedString& name) { return TSharedString("levels/") + name + ".xml"; }

// A main.xml may name one level file many times: each is read once.
struct LevelCount {
  // The coin count and item total of one level file, keyed by file name in LevelCounts.
  int32_t coins = 0, total = 0;
};
using LevelCounts = std::map<std::string, LevelCount>;

// Reading a huge main.xml takes long: now and then it asks whether the
// program is to end, and stops reading when it is.
bool StopReading(size_t& elements) {
  // The end request is checked only on every 256th element, when the low eight bits of the count
  // are zero. The 256th call checks, and the 255th does not.
  if ((++elements & 255) != 0 || !IsEndRequested()) return false;
  LogPrintf("main.xml: reading stopped after %zu elements: the program is ending", elements);
  return true;
}

void ReadLocations(GameData& data) {
  // Cleared first so that a reload does not append to the old names.
  data.locationNames.clear();
  const TiXmlElement* locations = RootChild(data.mainXml, "Locations");
  size_t elements = 0;
  for (const TiXmlElement* e = locations ? locations->FirstChildElement("Location") : nullptr; e;
       e = e->NextSiblingElement("Location")) {
    if (StopReading(elements)) return;
    LocationName_t record;
    ReadRequiredInt(e, "id", record.id);
    // nameid is a label that the host's string table turns into the shown text.
    record.text = GetGameHost().GetString(ReadTextAttr(e, "nameid"));
    data.locationNames.push_back(record);
  }
}

LocDesc_t ReadLoc(const TiXmlElement* e, LevelCounts& counts) {
  LocDesc_t loc;
  loc.filename = ReadTextAttr(e, "filename");
  loc.buttid = ReadTextAttr(e, "buttid");
  // A location outside the data folder stays in its chapter, so that Play
  // reaches it and the player is told it cannot be played (its level file
  // is refused when the scene opens it); its level is never read.
  const bool inside = IsDataFolderName(loc.filename.CStr(), "location");
  // The first Loc that names a file reads its counts; later Locs with the same name copy them. A
  // file outside the data folder, or one whose counting fails, keeps the zero defaults, because
  // loc's counts are still 0 at this point.
  auto counted = counts.find(loc.filename.CStr());
  if (counted == counts.end()) {
    LevelCount count{loc.coinCount, loc.itemTotal};
    if (inside) CountLevelItems(loc.filename, count.coins, count.total);
    counted = counts.emplace(loc.filename.CStr(), count).first;
  }
  loc.coinCount = counted->second.coins;
  loc.itemTotal = counted->second.total;
  ReadRequiredInt(e, "textitemsid", loc.textItemsId);
  // This uses the location names already in memory. With readLocations false, those come from an
  // earlier load, and if there was none the text is empty.
  loc.itemsText = FindLocationText(loc.textItemsId);
  loc.intro = ReadTextAttr(e, "intro");
  return loc;
}

void ReadLevels(GameData& data) {
  data.levels.clear();
  const TiXmlElement* levels = RootChild(data.mainXml, "Levels");
  LevelCounts counts;
  size_t elements = 0;
  for (const TiXmlElement* e = levels ? levels->FirstChildElement("Level") : nullptr; e;
       e = e->NextSiblingElement("Level")) {
    // A stop here, or inside the Loc loop, drops the level being built, because it has not yet
    // been pushed; the levels before it remain.
    if (StopReading(elements)) return;
    LevelDesc_t level;
    ReadRequiredInt(e, "id", level.id);
    level.name = GetGameHost().GetString(ReadTextAttr(e, "name"));
    level.mgame = ReadTextAttr(e, "mgame");
    // Refused here, the level goes on to its next location as one without
    // a mini-game, and the name is never recorded as where to return.
    if (!level.mgame.IsEmpty() && !IsDataFolderName(level.mgame.CStr(), "level mini-game")) level.mgame = {};
    level.mgIntro = ReadTextAttr(e, "mgIntro");
    level.intro = ReadTextAttr(e, "intro");
    level.introPict = ReadTextAttr(e, "introPict");
    level.exit = ReadTextAttr(e, "exit");
    for (const TiXmlElement* c = e->FirstChildElement("Chapt"); c; c = c->NextSiblingElement("Chapt")) {
      ChapterDesc_t chapter;
      ReadRequiredInt(c, "id", chapter.id);
      // The first Chapt's id becomes firstChapter and the last listed one's id becomes
      // lastChapter. The range from first to last therefore means something only when the chapter
      // ids ascend.
      if (level.firstChapter == -1) level.firstChapter = chapter.id;
      level.lastChapter = chapter.id;
      for (const TiXmlElement* l = c->FirstChildElement("Loc"); l; l = l->NextSiblingElement("Loc")) {
        if (StopReading(elements)) return;
        chapter.locations.push_back(ReadLoc(l, counts));
      }
      level.chapters.push_back(std::move(chapter));
    }
    data.levels.push_back(std::move(level));
  }
}

void ReadTools(GameData& data) {
  data.tools.clear();
  const TiXmlElement* tools = RootChild(data.mainXml, "Tools");
  for (const TiXmlElement* e = tools ? tools->FirstChildElement("Tool") : nullptr; e;
       e = e->NextSiblingElement("Tool"))
    data.tools.push_back(ReadTextAttr(e, "id"));
}

}  // namespace

void LoadMainXml(bool readLocations) {
  GameData& data = Data();
  LoadXmlFile(data.mainXml, "main.xml");
  // Locations come before levels because ReadLoc looks up their texts by textItemsId.
  if (readLocations) ReadLocations(data);
  ReadLevels(data);
  ReadTools(data);
}

void LoadInfosXml() { LoadXmlFile(Data().infosXml, "infos.xml"); }

TiXmlDocument& GetMainXml() { return Data().mainXml; }
TiXmlDocument& GetInfosXml() { return Data().infosXml; }
const std::vector<LevelDesc_t>& GetLevels() { return Data().levels; }
const std::vector<LocationName_t>& GetLocationNames() { return Data().locationNames; }
const std::vector<TSharedString>& GetToolIds() { return Data().tools; }

const LevelDesc_t* FindLevel(int32_t id) {
  // Linear search; when ids repeat, the first level with the id wins.
  for (const LevelDesc_t& level : Data().levels)
    if (level.id == id) return &level;
  return nullptr;
}

const ChapterDesc_t* FindChapter(int32_t levelId, int32_t chapterId) {
  const LevelDesc_t* level = FindLevel(levelId);
  if (!level) return nullptr;
  for (const ChapterDesc_t& chapter : level->chapters)
    if (chapter.id == chapterId) return &chapter;
  return nullptr;
}

bool SetLevelIntro(int32_t levelId, const TSharedString& intro) {
  for (LevelDesc_t& level : Data().levels) {
    if (level.id == levelId) {
      // This changes the stored level, so GetLIComicsName later offers the new intro.
      level.intro = intro;
      return true;
    }
  }
  return false;
}

TSharedString FindLocationText(int32_t id) {
  for (const LocationName_t& name : Data().locationNames)
    if (name.id == id) return name.text;
  return {};
}

bool IsToolId(const TSharedString& name) {
  for (const TSharedString& tool : Data().tools)
    if (tool == name) return true;
  return false;
}

bool CountLevelItems(const TSharedString& levelName, int32_t& coinCount, int32_t& itemTotal) {
  const TSharedString path = LevelPath(levelName);
  TiXmlDocument document;
  // The document is local, so each call parses the level file again.
  LoadXmlFile(document, path);
  const TiXmlElement* root = document.RootElement();
  const TiXmlElement* pict = root ? root->FirstChildElement("Pict") : nullptr;
  if (!pict) {
    LogPrintf("ERROR: level file %s has no Pict element", path.CStr());
    return false;
  }
  int32_t coins = 0;
  for (const TiXmlElement* item = pict->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
    int32_t coin = 0;
    // Only Items with a "coin" attribute that reads as an integer are counted; the coin value
    // itself is not used.
    if (ReadIntAttr(item, "coin", coin)) ++coins;
  }
  // coinCount is written even when the List check below fails, and the function still returns
  // true.
  coinCount = coins;
  // Without a List (or its allnum) the item total stays as it was.
  const TiXmlElement* list = root->FirstChildElement("List");
  if (!list || !ReadIntAttr(list, "allnum", itemTotal))
    LogPrintf("ERROR: level file %s has no List allnum", path.CStr());
  return true;
}

bool TestLocName(const TSharedString& name) {
  TFile file;
  // The file is only opened and closed; its content is not checked.
  if (!file.Open(LevelPath(name).CStr(), kFileReadBinary)) return false;
  file.Close();
  return true;
}

void SetNextLocName(const TSharedString& name) { Data().nextLocName = name; }
TSharedString GetNextLocName() { return Data().nextLocName; }
void SetNeedGoFromGame2Map(bool value) { Data().needGoFromGame2Map = value; }
bool GetNeedGoFromGame2Map() { return Data().needGoFromGame2Map; }

int32_t IsNeedStartComics() {
  // value starts at 0, which is the result when Common or its attribute yields nothing.
  int32_t value = 0;
  GetChildIntAttr(GetMainXml(), "Common", "alwaysNeedStartComics", value, 0);
  return value;
}
