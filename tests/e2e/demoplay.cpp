/*
 * Builds the text scripts that drive the demo program in end-to-end tests, and reads the demo's
 * asset files to learn where things are drawn on screen. Each step is a short command ending in
 * ';'. Helpers that guard steps count those semicolons, so the steps they wrap must be built
 * before the guard. DemoData reads XML and script files under its asset folder to find button
 * rectangles and the colours to wait for. LocationPlan parses one level file once and answers
 * where each picture and tool lies. The free functions at the end chain these steps into whole
 * playthroughs, or open the sandbox's saved prefs to read or change player progress.
 */
#include "tests/e2e/demoplay.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "tests/e2e/frame.h"
#include "tests/e2e/picturefile.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// Splits on commas only, with no trimming. Empty text gives no names, "a,,b" gives three names
// with an empty middle one, and a trailing comma adds no empty name because getline stops at the
// end of the stream.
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
  // Fields are split on ';', so index 0 is the name, 1 the rectangle, 6 the normal picture and 8
  // the hover picture.
  std::vector<std::string> fields;
  std::stringstream in(descriptor);
  for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
  // The rectangle must give all four numbers. Otherwise the descriptor is rejected and out may be
  // left partly filled.
  if (fields.size() < 2 || std::sscanf(fields[1].c_str(), "%d,%d,%d,%d", &out.x, &out.y, &out.w, &out.h) != 4)
    return false;
  out.pictures.clear();
  // Only the normal and hover pictures are kept, in that order. The pressed picture (index 7) is
  // never checked against the screen.
  for (size_t i : {size_t(6), size_t(8)}) {
    if (i >= fields.size() || fields[i].empty()) continue;
    // A name with no dot gets ".png", so "menu/ok" becomes "menu/ok.png". A name already holding
    // any dot is kept as written.
    out.pictures.push_back(fields[i].find('.') == std::string::npos ? fields[i] + ".png" : fields[i]);
  }
  return true;
}

// Points the file layer at the sandbox's folders for the lifetime of this object, and resets it
// both before and after. Every prefs access below holds one of these on the stack while its TPrefs
// lives.
struct FileRoots {
  explicit FileRoots(const ProgramSandbox& sandbox) {
    ResetFileSystemForTests();
    const fs::path root(sandbox.folder().path());
    SetFileRoots(sandbox.UserFolder(), (root / "common").string(), (root / "desktop").string());
  }
  ~FileRoots() { ResetFileSystemForTests(); }
};

// The encryption key comes from the text of <encryptionkey> under settings.xml's root. If the
// element or its text is missing, the config keeps its default key.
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

