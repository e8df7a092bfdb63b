#include "tests/e2e/demoplay.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "core/files/filepath.h"
#include "core/files/prefs.h"
#include "core/graphics/imagedecode.h"
#include "game/data/progressstore.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// A found item flies to the list; the last of a list lets the next list type in.
constexpr int kAfterFindMs = 600;
constexpr int kAfterCaptionCardMs = 5500;
constexpr int kAfterListMs = 3500;
constexpr int kBeforeQuestMs = 2500;

std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(part);
  return parts;
}

// "name;x,y,w,h;font;ink;ink;size;normal;pressed;hover": pictures may
// leave out ".png".
bool ParseDescriptor(const std::string& descriptor, ScreenButton& out) {
  std::vector<std::string> fields;
  std::stringstream in(descriptor);
  for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
  if (fields.size() < 2 || std::sscanf(fields[1].c_str(), "%d,%d,%d,%d", &out.x, &out.y, &out.w, &out.h) != 4)
    return false;
  out.pictures.clear();
  for (size_t i : {size_t(6), size_t(8)}) {
    if (i >= fields.size() || fields[i].empty()) continue;
    out.pictures.push_back(fields[i].find('.') == std::string::npos ? fields[i] + ".png" : fields[i]);
  }
  return true;
}

bool DecodeFile(const fs::path& png, TDecodedImage& image) {
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  TMemoryImageSource source(bytes.data(), bytes.size());
  return DecodePng(source, image);
}


struct FileRoots {
  explicit FileRoots(const ProgramSandbox& sandbox) {
    ResetFileSystemForTests();
    const fs::path root(sandbox.folder().path());
    SetFileRoots(sandbox.UserFolder(), (root / "common").string(), (root / "desktop").string());
  }
  ~FileRoots() { ResetFileSystemForTests(); }
};

TPrefsConfig ConfigFor(const ProgramSandbox& sandbox, const DemoData& demo) {
  TPrefsConfig config;
  TiXmlDocument settings;
  settings.Parse(demo.Read("settings.xml").c_str());
  const TiXmlElement* key = settings.RootElement() ? settings.RootElement()->FirstChildElement("encryptionkey") : nullptr;
  if (key && key->GetText()) config.encryptionKey = key->GetText();
  // The program keys its section of the store by its own folder.
  config.installKey = (fs::path(sandbox.folder().path()) / "bin").string() + "/";
  return config;
}

}  // namespace

bool OpaquePointNearCentre(const fs::path& png, int left, int top, ScreenPoint& out) {
  TDecodedImage image;
  if (!DecodeFile(png, image)) return false;
  const int cx = image.width / 2, cy = image.height / 2;
  long best = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.Pixel(x, y)[3] < 200) continue;
      const long d = long(x - cx) * (x - cx) + long(y - cy) * (y - cy);
      if (best < 0 || d < best) {
        best = d;
        out = {left + x, top + y};
      }
    }
  }
  return best >= 0;
}

std::string Settled(const std::string& screen, int waitMs, bool optional) {
  return (optional ? "trytop " : "waittop ") + std::to_string(waitMs) + " " + screen + ";";
}

std::string SettledAny(int waitMs) { return "waitsettled " + std::to_string(waitMs) + ";"; }

std::string ClickWhenSettled(const std::string& screen, const ScreenPoint& p) {
  return Settled(screen) + "click " + std::to_string(p.x) + " " + std::to_string(p.y) + ";";
}

std::string Click(const ScreenPoint& p, int waitMs) {
  return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + ";" + Wait(waitMs);
}

std::string Wait(int ms) { return "wait " + std::to_string(ms) + ";"; }

std::string IfClick(const ScreenPoint& p) { return "ifclick " + std::to_string(p.x) + " " + std::to_string(p.y) + ";"; }

std::string RetryClick(const ScreenPoint& p) {
  return "retryclick " + std::to_string(p.x) + " " + std::to_string(p.y) + ";";
}

std::string UnlessCame(const std::string& steps) {
  return "skipif " + std::to_string(std::count(steps.begin(), steps.end(), ';')) + ";" + steps;
}

