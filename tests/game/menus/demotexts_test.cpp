// The demo's story and dialog texts fit the places their files give them,
// laid out with the demo's own font and strings: the heading of a pair or
// puzzle list on one line of its list, comics captions clear of the skip
// button and picture labels inside their unscaled picture, the letter's
// text on its card above its button, and the texts of the info windows on
// the dialog panel.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/files/fileindex.h"
#include "core/files/stringtable.h"
#include "core/graphics/imagedecode.h"
#include "core/text/fontcache.h"
#include "core/text/textblock.h"
#include "game/data/descriptors.h"
#include "tests/core/files/filesystem_fixture.h"

namespace fs = std::filesystem;

namespace {

// Every layout in these tests uses this one font, at the sizes the data gives.
const char kFont[] = "fonts/arialBold.mvec";

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Edges may touch: the inner rectangle may share any side with the outer one.
bool Inside(const TPixelRect& inner, const TPixelRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool Overlap(const TPixelRect& a, const TPixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Formats a rectangle as left,top-right,bottom for failure messages.
std::string Show(const TPixelRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// "x,y,w,h" as a rectangle.
TPixelRect XYWH(const char* text) {
  // A null text, or fields that sscanf cannot read, stay 0; a missing rect gives an empty
  // rectangle at the origin.
  int x = 0, y = 0, w = 0, h = 0;
  if (text) std::sscanf(text, "%d,%d,%d,%d", &x, &y, &w, &h);
  return TPixelRect::FromXYWH(x, y, w, h);
}

class DemoTexts : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    // Stops at once when the demo assets are not present under the binary folder.
    ASSERT_TRUE(fs::exists(assets / kFont)) << "the demo data is not built";
    // Registers every asset file with no prefix, so strings.xml and the font are found by their
    // paths below the assets folder.
    RegisterFolderFiles(assets.string(), "");
    ASSERT_TRUE(strings.AddFile("strings.xml"));
  }
  void TearDown() override {
    DestroyFontCache();
    FileSystemTest::TearDown();
  }

  // The text laid out in a box of the rectangle's size; fails the test when
  // it needs more room than the box has.
  void ExpectFits(const TSharedString& text, const TPixelRect& box, int32_t size, int32_t flags,
                  const std::string& what) {
    // The block wraps to the box width. A used width beyond the box means a word too long for a
    // line, and a total height beyond it means too many lines.
    TTextBlock block(text, box.Width(), box.Height(), flags, kFont, size, TRgbaColor(0, 0, 0, 1));
    const TPixelRect used = block.GetBounds(1.0f);
    EXPECT_LE(used.right - used.left, box.Width()) << what << ": '" << text.CStr() << "' is too wide";
    EXPECT_LE(block.GetTotalHeight(), box.Height()) << what << ": '" << text.CStr() << "' takes "
                                                    << block.GetLineCount() << " lines";
  }
  // Reads the PNG's size in pixels; it returns false when the file does not decode, and then
  // leaves w and h untouched.
  bool Size(const std::string& picture, int& w, int& h) const {
    const std::string bytes = ReadText(assets / picture);
    TMemoryImageSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    TDecodedImage image;
    if (!DecodePng(source, image)) return false;
    w = image.width, h = image.height;
    return true;
  }
  // A document that fails to parse only records a failure here, so callers still check its root
  // before using it.
  TiXmlDocument Xml(const std::string& rel) const {
    TiXmlDocument document;
    document.Parse(ReadText(assets / rel).c_str());
    EXPECT_NE(document.RootElement(), nullptr) << rel;
    return document;
  }

  const fs::path assets = fs::path(QX_BINARY_DIR) / "demo" / "assets";
  TStringTable strings;
};

TEST_F(DemoTexts, EveryListHeadingFitsItsListOnOneLine) {
  int lists = 0;
  for (const auto& file : fs::directory_iterator(assets / "levels")) {
    const TiXmlDocument level = Xml("levels/" + file.path().filename().string());
    if (!level.RootElement()) continue;
    for (const TiXmlElement* list = level.RootElement()->FirstChildElement("List"); list;
         list = list->NextSiblingElement("List")) {
      // Pair and puzzle lists show their common string as their one cell.
      const char* common = list->Attribute("CommonString");
      const char* mode = list->Attribute("collectMode");
      // Only pair and puzzle lists with a common string have a heading to check.
      if (!common || !mode || (std::string(mode) != "MODE_PAIR" && std::string(mode) != "MODE_SOLVE_PUZZLE")) continue;
      ++lists;
      int height = 0;
      // lineHeight is the font size of the heading, and stays 0 when it is absent.
      list->QueryIntAttribute("lineHeight", &height);
      const TPixelRect rect = XYWH(list->Attribute("rect"));
      const std::string what = file.path().filename().string() + " " + list->Attribute("name");
      // A pair list counts its pairs down from all of them, and names the
      // last one on its own.
      const bool pairs = std::string(mode) == "MODE_PAIR";
      int count = 0;
      for (const TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item"))
        ++count;
      // A pair list's heading is filled with its item count, so a list of 5 items shows 5; a
      // puzzle list's heading gets an empty argument. Pair lists also check the string named
      // common plus One, filled with 1.
      std::vector<TSharedString> headings{strings.GetString(common, pairs ? std::to_string(count).c_str() : "")};
      if (pairs) headings.push_back(strings.GetString((std::string(common) + "One").c_str(), "1"));
      for (const TSharedString& heading : headings) {
        // A second line in the block would mean the heading wraps in its rectangle at that height.
        TTextBlock block(heading, rect.Width(), rect.Height(), 1, kFont, height, TRgbaColor(0, 0, 0, 1));
        EXPECT_EQ(block.GetLineCount(), 1) << what << ": '" << heading.CStr() << "' does not fit its list";
      }
    }
  }
  // At least two lists must be checked, so that a data change that matches no list cannot pass
  // unnoticed.
  EXPECT_GE(lists, 2);
}

TEST_F(DemoTexts, ComicsCaptionsClearTheSkipButtonAndLabelsLieOnTheirPictures) {
  // The skip button of every comics, from its window script.
  std::smatch m;
  const std::string script = ReadText(assets / "scripts/splashstart.lua");
  // The skip button's x,y,w,h follows its name in the butskip descriptor of splashstart.lua.
  ASSERT_TRUE(std::regex_search(script, m, std::regex("butskip = 'butskip;(\\d+,\\d+,\\d+,\\d+);")));
  const TPixelRect skip = XYWH(m[1].str().c_str());
  int comics = 0;
  for (const auto& file : fs::directory_iterator(assets / "splash")) {
    if (file.path().extension() != ".xml") continue;
    const std::string name = "splash/" + file.path().filename().string();
    const TiXmlDocument cut = Xml(name);
    const TiXmlElement* root = cut.RootElement();
    if (!root || root->Attribute("x1")) continue;  // played inside a scene, without the skip button
    ++comics;
    const TiXmlElement* captions = root->FirstChildElement("Text");
    ASSERT_NE(captions, nullptr) << name;
    TPixelRect box;
    TextDescriptor_t caption;
    // The captions' box and font size come from their descriptor.
    ParseTextDescriptor(captions->Attribute("descript"), 5, box, caption);
    EXPECT_FALSE(Overlap(box, skip)) << name << ": captions at " << Show(box) << " run into the skip button";
    // The caption box must stay on the 1024x768 screen.
    EXPECT_TRUE(Inside(box, TPixelRect(0, 0, 1024, 768))) << name;
    // Every caption string must fit the one shared box at the caption font size.
    for (const TiXmlElement* item = captions->FirstChildElement("TextItem"); item;
         item = item->NextSiblingElement("TextItem"))
      ExpectFits(strings.GetString(item->Attribute("str")), box, caption.fontSize, 5, name);
    for (const TiXmlElement* item = root->FirstChildElement("Pict")->FirstChildElement("Item"); item;
         item = item->NextSiblingElement("Item")) {
      const TiXmlElement* label = item->FirstChildElement("Text");
      const TiXmlElement* texture = item->FirstChildElement("texture");
      // Items without both a label and a texture are skipped.
      if (!label || !texture) continue;
      int w = 0, h = 0;
      ASSERT_TRUE(Size(texture->Attribute("name"), w, h)) << texture->Attribute("name");
      TPixelRect labelBox;
      TextDescriptor_t parsed;
      ParseTextDescriptor(label->Attribute("descript"), 5, labelBox, parsed);
      // The label's box is in the picture's own pixels, so it must lie between 0,0 and the
      // picture's width and height.
      EXPECT_TRUE(Inside(labelBox, TPixelRect(0, 0, w, h)))
          << name << ": the label at " << Show(labelBox) << " lies off its " << w << "x" << h << " picture";
      ExpectFits(strings.GetString(label->Attribute("string")), labelBox, parsed.fontSize, 5, name);
    }
  }
  EXPECT_GE(comics, 2);
}

// A picture's label is drawn at its place plus the picture's position times
// the scale: it lies on its picture only while that is drawn unscaled.
TEST_F(DemoTexts, ComicsPicturesWithALabelAreNotScaled) {
  int labelled = 0;
  for (const auto& file : fs::directory_iterator(assets / "splash")) {
    if (file.path().extension() != ".xml") continue;
    const std::string name = "splash/" + file.path().filename().string();
    const TiXmlDocument cut = Xml(name);
    const TiXmlElement* root = cut.RootElement();
    if (!root || !root->FirstChildElement("Pict")) continue;
    std::vector<std::string> withLabel;
    for (const TiXmlElement* item = root->FirstChildElement("Pict")->FirstChildElement("Item"); item;
         item = item->NextSiblingElement("Item"))
      if (item->FirstChildElement("Text") && item->Attribute("name")) withLabel.push_back(item->Attribute("name"));
    // Every frame set item that draws a labelled picture is checked. Both the set and the item may
    // carry a start and an end scale, and a scale that is not given stays 1.
    for (const TiXmlElement* set = root->FirstChildElement("FramesSet"); set; set = set->NextSiblingElement("FramesSet"))
      for (const TiXmlElement* item = set->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
        const char* picture = item->Attribute("name");
        if (!picture || std::find(withLabel.begin(), withLabel.end(), picture) == withLabel.end()) continue;
        ++labelled;
        for (const TiXmlElement* e : {set, item})
          for (const char* key : {"ScaleStart", "ScaleEnd"}) {
            double scale = 1;
            e->QueryDoubleAttribute(key, &scale);
            EXPECT_EQ(scale, 1.0) << name << ": " << picture << " is drawn scaled (" << key << ")";
          }
      }
  }
  // At least one labelled picture must be drawn, or the check above proves nothing.
  EXPECT_GE(labelled, 1);
}

TEST_F(DemoTexts, TheLettersTextLiesOnItsCardAboveItsButton) {
  int letters = 0;
  for (const auto& file : fs::directory_iterator(assets / "levels")) {
    const std::string name = "levels/" + file.path().filename().string();
    const TiXmlDocument level = Xml(name);
    const TiXmlElement* letter = level.RootElement() ? level.RootElement()->FirstChildElement("InfogameLetter") : nullptr;
    if (!letter) continue;
    ++letters;
    int w = 0, h = 0;
    // The card's size comes from its texture name with .png added.
    ASSERT_TRUE(Size(std::string(letter->Attribute("texture")) + ".png", w, h)) << name;
    float x = 0, y = 0;
    letter->QueryFloatAttribute("dstX", &x);
    letter->QueryFloatAttribute("dstY", &y);
    // The card is drawn centred on its destination; the text lies relative to that point.
    const TPixelRect card(int(x) - w / 2, int(y) - h / 2, int(x) + w / 2, int(y) + h / 2);
    const TiXmlElement* text = letter->FirstChildElement("LetterText");
    ASSERT_NE(text, nullptr) << name;
    TPixelRect box = XYWH(text->Attribute("rect"));
    // The text rect is moved by the truncated destination point. For example, a 400x300 card at
    // 512,384 spans 312,234 to 712,534, and a text rect at -150,-100 moves to 362,284.
    box = TPixelRect(box.left + int(x), box.top + int(y), box.right + int(x), box.bottom + int(y));
    const std::string descriptor = letter->FirstChildElement("butLetter_ok")->Attribute("descript");
    // The button's x,y,w,h follows the first semicolon of its descriptor, and is already in screen
    // pixels.
    const TPixelRect button = XYWH(descriptor.c_str() + descriptor.find(';') + 1);
    EXPECT_TRUE(Inside(box, card)) << name << ": the text at " << Show(box) << " lies off the card " << Show(card);
    EXPECT_TRUE(Inside(button, card)) << name;
    EXPECT_FALSE(Overlap(box, button)) << name;
    int size = 0;
    // fh is the font height, and stays 0 when it is missing.
    text->QueryIntAttribute("fh", &size);
    ExpectFits(strings.GetString(text->Attribute("text")), box, size, 1, name);
  }
  EXPECT_GE(letters, 1);
}

TEST_F(DemoTexts, InfoWindowTextsLieOnTheDialogPanel) {
  // The panel the info windows' scripts put under them (scripts/menustyle.lua).
  std::smatch m;
  const std::string style = ReadText(assets / "scripts/menustyle.lua");
  // The panel's position and image come from the first Bitmap entry in menustyle.lua; its size is
  // read from the image itself.
  ASSERT_TRUE(std::regex_search(style, m, std::regex("Bitmap\\{ x = (\\d+), y = (\\d+), image = \"([^\"]+)\"")));
  int w = 0, h = 0;
  ASSERT_TRUE(Size(m[3].str(), w, h));
  const TPixelRect panel = TPixelRect::FromXYWH(std::stoi(m[1]), std::stoi(m[2]), w, h);
  // Infos that a level's picture text effect draws on its own card are not
  // shown in a window.
  std::string cards;
  // All level files are joined into one string only to search for ShowInfoName references.
  for (const auto& file : fs::directory_iterator(assets / "levels")) cards += ReadText(file.path());
  const TiXmlDocument infos = Xml("infos.xml");
  int shown = 0;
  for (const TiXmlElement* info = infos.RootElement()->FirstChildElement("Info"); info;
       info = info->NextSiblingElement("Info")) {
    const std::string id = info->Attribute("id");
    // An info named by any level's ShowInfoName is drawn on a card, so it is left out.
    if (cards.find("ShowInfoName=\"" + id + "\"") != std::string::npos) continue;
    ++shown;
    for (const TiXmlElement* f = info->FirstChildElement("fragm"); f; f = f->NextSiblingElement("fragm")) {
      if (const char* label = f->Attribute("text")) {
        const TPixelRect box = XYWH(f->Attribute("rect"));
        EXPECT_TRUE(Inside(box, panel)) << id << ": its text at " << Show(box) << " lies off the panel " << Show(panel);
        int size = 0;
        f->QueryIntAttribute("fh", &size);
        int xAlign = 0;
        f->QueryIntAttribute("xAlign", &xAlign);
        // xAlign values 1 and 2 pass on as layout flags 1 and 2; any other value becomes 0.
        ExpectFits(strings.GetString(label), box, size, xAlign == 1 ? 1 : xAlign == 2 ? 2 : 0, id);
      }
      // imgInfo is used over img when both are given; a fragment without a picture ends here.
      const char* picture = f->Attribute("imgInfo") ? f->Attribute("imgInfo") : f->Attribute("img");
      if (!picture) continue;
      int pw = 0, ph = 0;
      ASSERT_TRUE(Size(picture, pw, ph)) << id << ": " << picture;
      int px = 0, py = 0;
      // pos is the x,y of the picture's top left corner on the panel.
      std::sscanf(f->Attribute("pos"), "%d,%d", &px, &py);
      EXPECT_TRUE(Inside(TPixelRect::FromXYWH(px, py, pw, ph), panel)) << id << ": " << picture << " lies off the panel";
    }
  }
  // At least four infos must be shown in windows for the check to mean anything.
  EXPECT_GE(shown, 4);
}

}  // namespace