// Picks the pixel with alpha of at least 200 that lies nearest the picture's centre by squared
// distance, and returns it offset by left/top. Ties keep the first one found scanning row by row.
// For a 100x40 picture at (300,200) whose centre pixel (50,20) is opaque, out is (350,220). It
// returns false when the PNG can't be decoded or no pixel reaches the alpha threshold.
bool OpaquePointNearCentre(const fs::path& png, int left, int top, ScreenPoint& out) {
  TDecodedImage image;
  if (!DecodePngFile(png, image)) return false;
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

// An optional wait becomes "trytop" and a required one "waittop". For example, "MainGame" with
// 5000 ms gives "waittop 5000 MainGame;".
std::string Settled(const std::string& screen, int waitMs, bool optional) {
  return (optional ? "trytop " : "waittop ") + std::to_string(waitMs) + " " + screen + ";";
}

std::string SettledAny(int waitMs) { return "waitsettled " + std::to_string(waitMs) + ";"; }

// screens is passed through as written, for example "ComicsSpl|MainGame".
std::string SettledOneOf(const std::string& screens, int waitMs) {
  return "waittopof " + std::to_string(waitMs) + " " + screens + ";";
}

// The number after skipunlesstop is the count of ';' in steps, which is the number of steps it
// guards. For Click(p) with no pace this is 1. steps must therefore hold only whole,
// ';'-terminated steps.
std::string IfTop(const std::string& screen, const std::string& steps) {
  return "skipunlesstop " + std::to_string(std::count(steps.begin(), steps.end(), ';')) + " " + screen + ";" + steps;
}

std::string ClickWhenSettled(const std::string& screen, const ScreenPoint& p) { return Settled(screen) + Click(p); }

std::string Logged(const std::string& text, int waitMs) {
  return "waitlog " + std::to_string(waitMs) + " " + text + ";";
}

// "seenlog" is used where several lines may come in any order; Logged's "waitlog" is used where
// they come in sequence.
std::string LoggedInAnyOrder(const std::string& text, int waitMs) {
  return "seenlog " + std::to_string(waitMs) + " " + text + ";";
}

std::string IfLogged(const std::string& text, const std::string& steps) { return "haslog " + text + ";" + IfCame(steps); }

std::string UnlessLogged(const std::string& text, const std::string& steps) {
  return "haslog " + text + ";" + UnlessCame(steps);
}

// The exact log line used as the anchor for the *LoggedSince helpers, so that "since" means since
// this location began loading.
std::string LoadingLine(const std::string& location) { return "scene: loading location '" + location + "'"; }

// The anchor and the text are joined with '|' into one argument, followed by an IfCame guard over
// the steps.
std::string IfLoggedSince(const std::string& anchor, const std::string& text, const std::string& steps) {
  return "haslogsince " + anchor + "|" + text + ";" + IfCame(steps);
}

std::string UnlessLoggedSince(const std::string& anchor, const std::string& text, const std::string& steps) {
  return "haslogsince " + anchor + "|" + text + ";" + UnlessCame(steps);
}

// The box is written as left top right bottom, not as a width and height.
std::string Mark(const std::string& name, const ScreenBox& box) {
  return "mark " + name + " " + std::to_string(box.left) + " " + std::to_string(box.top) + " " +
         std::to_string(box.right) + " " + std::to_string(box.bottom) + ";";
}

std::string Watch(const std::string& name) { return "watch " + name + ";"; }

std::string Watched(const std::string& name, int delta, int waitMs) {
  return "waitwatched " + std::to_string(waitMs) + " " + name + " " + std::to_string(delta) + ";";
}

std::string Changed(const std::string& name, int delta, int waitMs) {
  return "waitchanged " + std::to_string(waitMs) + " " + name + " " + std::to_string(delta) + ";";
}

std::string Unchanged(const std::string& name, int delta, int waitMs) {
  return "waitunchanged " + std::to_string(waitMs) + " " + name + " " + std::to_string(delta) + ";";
}

std::string Brighter(const std::string& name, int delta, int waitMs) {
  return "waitbrighter " + std::to_string(waitMs) + " " + name + " " + std::to_string(delta) + ";";
}

std::string Recorded(const std::string& capture, double seconds, int waitMs) {
  // The threshold is seconds × 44100 × 4, truncated before the multiply by 4. For example, 2
  // seconds gives 88200 × 4 = 352800.
  return "waitgrow " + std::to_string(waitMs) + " " + capture + " " + std::to_string(long(seconds * 44100) * 4) + ";";
}

std::string BrightAbove(const ScreenBox& box, int level, int waitMs) {
  return "waitlevel " + std::to_string(waitMs) + " " + std::to_string(box.left) + " " + std::to_string(box.top) + " " +
         std::to_string(box.right) + " " + std::to_string(box.bottom) + " " + std::to_string(level) + ";";
}

// A positive pace adds a plain wait after the click. Zero or less adds nothing.
std::string Click(const ScreenPoint& p, int paceMs) {
  return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + ";" + (paceMs > 0 ? Wait(paceMs) : "");
}

std::string Wait(int ms) { return "wait " + std::to_string(ms) + ";"; }

std::string IfClick(const ScreenPoint& p) { return "ifclick " + std::to_string(p.x) + " " + std::to_string(p.y) + ";"; }

std::string RetryClick(const ScreenPoint& p) {
  return "retryclick " + std::to_string(p.x) + " " + std::to_string(p.y) + ";";
}

// The skip count equals the number of steps in steps. Like IfCame below, this wraps the steps as a
// single unit that the guard either runs or skips.
std::string UnlessCame(const std::string& steps) {
  return "skipif " + std::to_string(std::count(steps.begin(), steps.end(), ';')) + ";" + steps;
}

std::string IfCame(const std::string& steps) {
  return "skipunless " + std::to_string(std::count(steps.begin(), steps.end(), ';')) + ";" + steps;
}

// Reads the whole file in binary. A missing or unreadable file gives an empty string, which the
// callers' searches then fail to match.
std::string DemoData::Read(const std::string& rel) const {
  std::ifstream in(assets_ / rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Finds the first MenuButton("name", x, y) call in the script. Size and pictures are fixed here,
// not read. name goes into the regex as written, so any regex characters in it are taken as regex
// syntax.
ScreenButton DemoData::MenuButton(const std::string& script, const std::string& name) const {
  std::smatch m;
  const std::string text = Read(script);
  if (std::regex_search(text, m, std::regex("MenuButton\\(\\s*\"" + name + "\",\\s*(\\d+),\\s*(\\d+)\\s*\\)")))
    return {std::stoi(m[1]), std::stoi(m[2]), 240, 56, {"menu/button.png", "menu/button_hover.png"}};
  // On a miss the test is marked failed but keeps running with an all-default button.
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

// Takes the first quoted string beginning with "name;" in the file and parses it with
// ParseDescriptor. The match must also parse for the button to be returned.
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
  // The lazy match stops at the first "x = " after the first "Window{", so only the file's first
  // window's position is used.
  const std::regex windowPlace("Window\\{[^}]*?x = (\\d+), y = (\\d+)");
  const std::regex buttonPlace("Button\\{ name = \"" + name +
                               "\", x = (\\d+), y = (\\d+), w = (\\d+), h = (\\d+),\\s*graphics = \\{ \"([^\"]+)\", "
                               "\"[^\"]+\", \"([^\"]+)\"");
  // The button's x and y are relative to the window. A window at x=200 and a button at x=30 give a
  // screen x of 230. Of the three graphics strings, the first and third are kept as the button's
  // pictures.
  if (std::regex_search(text, window, windowPlace) && std::regex_search(text, button, buttonPlace)) {
    return {std::stoi(window[1]) + std::stoi(button[1]), std::stoi(window[2]) + std::stoi(button[2]),
            std::stoi(button[3]), std::stoi(button[4]), {button[5].str(), button[6].str()}};
  }
  ADD_FAILURE() << script << " has no window button " << name;
  return {};
}

// Only the script's first Bitmap is used. Its size comes from decoding the PNG, so the picture
// must exist under the asset folder.
ScreenButton DemoData::Picture(const std::string& script) const {
  std::smatch m;
  const std::string text = Read(script);
  TDecodedImage image;
  if (std::regex_search(text, m, std::regex("Bitmap\\{ x = (\\d+), y = (\\d+), image = \"([^\"]+)\"")) &&
      DecodePngFile(assets_ / m[3].str(), image))
    return {std::stoi(m[1]), std::stoi(m[2]), image.width, image.height, {m[3].str()}};
  ADD_FAILURE() << script << " has no picture";
  return {};
}

// Shown returns nothing when no pixel can be found, and then only the click remains. An optional
// press uses IfClick so that a missing button does not stop the run.
std::string DemoData::Press(const ScreenButton& button, int afterMs, int waitMs, bool optional) const {
  return Shown(button, waitMs, optional) + (optional ? IfClick(button.Centre()) : Click(button.Centre())) +
         (afterMs > 0 ? Wait(afterMs) : "");
}

// The third argument is ignored. The click waits for the button's pixel and then for any screen to
// settle, and afterMs becomes the click's pace.
std::string DemoData::PressAway(const ScreenButton& button, int afterMs, int /*retryEveryMs*/) const {
  return Shown(button) + SettledAny() + Click(button.Centre(), afterMs);
}

std::string DemoData::CaptionCardGone(const TiXmlElement& /*level*/, const char* /*info*/) const {
  return Settled("MainGame");
}

// Gives "waitpixel ms x y 40 colours;", or the "trypixel" form when optional. It gives an empty
// string when PixelOf found no picture, so callers may add nothing at all.
std::string DemoData::Shown(const ScreenButton& button, int waitMs, bool optional, float shade) const {
  const std::string pixel = PixelOf(button, shade);
  if (pixel.empty()) return {};
  return (optional ? "trypixel " : "waitpixel ") + std::to_string(waitMs) + pixel + ";";
}

// Samples column 1 on the picture's middle row, near the left rim. The row is scaled to screen
// space: a 44-pixel-high picture drawn 56 high gives row 22, which maps to y + 22×56/44 = y + 28.
// The tolerance here is 12, tighter than the 40 used by PixelOf.
std::string DemoData::RimShown(const ScreenButton& button, int waitMs) const {
  TDecodedImage image;
  if (button.pictures.empty() || !DecodePngFile(assets_ / button.pictures.front(), image) || image.width < 2) {
    ADD_FAILURE() << "no picture of the button at " << button.x << "," << button.y;
    return {};
  }
  const int y = image.height / 2;
  const uint8_t* p = image.Pixel(1, y);
  char hex[8];
  // The picture's bytes are swapped to give the hex colour in the order the pixel steps expect.
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", p[2], p[1], p[0]);  // stored blue first
  return "waitpixel " + std::to_string(waitMs) + " " + std::to_string(button.x + 1) + " " +
         std::to_string(button.y + y * button.h / image.height) + " 12 " + hex + ";";
}

std::string DemoData::Gone(const ScreenButton& button, int waitMs) const {
  const std::string pixel = PixelOf(button);
  return pixel.empty() ? std::string() : "gonepixel " + std::to_string(waitMs) + pixel + ";";
}

// An unreadable shot gives a frame of width 0, which is reported and scored as 0.
double DemoData::ShownShare(const std::string& shotPath, const ScreenButton& button) const {
  const Frame frame = ReadFrame(shotPath);
  if (frame.width == 0) {
    ADD_FAILURE() << "no frame " << shotPath;
    return 0;
  }
  return ShownShare(frame, button);
}

// Scales the button's first picture to the button's size and visits every screen pixel it covers.
// Only pixels that are fully opaque in the picture and inside the frame count. A pixel counts as
// shown when all three channels are within 40. The result is shown ÷ opaque in [0,1], or 0 when
// nothing counted, so 180 matches out of 200 opaque pixels give 0.9.
double DemoData::ShownShare(const Frame& frame, const ScreenButton& button) const {
  TDecodedImage image;
  if (button.pictures.empty() || !DecodePngFile(assets_ / button.pictures.front(), image) || button.w <= 0 ||
      button.h <= 0) {
    ADD_FAILURE() << "no picture of the button at " << button.x << "," << button.y;
    return 0;
  }
  int opaque = 0, shown = 0;
  for (int y = 0; y < button.h; ++y) {
    for (int x = 0; x < button.w; ++x) {
      const uint8_t* p = image.Pixel(x * image.width / button.w, y * image.height / button.h);
      const int fx = button.x + x, fy = button.y + y;
      if (p[3] != 255 || fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
      ++opaque;
      const unsigned char* f = frame.At(fx, fy);
      // The picture keeps its blue first.
      if (std::abs(f[0] - p[2]) <= 40 && std::abs(f[1] - p[1]) <= 40 && std::abs(f[2] - p[0]) <= 40) ++shown;
    }
  }
  return opaque == 0 ? 0 : double(shown) / opaque;
}

// Reads the alpha after the last ';' of the game panel's shadow description in main.xml.
// "x;1,2,3,4;500;0.6" gives 0.6, and a missing element or a text without ';' gives 0.
float DemoData::TutorialShade() const {
  TiXmlDocument main;
  main.Parse(Read("main.xml").c_str());
  const TiXmlElement* panel = main.RootElement() ? main.RootElement()->FirstChildElement("gamepanel") : nullptr;
  const TiXmlElement* shadow = panel ? panel->FirstChildElement("shadow") : nullptr;
  const char* description = shadow ? shadow->Attribute("description") : nullptr;
  // "picture;x,y,w,h;fade time;alpha"
  const std::string text = description ? description : "";
  const size_t last = text.rfind(';');
  return last == std::string::npos ? 0.0f : std::strtof(text.c_str() + last + 1, nullptr);
}

std::string DemoData::PixelOf(const ScreenButton& button, float shade) const {
  // A pixel that the button's pictures draw opaque: one of its left part,
  // clear of a centred caption, or for a picture without one there (a
  // tool's thin picture) its opaque pixel nearest the centre.
  std::string colours;
  // sx is declared outside the loop over pictures. Once one picture gives a point, later pictures
  // are sampled at that same point and only add their colours.
  int sx = -1, sy = button.h / 2;
  for (const std::string& name : button.pictures) {
    TDecodedImage image;
    if (!DecodePngFile(assets_ / name, image) || image.width <= 0 || button.w <= 0 || button.h <= 0) continue;
    auto at = [&](int x, int y) { return image.Pixel(x * image.width / button.w, y * image.height / button.h); };
    // First tries the middle row from max(2, w/12) up to w/3. For a 240-wide button this is x =
    // 20..79, left of a centred caption.
    for (int x = std::max(2, button.w / 12); sx < 0 && x < button.w / 3; ++x)
      if (at(x, sy)[3] == 255) sx = x;
    // If nothing there is fully opaque, this falls back to the opaque pixel nearest the button's
    // centre in button coordinates, scanning every pixel.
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
    // A later picture that is transparent at the shared point adds no colour.
    if (sx < 0 || at(sx, sy)[3] != 255) continue;
    const uint8_t* p = at(sx, sy);
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02x%02x%02x", p[2], p[1], p[0]);  // stored blue first
    colours += hex;
    // With a shade, a dimmed colour is also accepted: v×(1−shade) rounded. Shade 0.5 turns 0xc8
    // (200) into 100.5, which truncates to 0x64.
    if (shade > 0) {
      const auto dim = [&](uint8_t v) { return unsigned(float(v) * (1 - shade) + 0.5f); };
      std::snprintf(hex, sizeof hex, " %02x%02x%02x", dim(p[2]), dim(p[1]), dim(p[0]));
      colours += hex;
    }
  }
  EXPECT_FALSE(colours.empty()) << "no picture of the button at " << button.x << "," << button.y;
  if (colours.empty()) return {};
  // Gives " x y 40 rrggbb[ rrggbb…]". Several colours are allowed at one screen point, one per
  // picture and one more per dim.
  return " " + std::to_string(button.x + sx) + " " + std::to_string(button.y + sy) + " 40" + colours;
}

std::string DemoData::FindAllItems(const std::string& location) const {
  std::string steps;
  for (const std::string& find : ItemFinds(location)) steps += find;
  return steps;
}

// Builds one self-contained step string per entry of each <List>, in file order. Clicks use the
// opaque point of each picture nearest its centre, and every name must be placed under <Pict>.
std::vector<std::string> DemoData::ItemFinds(const std::string& location) const {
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
  // Item positions are relative to the Pict's "pos". A missing pos leaves 0,0.
  if (const char* pos = pict->Attribute("pos")) std::sscanf(pos, "%d,%d", &left, &top);
  std::map<std::string, ScreenPoint> placed;
  for (const TiXmlElement* item = pict->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
    ScreenPoint p;
    if (const char* pos = item->Attribute("pos")) std::sscanf(pos, "%d,%d", &p.x, &p.y);
    // emplace keeps the first item of a name, so a name placed twice is clicked at its first
    // position.
    if (const char* name = item->Attribute("name")) placed.emplace(name, ScreenPoint{left + p.x, top + p.y});
  }
  // Looked up once per call, since every cut-scene in the location uses the same skip button.
  const ScreenButton skip = Descriptor("scripts/maingameres.xml", "butSkipVideo");
  std::vector<std::string> finds;
  int index = 0;
  for (const TiXmlElement* list = root->FirstChildElement("List"); list;
       list = list->NextSiblingElement("List"), ++index) {
    const std::string listName = list->Attribute("name") ? list->Attribute("name") : "";
    // The next list comes in once the last one's cells have gone.
    std::string comesIn;
    // The first list has no arrival line to wait for. Later lists are counted from 1 in this log
    // line, so the second <List> waits for "list 1 '…' comes in".
    if (index > 0) comesIn = Logged("scene: list " + std::to_string(index) + " '" + listName + "' comes in");
    for (const TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
      // A caption or a quest entry's wait holds the scene: each click comes
      // once it is settled, and the entry is found when the log has all its
      // pictures found (a pair's halves once both are clicked, in either order).
      const std::vector<std::string> names = SplitNames(item->Attribute("name") ? item->Attribute("name") : "");
      std::string clicks, found;
      for (const std::string& name : names) {
        ScreenPoint click;
        const auto at = placed.find(name);
        if (at == placed.end() ||
            !OpaquePointNearCentre(assets_ / (name + ".png"), at->second.x, at->second.y, click)) {
          ADD_FAILURE() << location << ": " << name << " has no placed picture";
          continue;
        }
        clicks += ClickWhenSettled("MainGame", click);
        // A single-name entry waits for its found line in order. A pair waits for both lines in
        // any order, because its halves may be logged either way round.
        found += names.size() > 1 ? LoggedInAnyOrder("scene: '" + name + "' found") : Logged("scene: '" + name + "' found");
      }
      // An entry whose names were all missing gives no step and no failure beyond the ones already
      // reported.
      if (names.empty() || clicks.empty()) continue;
      std::string find = clicks + found;
      if (const char* video = item->Attribute("ShowScriptVideo")) {
        // The found item's cut-scene plays over the scene until its skip
        // button ends it, or until its own end, which comes first when the
        // player is slow: its skip is pressed only while the cut-scene plays.
        find += Logged("scene: cut-scene '" + std::string(video) + "' plays") + "trylog 0 scene: cut-scene ended;" +
                UnlessCame(Shown(skip, kScreenWaitMs, true) + IfCame(ClickWhenSettled("MainGame", skip.Centre()))) +
                Logged("scene: cut-scene ended");
      }
      // A shuffled list may leave the entry out: its pictures are then wrong clicks.
      finds.push_back(comesIn + UnlessLoggedSince(LoadingLine(location),
                                                  "scene: list '" + listName + "' leaves out '" + names.front() + "'",
                                                  find));
      // Only the list's first entry waits for the list to come in.
      comesIn.clear();
    }
  }
  return finds;
}

std::string DemoData::SkipTutorial(const std::string& location) const {
  // Only a tutorial whose first step waits for no game event shows on arrival.
  TiXmlDocument level;
  level.Parse(Read("levels/" + location + ".xml").c_str());
  const TiXmlElement* tutor = level.RootElement() ? level.RootElement()->FirstChildElement("GameTutor") : nullptr;
  const TiXmlElement* first = tutor ? tutor->FirstChildElement("item") : nullptr;
  if (!first) return {};
  // Any attribute on the first step whose name starts with "On" or "name" counts as waiting for an
  // event, and no skip is added.
  for (const TiXmlAttribute* a = first->FirstAttribute(); a; a = a->Next()) {
    const std::string key = a->Name();
    if (key.rfind("On", 0) == 0 || key.rfind("name", 0) == 0) return {};
  }
  return SkipTutorialOn("MainGame", location);
}

// The skip button's descriptor in main.xml is relative to the game panel, so the panel's xEnd/yEnd
// are added to it. If these are missing, the offset stays 0.
std::string DemoData::SkipTutorialOn(const std::string& screen, const std::string& tutor) const {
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
  // The first step shows as the screen opens; a later visit shows none.
  return IfLogged("tutor: " + tutor + ": step 0 ", PressOn(screen, skip) + Settled(screen));
}

// Waits for whichever of the two screens comes first, and clicks the comic's skip only if the
// comic is on top.
std::string DemoData::SkipComics() const {
  return SettledOneOf("ComicsSpl|MainGame") +
         IfTop("ComicsSpl", Click(Descriptor("scripts/splashstart.lua", "butskip").Centre()));
}

std::string DemoData::Arrive(const std::string& location) const {
  return Logged("scene: location '" + location + "' loaded") + Settled("MainGame") + SkipTutorial(location);
}

// A level with an <InfogameLetter> that has an ok descriptor confirms through that letter. It
// waits for both the button's pixel and its rim colour before clicking. Without one, the generic
// win window's ok is pressed.
std::string DemoData::ConfirmWin(const std::string& location) const {
  ScreenButton letterOk;
  if (LetterOk(location, letterOk))
    return Shown(letterOk) + RimShown(letterOk) + ClickWhenSettled("MainGame", letterOk.Centre());
  return PressOn("scripts/infogamewin.lua", WindowButton("scripts/infogamewin.lua", "ok"));
}

// Menu, then the location menu's main-menu button, then "yes" in the confirmation dialog. Each
// press waits for its screen first.
std::string DemoData::LeaveToMainMenu() const {
  return PressOn("MainGame", Descriptor("scripts/maingameres.xml", "menu")) +
         PressOn("LocMenu", MenuButton("scripts/LocMenu.lua", "b_mainmenu")) +
         PressOn("YesNo", DialogButton("scripts/yesno.lua", "yes"));
}

bool DemoData::LetterOk(const std::string& location, ScreenButton& ok) const {
  TiXmlDocument level;
  level.Parse(Read("levels/" + location + ".xml").c_str());
  const TiXmlElement* letter = level.RootElement() ? level.RootElement()->FirstChildElement("InfogameLetter") : nullptr;
  const TiXmlElement* button = letter ? letter->FirstChildElement("butLetter_ok") : nullptr;
  return button && button->Attribute("descript") && ParseDescriptor(button->Attribute("descript"), ok);
}

// Multiplies every attribute="number" value by factor and writes the file back. It returns how
// many values changed. The '="' after the name keeps "time" from matching "timeStart", and \b
// keeps it from matching inside longer names. Values are written by std::to_string, so time="1.5"
// with factor 2 becomes time="3.000000".
int StretchDataTimes(const fs::path& file, const std::string& attribute, double factor) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::regex value("\\b" + attribute + "=\"([0-9.]+)\"");
  std::string stretched;
  size_t from = 0;
  int changed = 0;
  for (std::sregex_iterator m(text.begin(), text.end(), value), end; m != end; ++m, ++changed) {
    stretched += text.substr(from, size_t(m->position()) - from);
    stretched += attribute + "=\"" + std::to_string(std::stod((*m)[1].str()) * factor) + "\"";
    from = size_t(m->position() + m->length());
  }
  stretched += text.substr(from);
  // The sandbox links the built file: the copy takes the link's place.
  fs::remove(file);
  std::ofstream(file, std::ios::binary) << stretched;
  return changed;
}

// Stretches each time attribute in turn. One pass per attribute re-reads the file the previous
// pass wrote.
void SlowCutScene(const fs::path& file, double factor) {
  int changed = 0;
  for (const char* attribute : {"lengthTime", "time", "timeStart", "timeEnd", "timeStartHide"})
    changed += StretchDataTimes(file, attribute, factor);
  if (changed == 0) ADD_FAILURE() << file << " has no times to stretch";
}

std::vector<fs::path> StoryScenes(const fs::path& assets) {
  return {assets / "splash" / "level1.xml", assets / "splash" / "level2.xml", assets / "splash" / "library_drawer.xml"};
}

// Finds kDimmer = "…" in menustyle.lua and parses the number after its last ';', or the whole text
// when there is no ';'. The 11 skipped characters are the length of the text searched for. Alpha
// 0.4 gives 0.6.
double ThroughTheShade(const DemoData& demo) {
  const std::string style = demo.Read("scripts/menustyle.lua");
  const size_t at = style.find("kDimmer = \"");
  const size_t end = at == std::string::npos ? at : style.find('"', at + 11);
  const std::string dimmer = end == std::string::npos ? std::string() : style.substr(at + 11, end - at - 11);
  double alpha = -1;
  if (std::sscanf(dimmer.c_str() + std::min(dimmer.size(), dimmer.rfind(';') + 1), "%lf", &alpha) != 1) {
    ADD_FAILURE() << "no kDimmer in scripts/menustyle.lua";
    return -1;
  }
  return 1 - alpha;
}

// Always reads the quit dialog from the build folder's demo assets, not from a test's own
// DemoData.
ScreenButton QuitAnswer(bool yes) {
  return DemoData(fs::path(QX_BINARY_DIR) / "demo" / "assets").DialogButton("scripts/quitverifywin.lua", yes ? "yes" : "no");
}

// Sends a close request, then clicks "yes" once the quit dialog has settled.
std::string QuitWithYes() { return "close;" + ClickWhenSettled("scripts/quitverifywin.lua", QuitAnswer(true).Centre()); }

// Returns the source of a Lua function that pauses, names the next location and opens the main
// game window, then waits for messages forever.
std::string MainLoopInto(const std::string& location) {
  return "return function()\n  Pause(10)\n  SetNextLocName(\"" + location +
         "\")\n  DoMainWindow(\"scripts/maingame.lua\")\n  while true do WaitForMessage() end\nend\n";
}

// Same as MainLoopInto, with an AddLocInfoPassBefore call for the location first.
std::string MainLoopIntoStory(const std::string& location) {
  return "return function()\n  Pause(10)\n  AddLocInfoPassBefore(\"" + location + "\")\n  SetNextLocName(\"" +
         location + "\")\n  DoMainWindow(\"scripts/maingame.lua\")\n  while true do WaitForMessage() end\nend\n";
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
    // Only the first item of each name is kept, and order_ keeps the file's order of first
    // appearances.
    if (!name || placed_.count(name)) continue;
    Placed p;
    if (const char* pos = item->Attribute("pos")) std::sscanf(pos, "%d,%d", &p.at.x, &p.at.y);
    item->QueryIntAttribute("screen", &p.screen);
    p.byRect = item->Attribute("HitByRect") != nullptr;
    // An item is free when it has neither ForTool nor DependOn. It is hidden only when vis is
    // exactly "0".
    p.free = !item->Attribute("ForTool") && !item->Attribute("DependOn");
    p.hidden = item->Attribute("vis") && std::string(item->Attribute("vis")) == "0";
    if (const char* tool = item->Attribute("Tool")) p.tool = tool;
    placed_[name] = p;
    order_.push_back(name);
  }
  // listed_ holds every name of every list entry, with pair halves split out, and may repeat
  // names.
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
  // The pane's top-left comes from the two numbers after the first ';' of its descriptor. Cell
  // width and height come from panetoolsplaces. If either is missing, the failure is reported and
  // the zero defaults are kept.
  if (!descript || !std::strchr(descript, ';') || !places ||
      std::sscanf(std::strchr(descript, ';') + 1, "%d,%d", &paneTop_.x, &paneTop_.y) != 2 ||
      std::sscanf(places, "%d,%d", &cellWidth_, &cellHeight_) != 2)
    ADD_FAILURE() << "maingameres.xml has no tools pane";
}

// Pictures on close-up screens are moved by their screen's offset. An unknown screen is reported
// and the picture is left unshifted. Rect-hit items are clicked at their box's centre. Other items
// are clicked at their opaque pixel nearest the centre.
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
    if (DecodePngFile(png, image)) return {origin.x + image.width / 2, origin.y + image.height / 2};
  } else if (OpaquePointNearCentre(png, origin.x, origin.y, point)) {
    return point;
  }
  ADD_FAILURE() << "no picture " << png;
  return origin;
}