std::string DemoData::Read(const std::string& rel) const {
  std::ifstream in(assets_ / rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScreenButton DemoData::MenuButton(const std::string& script, const std::string& name) const {
  std::smatch m;
  const std::string text = Read(script);
  if (std::regex_search(text, m, std::regex("MenuButton\\(\\s*\"" + name + "\",\\s*(\\d+),\\s*(\\d+)\\s*\\)")))
    return {std::stoi(m[1]), std::stoi(m[2]), 240, 56, {"menu/button.png", "menu/button_hover.png"}};
  ADD_FAILURE() << script << " has no menu button " << name;
  return {};
}

ScreenButton DemoData::DialogButton(const std::string& script, const std::string& name) const {
  std::smatch m;
  const std::string text = Read(script);
  if (std::regex_search(text, m, std::regex("DialogButton\\(\\s*\"" + name + "\",\\s*(\\d+),\\s*(\\d+)\\s*\\)")))
    return {std::stoi(m[1]), std::stoi(m[2]), 160, 44, {"menu/dbutton.png", "menu/dbutton_hover.png"}};
  ADD_FAILURE() << script << " has no dialog button " << name;
  return {};
}

ScreenButton DemoData::Descriptor(const std::string& file, const std::string& name) const {
  std::smatch m;
  const std::string text = Read(file);
  ScreenButton b;
  if (std::regex_search(text, m, std::regex("['\"](" + name + ";[^'\"]*)['\"]")) && ParseDescriptor(m[1], b)) return b;
  ADD_FAILURE() << file << " has no descriptor " << name;
  return {};
}

ScreenButton DemoData::WindowButton(const std::string& script, const std::string& name) const {
  const std::string text = Read(script);
  std::smatch window, button;
  const std::regex windowPlace("Window\\{[^}]*?x = (\\d+), y = (\\d+)");
  const std::regex buttonPlace("Button\\{ name = \"" + name +
                               "\", x = (\\d+), y = (\\d+), w = (\\d+), h = (\\d+),\\s*graphics = \\{ \"([^\"]+)\", "
                               "\"[^\"]+\", \"([^\"]+)\"");
  if (std::regex_search(text, window, windowPlace) && std::regex_search(text, button, buttonPlace)) {
    return {std::stoi(window[1]) + std::stoi(button[1]), std::stoi(window[2]) + std::stoi(button[2]),
            std::stoi(button[3]), std::stoi(button[4]), {button[5].str(), button[6].str()}};
  }
  ADD_FAILURE() << script << " has no window button " << name;
  return {};
}

ScreenButton DemoData::Picture(const std::string& script) const {
  std::smatch m;
  const std::string text = Read(script);
  TDecodedImage image;
  if (std::regex_search(text, m, std::regex("Bitmap\\{ x = (\\d+), y = (\\d+), image = \"([^\"]+)\"")) &&
      DecodeFile(assets_ / m[3].str(), image))
    return {std::stoi(m[1]), std::stoi(m[2]), image.width, image.height, {m[3].str()}};
  ADD_FAILURE() << script << " has no picture";
  return {};
}

std::string DemoData::Press(const ScreenButton& button, int afterMs, int waitMs, bool optional) const {
  return Shown(button, waitMs, optional) + Click(button.Centre(), afterMs);
}

std::string DemoData::PressAway(const ScreenButton& button, int afterMs, int retryEveryMs) const {
  // A click that comes while the window still moves in is lost: the button
  // is clicked again while it shows.
  std::string steps = Press(button, retryEveryMs);
  for (int i = 0; i < 3; ++i) steps += Shown(button, 0, true) + IfClick(button.Centre()) + Wait(retryEveryMs);
  return steps + Wait(afterMs);
}

std::string DemoData::Shown(const ScreenButton& button, int waitMs, bool optional) const {
  const std::string pixel = PixelOf(button);
  if (pixel.empty()) return {};
  return (optional ? "trypixel " : "waitpixel ") + std::to_string(waitMs) + pixel + ";";
}

std::string DemoData::PixelOf(const ScreenButton& button) const {
  // A pixel that the button's pictures draw opaque: one of its left part,
  // clear of a centred caption, or for a picture without one there (a
  // tool's thin picture) its opaque pixel nearest the centre.
  std::string colours;
  int sx = -1, sy = button.h / 2;
  for (const std::string& name : button.pictures) {
    TDecodedImage image;
    if (!DecodeFile(assets_ / name, image) || image.width <= 0 || button.w <= 0 || button.h <= 0) continue;
    auto at = [&](int x, int y) { return image.Pixel(x * image.width / button.w, y * image.height / button.h); };
    for (int x = std::max(2, button.w / 12); sx < 0 && x < button.w / 3; ++x)
      if (at(x, sy)[3] == 255) sx = x;
    if (sx < 0) {
      long best = -1;
      for (int y = 0; y < button.h; ++y) {
        for (int x = 0; x < button.w; ++x) {
          const long d = long(x - button.w / 2) * (x - button.w / 2) + long(y - button.h / 2) * (y - button.h / 2);
          if (at(x, y)[3] == 255 && (best < 0 || d < best)) {
            best = d;
            sx = x;
            sy = y;
          }
        }
      }
    }
    if (sx < 0 || at(sx, sy)[3] != 255) continue;
    const uint8_t* p = at(sx, sy);
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02x%02x%02x", p[2], p[1], p[0]);  // stored blue first
    colours += hex;
  }
  EXPECT_FALSE(colours.empty()) << "no picture of the button at " << button.x << "," << button.y;
  if (colours.empty()) return {};
  return " " + std::to_string(button.x + sx) + " " + std::to_string(button.y + sy) + " 40" + colours;
}

std::string DemoData::CaptionCardGone(const TiXmlElement& level, const char* info) const {
  for (const TiXmlElement* e = level.FirstChildElement("PictTextEffect"); e; e = e->NextSiblingElement("PictTextEffect")) {
    const char* name = e->Attribute("ShowInfoName");
    const char* picture = e->Attribute("imgInfo");
    TDecodedImage image;
    if (!name || !info || std::string(name) != info || !picture ||
        !DecodeFile(assets_ / (std::string(picture) + ".png"), image))
      continue;
    ScreenButton card{0, 0, image.width, image.height, {std::string(picture) + ".png"}};
    e->QueryIntAttribute("xPict", &card.x);
    e->QueryIntAttribute("yPict", &card.y);
    const std::string pixel = PixelOf(card);
    if (pixel.empty()) break;
    return "trypixel 5000" + pixel + ";gonepixel 30000" + pixel + ";" + Wait(1000);
  }
  return Wait(kAfterCaptionCardMs);
}

std::string DemoData::FindAllItems(const std::string& location) const {
  TiXmlDocument level;
  const std::string text = Read("levels/" + location + ".xml");
  level.Parse(text.c_str());
  const TiXmlElement* root = level.RootElement();
  const TiXmlElement* pict = root ? root->FirstChildElement("Pict") : nullptr;
  if (!pict) {
    ADD_FAILURE() << location << " has no pictures";
    return {};
  }
  int left = 0, top = 0;
  if (const char* pos = pict->Attribute("pos")) std::sscanf(pos, "%d,%d", &left, &top);
  std::map<std::string, ScreenPoint> placed;
  for (const TiXmlElement* item = pict->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
    ScreenPoint p;
    if (const char* pos = item->Attribute("pos")) std::sscanf(pos, "%d,%d", &p.x, &p.y);
    if (const char* name = item->Attribute("name")) placed.emplace(name, ScreenPoint{left + p.x, top + p.y});
  }
  std::string steps;
  for (const TiXmlElement* list = root->FirstChildElement("List"); list; list = list->NextSiblingElement("List")) {
    std::vector<std::pair<std::string, ScreenPoint>> clicked;  // plain finds, checked again below
    // A click can come before the list shows its entry, on a busy machine:
    // what the log does not have found yet is clicked again.
    auto clickMissedAgain = [&steps, &clicked] {
      for (int round = 0; round < 2; ++round) {
        steps += Wait(1500);
        for (const auto& [name, click] : clicked)
          steps += "trylog 0 '" + name + "' found;retryclick " + std::to_string(click.x) + " " +
                   std::to_string(click.y) + ";" + Wait(kAfterFindMs);
      }
      clicked.clear();
    };
    for (const TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
      const bool captionCard = item->Attribute("showinfo") != nullptr;
      // A quest entry can be found once the finds before it have ended: a
      // missed one among them is clicked again first.
      if (item->Attribute("QuestType")) {
        clickMissedAgain();
        steps += Wait(kBeforeQuestMs);
      }
      for (const std::string& name : SplitNames(item->Attribute("name") ? item->Attribute("name") : "")) {
        ScreenPoint click;
        const auto at = placed.find(name);
        if (at == placed.end() ||
            !OpaquePointNearCentre(assets_ / (name + ".png"), at->second.x, at->second.y, click)) {
          ADD_FAILURE() << location << ": " << name << " has no placed picture";
          continue;
        }
        if (captionCard) {
          // The card takes the clicks while it shows: the next find waits
          // until it has gone.
          steps += Click(click, 0) + CaptionCardGone(*root, item->Attribute("showinfo"));
          continue;
        }
        if (!item->Attribute("ShowScriptVideo")) {
          steps += Click(click, kAfterFindMs);
          if (!captionCard) clicked.push_back({name, click});
          continue;
        }
        // A found item's cut-scene plays over the scene until its skip button
        // ends it. A quest entry takes clicks only once the finds before it
        // have ended: clicked again until the cut-scene shows.
        const ScreenButton skip = Descriptor("scripts/maingameres.xml", "butSkipVideo");
        steps += Click(click, 0) + Shown(skip, 3000, true);
        for (int retry = 0; retry < 3; ++retry)
          steps += RetryClick(click) + Shown(skip, 3000, true);
        steps += Press(skip, kAfterFindMs, 10000);
      }
    }
    clickMissedAgain();
    steps += Wait(kAfterListMs);
  }
  return steps;
}

std::string DemoData::SkipTutorial(const std::string& location) const {
  // Only a tutorial whose first step waits for no game event shows on arrival.
  TiXmlDocument level;
  level.Parse(Read("levels/" + location + ".xml").c_str());
  const TiXmlElement* tutor = level.RootElement() ? level.RootElement()->FirstChildElement("GameTutor") : nullptr;
  const TiXmlElement* first = tutor ? tutor->FirstChildElement("item") : nullptr;
  if (!first) return {};
  for (const TiXmlAttribute* a = first->FirstAttribute(); a; a = a->Next()) {
    const std::string key = a->Name();
    if (key.rfind("On", 0) == 0 || key.rfind("name", 0) == 0) return {};
  }
  // The panel's skip button, where main.xml's game panel puts it.
  ScreenButton skip = Descriptor("main.xml", "but_tutor_skip");
  TiXmlDocument main;
  main.Parse(Read("main.xml").c_str());
  const TiXmlElement* panel = main.RootElement() ? main.RootElement()->FirstChildElement("gamepanel") : nullptr;
  int x = 0, y = 0;
  if (panel) {
    panel->QueryIntAttribute("xEnd", &x);
    panel->QueryIntAttribute("yEnd", &y);
  }
  skip.x += x;
  skip.y += y;
  return Press(skip, 800, 10000, true);
}

bool DemoData::LetterOk(const std::string& location, ScreenButton& ok) const {
  TiXmlDocument level;
  level.Parse(Read("levels/" + location + ".xml").c_str());
  const TiXmlElement* letter = level.RootElement() ? level.RootElement()->FirstChildElement("InfogameLetter") : nullptr;
  const TiXmlElement* button = letter ? letter->FirstChildElement("butLetter_ok") : nullptr;
  return button && button->Attribute("descript") && ParseDescriptor(button->Attribute("descript"), ok);
}

std::string MainLoopInto(const std::string& location) {
  return "return function()\n  Pause(10)\n  SetNextLocName(\"" + location +
         "\")\n  DoMainWindow(\"scripts/maingame.lua\")\nend\n";
}

LocationPlan::LocationPlan(const DemoData& demo, const std::string& location) : demo_(demo), location_(location) {
  TiXmlDocument level;
  level.Parse(demo.Read("levels/" + location + ".xml").c_str());
  const TiXmlElement* root = level.RootElement();
  const TiXmlElement* pict = root ? root->FirstChildElement("Pict") : nullptr;
  if (!pict) {
    ADD_FAILURE() << location << " has no pictures";
    return;
  }
  // Close-up screens are numbered from 2, the scene being 1.
  const TiXmlElement* info = root->FirstChildElement("ScreenInfo");
  int number = 2;
  for (const TiXmlElement* screen = info ? info->FirstChildElement("screen") : nullptr; screen;
       screen = screen->NextSiblingElement("screen"), ++number) {
    ScreenPoint offset;
    screen->QueryIntAttribute("dx", &offset.x);
    screen->QueryIntAttribute("dy", &offset.y);
    screens_[number] = offset;
  }
  for (const TiXmlElement* item = pict->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
    const char* name = item->Attribute("name");
    if (!name || placed_.count(name)) continue;
    Placed p;
    if (const char* pos = item->Attribute("pos")) std::sscanf(pos, "%d,%d", &p.at.x, &p.at.y);
    item->QueryIntAttribute("screen", &p.screen);
    p.byRect = item->Attribute("HitByRect") != nullptr;
    p.free = !item->Attribute("ForTool") && !item->Attribute("DependOn");
    if (const char* tool = item->Attribute("Tool")) p.tool = tool;
    placed_[name] = p;
    order_.push_back(name);
  }
  for (const TiXmlElement* list = root->FirstChildElement("List"); list; list = list->NextSiblingElement("List"))
    for (const TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item"))
      for (const std::string& name : SplitNames(item->Attribute("name") ? item->Attribute("name") : ""))
        listed_.push_back(name);
  const TiXmlElement* tools = root->FirstChildElement("Tools");
  for (const TiXmlElement* tool = tools ? tools->FirstChildElement("Tool") : nullptr; tool;
       tool = tool->NextSiblingElement("Tool")) {
    // "id;x,y,w,h;normal;pressed;hover"
    std::vector<std::string> button;
    std::stringstream in(tool->Attribute("button") ? tool->Attribute("button") : "");
    for (std::string field; std::getline(in, field, ';');) button.push_back(field);
    if (tool->Attribute("id") && button.size() >= 5)
      toolPictures_[tool->Attribute("id")] = {button[2] + ".png", button[4] + ".png"};
    int x = 0, y = 0, w = 0, h = 0;
    if (tool->Attribute("id") && tool->Attribute("placeRect") &&
        std::sscanf(tool->Attribute("placeRect"), "%d,%d,%d,%d", &x, &y, &w, &h) == 4)
      toolPlaces_[tool->Attribute("id")] = {x + w / 2, y + h / 2};
  }
  // The pane lays its buttons out one under the other, one per cell.
  TiXmlDocument settings;
  settings.Parse(demo.Read("scripts/maingameres.xml").c_str());
  const TiXmlElement* pane = settings.RootElement() ? settings.RootElement()->FirstChildElement("panetools") : nullptr;
  const char* descript = pane ? pane->Attribute("descript") : nullptr;
  const char* places = pane ? pane->Attribute("panetoolsplaces") : nullptr;
  if (!descript || !std::strchr(descript, ';') || !places ||
      std::sscanf(std::strchr(descript, ';') + 1, "%d,%d", &paneTop_.x, &paneTop_.y) != 2 ||
      std::sscanf(places, "%d,%d", &cellWidth_, &cellHeight_) != 2)
    ADD_FAILURE() << "maingameres.xml has no tools pane";
}

ScreenPoint LocationPlan::PointOn(const std::string& picture) const {
  const auto at = placed_.find(picture);
  if (at == placed_.end()) {
    ADD_FAILURE() << location_ << " does not place " << picture;
    return {};
  }
  ScreenPoint origin = at->second.at;
  if (at->second.screen != 1) {
    const auto screen = screens_.find(at->second.screen);
    if (screen == screens_.end()) ADD_FAILURE() << location_ << " has no screen " << at->second.screen;
    else origin = {origin.x + screen->second.x, origin.y + screen->second.y};
  }
  const fs::path png = demo_.Assets() / (picture + ".png");
  ScreenPoint point;
  if (at->second.byRect) {
    TDecodedImage image;
    if (DecodeFile(png, image)) return {origin.x + image.width / 2, origin.y + image.height / 2};
  } else if (OpaquePointNearCentre(png, origin.x, origin.y, point)) {
    return point;
  }
  ADD_FAILURE() << "no picture " << png;
  return origin;
}

std::string LocationPlan::Shown(const std::string& picture, int waitMs, bool optional) const {
  const auto at = placed_.find(picture);
  TDecodedImage image;
  if (at == placed_.end() || at->second.screen != 1 || !DecodeFile(demo_.Assets() / (picture + ".png"), image)) {
    ADD_FAILURE() << location_ << " has no picture " << picture << " on its main screen";
    return {};
  }
  return demo_.Shown({at->second.at.x, at->second.at.y, image.width, image.height, {picture + ".png"}}, waitMs,
                     optional);
}

std::string LocationPlan::MoveOn(const std::string& picture) const {
  const ScreenPoint p = PointOn(picture);
  return "move " + std::to_string(p.x) + " " + std::to_string(p.y) + ";";
}

ScreenPoint LocationPlan::ToolPlace(const std::string& toolId) const {
  const auto at = toolPlaces_.find(toolId);
  if (at != toolPlaces_.end()) return at->second;
  ADD_FAILURE() << location_ << " has no place for " << toolId;
  return {};
}

std::string LocationPlan::TakeTool(int slot, const std::string& toolId) const {
  const auto pictures = toolPictures_.find(toolId);
  if (pictures == toolPictures_.end()) {
    ADD_FAILURE() << location_ << " has no button for " << toolId;
    return {};
  }
  // The pane flows its buttons from each cell's top left. Where a tool
  // lands depends on when it was found against the pane's own moves, so the
  // tool is looked for in the expected cell first, then in the others.
  constexpr int kButton = 64, kCells = 4;
  std::vector<std::pair<int, int>> looks = {{slot, 4000}};  // cell, wait
  for (int round = 0; round < 2; ++round)
    for (int cell = 0; cell < kCells; ++cell)
      if (round == 1 || cell != slot) looks.push_back({cell, round == 0 ? 300 : 2500});
  std::string steps;
  for (auto look = looks.rbegin(); look != looks.rend(); ++look) {
    const ScreenButton button{paneTop_.x, paneTop_.y + look->first * cellHeight_, kButton, kButton, pictures->second};
    steps = demo_.Shown(button, look->second, true) + IfClick(button.Centre()) + Wait(400) + UnlessCame(steps);
  }
  return steps;
}

std::vector<std::string> LocationPlan::FreeItems() const {
  std::vector<std::string> names;
  for (const std::string& name : order_) {
    const Placed& p = placed_.at(name);
    if (p.screen == 1 && p.free && std::find(listed_.begin(), listed_.end(), name) != listed_.end())
      names.push_back(name);
  }
  return names;
}

std::string LocationPlan::ToolOf(const std::string& picture) const {
  const auto at = placed_.find(picture);
  return at == placed_.end() ? std::string() : at->second.tool;
}

namespace {

// A found tool flies to the pane before it can be taken up.
constexpr int kToolFlightMs = 2500;

std::string Shot(const std::string& folder, const char* name) {
  return folder.empty() ? std::string() : "shot " + (fs::path(folder) / name).string() + ";";
}

}  // namespace

std::string AtticIntoTheChest(const LocationPlan& attic, const std::string& shotFolder) {
  std::string steps;
  for (const std::string& name : attic.FreeItems())
    steps += attic.ClickOn(name, attic.ToolOf(name).empty() ? kAfterFindMs : kToolFlightMs);
  // The flash light lights the dark corner's close-up where the pointer is.
  steps += attic.TakeTool(0, "FlashLight") + attic.ClickOn("scenes/attic/corner", 1000);
  steps += attic.MoveOn("items/key") + Wait(300) + Shot(shotFolder, "dark.png");
  // Each find in the dark is waited for; a click the scene did not take yet
  // (the last find still flies) is made again.
  auto findInTheDark = [&attic](const std::string& name, int afterMs) {
    const std::string found = "trylog 5000 scene: '" + name + "' found;";
    return attic.MoveOn(name) + Wait(200) + attic.ClickOn(name, 0) + found + RetryClick(attic.PointOn(name)) + found +
           RetryClick(attic.PointOn(name)) + found + Wait(afterMs);
  };
  steps += findInTheDark("items/key", kToolFlightMs) + findInTheDark("items/moon", 3000);
  // The key opens the chest; the open chest opens its close-up.
  steps += attic.TakeTool(0, "Key") + Click(attic.ToolPlace("Key"), 1000);
  steps += attic.ClickOn("scenes/attic/chest_open", 1000) + Shot(shotFolder, "chest.png");
  return steps;
}

std::string HarbourToTheOpenDoor(const LocationPlan& harbour, const std::string& toolsShot) {
  // The pane holds the always-present plank first. Tools found while the
  // pane hides them are sorted in right after the shown ones.
  std::string steps;
  std::vector<std::string> pane = {"PlankPlace"};
  for (const std::string& name : harbour.FreeItems()) {
    steps += harbour.ClickOn(name, 700);
    if (!harbour.ToolOf(name).empty()) pane.insert(pane.begin() + 1, harbour.ToolOf(name));
  }
  EXPECT_EQ(pane.size(), 3u);
  steps += Wait(kToolFlightMs);  // the last tool flies into the pane
  if (!toolsShot.empty()) steps += "shot " + toolsShot + ";";
  auto slot = [&pane](const std::string& id) {
    return static_cast<int>(std::find(pane.begin(), pane.end(), id) - pane.begin());
  };
  // On a busy machine a tool can go back to the pane before its use comes:
  // a use is tried again until what it does shows.
  auto use = [&](const std::string& id, const std::string& onto, const std::string& outcome) {
    const std::string once = harbour.TakeTool(slot(id), id) + Wait(600) + onto + outcome;
    pane.erase(pane.begin() + slot(id));
    std::string tries;
    for (int i = 0; i < 3; ++i) tries = once + UnlessCame(tries);
    return tries;
  };
  // The bucket's water on the wilted rose; the rose that comes back is found.
  steps += use("WateringCan", harbour.ClickOn("scenes/harbour/plant_dry", 0),
               harbour.Shown("items/harbour/rose", 5000, true));
  steps += Wait(500) + harbour.ClickOn("items/harbour/rose", 700);
  // The plank over the gap shows the key at the far end; the key comes into the pane.
  steps += use("PlankPlace", Click(harbour.ToolPlace("PlankPlace"), 0), harbour.Shown("items/harbour/key", 5000, true));
  // The key flies into the pane; the pane settles before the next take.
  steps += Wait(500) + harbour.ClickOn("items/harbour/key", kToolFlightMs + 500);
  pane.push_back("DoorKey");
  // The hook fishes the letter out, which finds it at once.
  steps += use("HookReachObject", harbour.ClickOn("items/harbour/letter", 0),
               "trylog 5000 scene: 'items/harbour/letter' found;");
  // The key opens the door; through it to the next location.
  steps += use("DoorKey", harbour.ClickOn("scenes/harbour/door_locked", 1000) +
                              harbour.ClickOn("scenes/harbour/door_open", 0),
               "trylog 5000 scene: loading location;");
  return steps;
}

bool LoadSavedProgress(const ProgramSandbox& sandbox, const DemoData& demo, GameProgress_t& progress,
                       int* players) {
  if (!fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) return false;
  FileRoots roots(sandbox);
  TPrefs prefs(false, ConfigFor(sandbox, demo));
  if (prefs.LoadWasIncomplete()) return false;
  if (players) *players = prefs.GetUserCount();
  LoadProgressFrom(prefs, prefs.GetInt("curuser", -1, -1), progress);
  return true;
}

bool ChangeSavedProgress(const ProgramSandbox& sandbox, const DemoData& demo,
                         const std::function<void(GameProgress_t&)>& change) {
  FileRoots roots(sandbox);
  TPrefs prefs(true, ConfigFor(sandbox, demo));
  if (prefs.LoadWasIncomplete()) return false;
  const int user = prefs.GetInt("curuser", -1, -1);
  GameProgress_t progress;
  LoadProgressFrom(prefs, user, progress);
  change(progress);
  SaveProgressTo(prefs, user, progress);
  return true;
}