// Only screen-1 pictures qualify. Their position is used without any offset.
bool LocationPlan::MainScreenPicture(const std::string& picture, ScreenButton& out) const {
  const auto at = placed_.find(picture);
  TDecodedImage image;
  if (at == placed_.end() || at->second.screen != 1 || !DecodePngFile(demo_.Assets() / (picture + ".png"), image)) {
    ADD_FAILURE() << location_ << " has no picture " << picture << " on its main screen";
    return false;
  }
  out = {at->second.at.x, at->second.at.y, image.width, image.height, {picture + ".png"}};
  return true;
}

// Returns nothing (and the failure already reported) when the picture is not on the main screen.
std::string LocationPlan::Shown(const std::string& picture, int waitMs, bool optional) const {
  ScreenButton button;
  return MainScreenPicture(picture, button) ? demo_.Shown(button, waitMs, optional) : std::string();
}

// Returns left, top, right, bottom in screen space. A screen number with no offset entry leaves
// the box unshifted without reporting it.
ScreenBox LocationPlan::BoxOf(const std::string& picture) const {
  const auto at = placed_.find(picture);
  TDecodedImage image;
  if (at == placed_.end() || !DecodePngFile(demo_.Assets() / (picture + ".png"), image)) {
    ADD_FAILURE() << location_ << " does not place " << picture;
    return {};
  }
  ScreenPoint origin = at->second.at;
  if (const auto screen = screens_.find(at->second.screen); at->second.screen != 1 && screen != screens_.end())
    origin = {origin.x + screen->second.x, origin.y + screen->second.y};
  return {origin.x, origin.y, origin.x + image.width, origin.y + image.height};
}

// Cell slot lies slot × cellHeight below the pane's top. With cellHeight 70, slot 2 sits 140
// pixels down. Buttons are taken as 64×64 whatever the tool's own rectangle says.
ScreenButton LocationPlan::PaneCell(int slot, const std::string& toolId) const {
  const auto pictures = toolPictures_.find(toolId);
  if (pictures == toolPictures_.end()) ADD_FAILURE() << location_ << " has no button for " << toolId;
  constexpr int kButton = 64;
  return {paneTop_.x, paneTop_.y + slot * cellHeight_, kButton, kButton,
          pictures == toolPictures_.end() ? std::vector<std::string>{} : pictures->second};
}

// A failed BoxOf gives an empty box, which scores 0 here without another lookup.
double LocationPlan::ShownShare(const std::string& shotPath, const std::string& picture) const {
  const ScreenBox box = BoxOf(picture);
  if (box.right <= box.left) return 0;
  return demo_.ShownShare(shotPath, {box.left, box.top, box.right - box.left, box.bottom - box.top, {picture + ".png"}});
}

double LocationPlan::ToolShare(const std::string& shotPath, int slot, const std::string& toolId) const {
  return demo_.ShownShare(shotPath, PaneCell(slot, toolId));
}

std::string LocationPlan::ToolShownIn(int slot, const std::string& toolId, int waitMs) const {
  return demo_.Shown(PaneCell(slot, toolId), waitMs);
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
  // lands depends on the order its tools came in, so the tool is looked for
  // in the expected cell first, then in the others, on the settled scene;
  // a tutorial step that names the tool dims the pane with the rest.
  constexpr int kButton = 64, kCells = 4;
  // The expected slot comes first, then the other three cells in order.
  std::vector<int> cells = {slot};
  for (int cell = 0; cell < kCells; ++cell)
    if (cell != slot) cells.push_back(cell);
  std::string looks;
  // Built from the last cell back to the first, so each look wraps the ones after it. Each cell is
  // tried with wait 0, accepting both the normal and the tutorial-dimmed colours. The next cell's
  // look is skipped by UnlessCame when this cell's IfClick came. The outermost look is the
  // expected slot.
  for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
    const ScreenButton button{paneTop_.x, paneTop_.y + *cell * cellHeight_, kButton, kButton, pictures->second};
    looks = demo_.Shown(button, 0, true, demo_.TutorialShade()) + IfClick(button.Centre()) + UnlessCame(looks);
  }
  // Whichever cell was clicked, the run waits for the taken-up line, so a tool found in no cell
  // stops the run here.
  return Settled("MainGame") + looks + Logged("tools: '" + toolId + "' taken up");
}

std::string LocationPlan::Find(const std::string& picture) const {
  return ClickOn(picture) + Logged("scene: '" + picture + "' found");
}

// Keeps only main-screen, free items that appear in some list, in their placement order.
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

int LocationPlan::ScreenOf(const std::string& picture) const {
  const auto at = placed_.find(picture);
  // An unknown picture is reported and gets screen 0, which no real screen uses since the scene is
  // 1 and close-ups start at 2.
  if (at == placed_.end()) ADD_FAILURE() << location_ << " does not place " << picture;
  return at == placed_.end() ? 0 : at->second.screen;
}

bool LocationPlan::StartsHidden(const std::string& picture) const {
  const auto at = placed_.find(picture);
  return at != placed_.end() && at->second.hidden;
}

namespace {

// An empty folder turns every shot into no step, so callers may pass "" to skip screenshots.
std::string Shot(const std::string& folder, const char* name) {
  return folder.empty() ? std::string() : "shot " + (fs::path(folder) / name).string() + ";";
}

}  // namespace

std::string AtticIntoTheChest(const LocationPlan& attic, const std::string& shotFolder) {
  std::string steps;
  // The things lying about are found first, so the flash light is in the pane's first cell for
  // TakeTool(0, …).
  for (const std::string& name : attic.FreeItems()) steps += attic.Find(name);
  // The flash light lights the dark corner's close-up where the pointer is.
  steps += attic.TakeTool(0, "FlashLight") + attic.ClickOn("scenes/attic/corner") +
           Logged("scene: close-up 3 opened") + Settled("MainGame");
  steps += attic.MoveOn("items/key") + Settled("MainGame") + Shot(shotFolder, "dark.png");
  steps += attic.Find("items/key");
  // The charm is the close-up's last find: it closes itself.
  steps += attic.MoveOn("items/moon") + attic.Find("items/moon") +
           Logged("scene: close-up 3 is empty, back on the scene");
  // The key opens the chest; the open chest opens its close-up.
  steps += attic.TakeTool(0, "Key") + ClickWhenSettled("MainGame", attic.ToolPlace("Key")) +
           Logged("scene: tool 'Key' used on");
  steps += attic.ClickOn("scenes/attic/chest_open") + Logged("scene: close-up 2 opened") + Settled("MainGame") +
           Shot(shotFolder, "chest.png");
  return steps;
}

std::string AtticDarkWithTheLightHidden(const LocationPlan& attic) {
  const std::vector<std::string> things = attic.FreeItems();
  // The flash light must be the last free item, so that finding it is the last thing done before
  // the dark corner is clicked.
  if (things.empty() || attic.ToolOf(things.back()) != "FlashLight") {
    ADD_FAILURE() << "the attic does not list its flash light last among the things lying about";
    return {};
  }
  return attic.Find(things.back()) + attic.ClickOn("scenes/attic/corner") +
         LoggedInAnyOrder("scene: close-up 3 opened") + Logged("tutor: attic: step 0 'dark' shown");
}

std::string HarbourEveryThingFound(const LocationPlan& harbour, const std::string& toolsShot,
                                   const std::string& hookShot) {
  // The pane holds the always-present plank first. Tools found while the
  // pane hides them are sorted in right after the shown ones.
  std::string steps;
  // pane mirrors the expected pane order so that each tool's slot can be worked out before it is
  // taken.
  std::vector<std::string> pane = {"PlankPlace"};
  for (const std::string& name : harbour.FreeItems()) {
    steps += harbour.Find(name);
    // Each tool found goes in right after the plank. Finding A then B gives {PlankPlace, B, A}.
    if (!harbour.ToolOf(name).empty()) pane.insert(pane.begin() + 1, harbour.ToolOf(name));
  }
  EXPECT_EQ(pane.size(), 3u);
  // The last tool has flown into the pane once the scene is settled.
  steps += Settled("MainGame");
  if (!toolsShot.empty()) steps += "shot " + toolsShot + ";";
  auto use = [&](const std::string& id, const std::string& onto) {
    // The slot is the tool's current index. Erasing it shifts the later tools up one cell, as
    // TakeTool's later calls expect.
    const int slot = static_cast<int>(std::find(pane.begin(), pane.end(), id) - pane.begin());
    pane.erase(pane.begin() + slot);
    return harbour.TakeTool(slot, id) + onto + Logged("scene: tool '" + id + "' used on");
  };
  // The watering can's water on the wilted rose; the rose that comes back is found.
  steps += use("WateringCan", harbour.ClickOn("scenes/harbour/plant_dry"));
  steps += harbour.Shown("items/harbour/rose") + harbour.Find("items/harbour/rose");
  // The plank over the gap shows the key at the far end; the key comes into the pane.
  steps += use("PlankPlace", ClickWhenSettled("MainGame", harbour.ToolPlace("PlankPlace")));
  steps += harbour.Shown("items/harbour/key") + harbour.Find("items/harbour/key");
  // The key found under the plank joins the pane last.
  pane.push_back("DoorKey");
  // The hook fishes the letter out, which finds it at once.
  const std::string overLetter = hookShot.empty() ? std::string()
                                                  : harbour.MoveOn("items/harbour/letter") + Settled("MainGame") +
                                                        "shot " + hookShot + ";";
  steps += use("HookReachObject", overLetter + harbour.ClickOn("items/harbour/letter")) +
           Logged("scene: 'items/harbour/letter' found");
  // After the three uses, only the door key is left, in cell 0, which is where
  // HarbourToTheOpenDoor takes it from.
  EXPECT_EQ(pane, std::vector<std::string>{"DoorKey"});
  return steps;
}

std::string HarbourToTheOpenDoor(const LocationPlan& harbour, const std::string& toolsShot,
                                 const std::string& atTheDoor, const std::string& hookShot) {
  // The key opens the door; through it to the next location.
  return HarbourEveryThingFound(harbour, toolsShot, hookShot) + harbour.TakeTool(0, "DoorKey") +
         harbour.ClickOn("scenes/harbour/door_locked") + Logged("scene: tool 'DoorKey' used on") + atTheDoor +
         harbour.ClickOn("scenes/harbour/door_open");
}

bool LoadSavedProgress(const ProgramSandbox& sandbox, const DemoData& demo, GameProgress_t& progress,
                       int* players) {
  // A sandbox with no prefs.dat yet reports false without touching the file layer.
  if (!fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) return false;
  FileRoots roots(sandbox);
  TPrefs prefs(false, ConfigFor(sandbox, demo));
  if (prefs.LoadWasIncomplete()) return false;
  if (players) *players = prefs.GetUserCount();
  // A missing "curuser" gives the -1 default, which is passed on to LoadProgressFrom as the
  // player.
  LoadProgressFrom(prefs, prefs.GetInt("curuser", -1, -1), progress);
  return true;
}

bool LoadPlayerProgress(const ProgramSandbox& sandbox, const DemoData& demo, int player, GameProgress_t& progress,
                        std::string* name) {
  if (!fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) return false;
  FileRoots roots(sandbox);
  TPrefs prefs(false, ConfigFor(sandbox, demo));
  // Players are indexed from 0 to GetUserCount() − 1. Anything outside that range is refused.
  if (prefs.LoadWasIncomplete() || player < 0 || player >= prefs.GetUserCount()) return false;
  LoadProgressFrom(prefs, player, progress);
  if (name) *name = prefs.GetString("name", "", player).CStr();
  return true;
}

bool ChangeSavedProgress(const ProgramSandbox& sandbox, const DemoData& demo,
                         const std::function<void(GameProgress_t&)>& change) {
  return ChangePlayerProgress(sandbox, demo, kCurrentPlayer, change);
}

// kCurrentPlayer is resolved through the stored "curuser". The progress is loaded, changed by the
// callback and saved back under the same player index. Unlike the load helpers, this one does not
// check first that prefs.dat exists.
bool ChangePlayerProgress(const ProgramSandbox& sandbox, const DemoData& demo, int player,
                          const std::function<void(GameProgress_t&)>& change) {
  FileRoots roots(sandbox);
  TPrefs prefs(true, ConfigFor(sandbox, demo));
  if (prefs.LoadWasIncomplete()) return false;
  const int user = player == kCurrentPlayer ? prefs.GetInt("curuser", -1, -1) : player;
  GameProgress_t progress;
  LoadProgressFrom(prefs, user, progress);
  change(progress);
  SaveProgressTo(prefs, user, progress);
  return true;
}

bool ChangeSavedCurrentPlayer(const ProgramSandbox& sandbox, const DemoData& demo, int index) {
  return ChangeSavedCurrentPlayer(sandbox, demo, std::to_string(index));
}

// Stores the value in "curuser" as given, as a string, so tests may also write values that are not
// valid indexes.
bool ChangeSavedCurrentPlayer(const ProgramSandbox& sandbox, const DemoData& demo, const std::string& stored) {
  FileRoots roots(sandbox);
  TPrefs prefs(true, ConfigFor(sandbox, demo));
  if (prefs.LoadWasIncomplete()) return false;
  prefs.SetString("curuser", stored.c_str(), -1, true);
  return true;
}
