// What a player sees of the story screens reached by play: the diary after
// the garden (its page text on the left page, the next location's photo in
// the right page's window) and after each other location that names its
// page, and the keeper's letter at the end of the library. The places looked at come from the demo's own files; with
// QX_SHOTS set the frames are also left in that folder (the screenshot tool
// takes them from there).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/picturefile.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The mean difference per colour channel between the frame's box and the
// picture laid with its top-left corner at (left, top) of the frame.
double DifferenceToPicture(const Frame& frame, const Box& box, const TDecodedImage& picture, int left, int top) {
  double sum = 0;
  long n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const uint8_t* p = picture.Pixel(x - left, y - top);  // blue, green, red, alpha
      const unsigned char* f = frame.At(x, y);
      sum += std::abs(f[0] - p[2]) + std::abs(f[1] - p[1]) + std::abs(f[2] - p[0]);
      n += 3;
    }
  return n ? sum / double(n) : 1e9;
}

int DarkPixels(const Frame& frame, const Box& box) {
  int count = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const unsigned char* p = frame.At(x, y);
      if (p[0] + p[1] + p[2] < 300) ++count;
    }
  return count;
}

// "x,y,w,h" of a picture descriptor "name;x,y,w,h" in a script's key.
bool ScriptRect(const std::string& script, const std::string& key, Box& out) {
  const size_t at = script.find(key + " = \"");
  if (at == std::string::npos) return false;
  const size_t semicolon = script.find(';', at);
  int x = 0, y = 0, w = 0, h = 0;
  if (semicolon == std::string::npos || std::sscanf(script.c_str() + semicolon + 1, "%d,%d,%d,%d", &x, &y, &w, &h) != 4)
    return false;
  out = {x, y, x + w, y + h};
  return true;
}

// Keeps a frame in QX_SHOTS, when set, under its own name.
void KeepShot(const std::string& frame, const std::string& name) {
  const char* folder = std::getenv("QX_SHOTS");
  if (!folder || !fs::exists(frame)) return;
  std::error_code error;
  fs::copy_file(frame, fs::path(folder) / (name + ".ppm"), fs::copy_options::overwrite_existing, error);
}

class StoryScreens : public ::testing::Test {
 protected:
  // The sandbox's demo data going straight into the location; inStory puts
  // the player where the story has it, so that leaving it goes on as in play.
  void Into(const std::string& location, bool inStory = false) {
    assets =
        fs::path(sandbox.LinkDemoData(inStory ? MainLoopIntoStory(location) : MainLoopInto(location))) / "assets";
    demo = std::make_unique<DemoData>(assets);
  }
  // A page's photo, by the page's name in diary/pages.xml.
  bool PagePhoto(const std::string& page, TDecodedImage& photo) const {
    TiXmlDocument pages;
    pages.Parse(demo->Read("diary/pages.xml").c_str());
    for (const TiXmlElement* e = pages.RootElement() ? pages.RootElement()->FirstChildElement("page") : nullptr; e;
         e = e->NextSiblingElement("page")) {
      if (e->Attribute("Name") && page == e->Attribute("Name") && e->Attribute("Photo"))
        return DecodePictureFile(assets / (std::string(e->Attribute("Photo")) + ".jpg"), photo);
    }
    ADD_FAILURE() << "diary/pages.xml has no page " << page << " with a photo";
    return false;
  }
  // The window of the open book where a photo of that size shows: the
  // book's place in the diary script, the window's in diary/pages.xml.
  Box PhotoWindow(const TDecodedImage& photo) const {
    Box spread;
    EXPECT_TRUE(ScriptRect(demo->Read("scripts/diarywin.lua"), "imgOpenedPage", spread));
    TiXmlDocument pages;
    pages.Parse(demo->Read("diary/pages.xml").c_str());
    const TiXmlElement* place = pages.RootElement() ? pages.RootElement()->FirstChildElement("ImgParam") : nullptr;
    int px = 0, py = 0;
    EXPECT_TRUE(place && place->Attribute("pos") && std::sscanf(place->Attribute("pos"), "%d,%d", &px, &py) == 2);
    return {spread.left + px, spread.top + py, spread.left + px + photo.width, spread.top + py + photo.height};
  }
  // The location played through: arrival, its tutorial skipped, every item
  // found where the level file puts it.
  std::string PlayLocation(const std::string& location) const {
    return "window;waitlog 60000 scene: location '" + location + "' loaded;" + Wait(1500) +
           demo->SkipTutorial(location) + demo->Shown(demo->Descriptor("scripts/maingameres.xml", "menu")) +
           Wait(1500) + demo->FindAllItems(location);
  }
  ProgramResult Run(const std::string& steps) const {
    const ProgramResult result = sandbox.Play(assets.parent_path().string(), steps + "quit", 600000);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
    return result;
  }
  std::string Shot(const std::string& name) const { return (fs::path(sandbox.folder().path()) / (name + ".ppm")).string(); }

  ProgramSandbox sandbox;
  fs::path assets;
  std::unique_ptr<DemoData> demo;
};

TEST_F(StoryScreens, TheDiaryAfterTheGardenShowsTheNextLocationsPhotoInTheOpenBook) {
  Into("garden");
  const std::string diaryScript = demo->Read("scripts/diarywin.lua");
  Box spread, left, right;
  ASSERT_TRUE(ScriptRect(diaryScript, "imgOpenedPage", spread));
  ASSERT_TRUE(ScriptRect(diaryScript, "imgLeftPage", left));
  ASSERT_TRUE(ScriptRect(diaryScript, "imgRightPage", right));
  // The garden's diary sheet is revealed, then the book turns to the next
  // location's page: the library's.
  TDecodedImage photo, oldPhoto, spreadPicture;
  ASSERT_TRUE(PagePhoto("library", photo));
  ASSERT_TRUE(PagePhoto("garden", oldPhoto));
  ASSERT_TRUE(DecodePictureFile(assets / "diary/spread.png", spreadPicture));
  const Box window = PhotoWindow(photo);

  std::string steps = PlayLocation("garden") +
                      demo->PressAway(demo->WindowButton("scripts/infogamewin.lua", "ok"), 0);
  constexpr int kSequence = 40;
  if (std::getenv("QX_SHOTS")) {
    // For a look at the turn: frames one after the other from when the book
    // starts turning to the next page, over more than the turn's two halves.
    steps += LoggedInAnyOrder("diary: page 'library' turned to");
    for (int i = 0; i < kSequence; ++i) steps += "shot " + Shot("seq" + std::to_string(i)) + ";" + Wait(60);
  }
  // Once the page has turned the close button shows.
  steps += demo->Shown(demo->DialogButton("scripts/diarywin.lua", "butclose"), 120000) + Wait(300) + "shot " +
           Shot("diary") + ";";
  const ProgramResult result = Run(steps);
  KeepShot(Shot("diary"), "diary");

  const Frame diary = ReadFrame(Shot("diary"));
  ASSERT_EQ(diary.width, 1024) << "no diary frame\n" << result.log << result.output;
  // The photo of the page turned to fills the right page's window, not the
  // photo of the page turned away.
  EXPECT_LT(DifferenceToPicture(diary, window, photo, window.left, window.top), 8.0);
  EXPECT_GT(DifferenceToPicture(diary, window, oldPhoto, window.left, window.top), 20.0);
  // Both pages show: the right page below its photo is the book's paper
  // (the open book's own pixels there), and the left page carries writing.
  const Box belowPhoto{window.left, window.bottom + 20, window.right, std::min(right.bottom, window.bottom + 120)};
  ASSERT_LT(belowPhoto.top, belowPhoto.bottom);
  EXPECT_LT(DifferenceToPicture(diary, belowPhoto, spreadPicture, spread.left, spread.top), 3.0) << "no right page under the photo";
  EXPECT_GT(DarkPixels(diary, {left.left + 40, left.top + 60, left.right - 40, left.top + 200}), 400)
      << "no text on the left page";

  // The screenshot tool's frame of the turn: the first frame in which a
  // turning page lies over the window, showing neither photo whole.
  if (std::getenv("QX_SHOTS")) {
    bool kept = false;
    for (int i = 0; i < kSequence && !kept; ++i) {
      const Frame f = ReadFrame(Shot("seq" + std::to_string(i)));
      if (f.width != 1024) continue;
      const double toOld = DifferenceToPicture(f, window, oldPhoto, window.left, window.top);
      const double toNew = DifferenceToPicture(f, window, photo, window.left, window.top);
      if (toOld > 15 && toNew > 15) {
        KeepShot(Shot("seq" + std::to_string(i)), "diary-turn");
        kept = true;
      }
    }
    EXPECT_TRUE(kept) << "no frame of the page turn among the " << kSequence << " frames";
  }
}

// A location whose level file names its diary page shows that page when it
// is left, then the book turns to the next location's page: the next
// location's photo fills the open book's window. The player comes to the
// location as the story brings them, the locations before it passed.
struct PageTurn {
  const char* location;
  const char* next;
  // From the arrival to the location left.
  std::string (*play)(const DemoData& demo, const std::string& location);
};

std::string FindAllAndConfirm(const DemoData& demo, const std::string& location) {
  return demo.FindAllItems(location) + demo.ConfirmWin(location);
}

std::string ThroughTheHarboursDoor(const DemoData& demo, const std::string& location) {
  return HarbourToTheOpenDoor(LocationPlan(demo, location));
}

class StoryDiaryPages : public StoryScreens, public ::testing::WithParamInterface<PageTurn> {};

TEST_P(StoryDiaryPages, ALocationLeftShowsItsPageThenTurnsToTheNextLocations) {
  const PageTurn& row = GetParam();
  Into(row.location, true);
  TiXmlDocument level;
  level.Parse(demo->Read(std::string("levels/") + row.location + ".xml").c_str());
  const TiXmlElement* common = level.RootElement() ? level.RootElement()->FirstChildElement("Common") : nullptr;
  ASSERT_TRUE(common && common->Attribute("DiarySheetNameAfterDone"));
  EXPECT_EQ(std::string(common->Attribute("DiarySheetNameAfterDone")), row.location);
  TDecodedImage photo, oldPhoto;
  ASSERT_TRUE(PagePhoto(row.next, photo));
  ASSERT_TRUE(PagePhoto(row.location, oldPhoto));
  const Box window = PhotoWindow(photo);

  const ProgramResult result =
      Run("window;" + demo->Arrive(row.location) + row.play(*demo, row.location) +
          Logged(std::string("diary: page '") + row.location + "' revealed") +
          Logged(std::string("diary: page '") + row.next + "' turned to") + Settled("DiaryWin") + "shot " +
          Shot("diary") + ";");
  const Frame diary = ReadFrame(Shot("diary"));
  ASSERT_EQ(diary.width, 1024) << "no diary frame\n" << result.log << result.output;
  EXPECT_LT(DifferenceToPicture(diary, window, photo, window.left, window.top), 8.0);
  EXPECT_GT(DifferenceToPicture(diary, window, oldPhoto, window.left, window.top), 20.0);
}

INSTANTIATE_TEST_SUITE_P(Locations, StoryDiaryPages,
                         ::testing::Values(PageTurn{"library", "attic", FindAllAndConfirm},
                                           PageTurn{"harbour", "lighthouse", ThroughTheHarboursDoor}),
                         [](const ::testing::TestParamInfo<PageTurn>& info) { return std::string(info.param.location); });

TEST_F(StoryScreens, TheKeepersLetterFliesInWithItsTextOnItsPicture) {
  Into("library");
  TiXmlDocument level;
  level.Parse(demo->Read("levels/library.xml").c_str());
  const TiXmlElement* letter = level.RootElement() ? level.RootElement()->FirstChildElement("InfogameLetter") : nullptr;
  ASSERT_NE(letter, nullptr);
  ScreenButton ok;
  ASSERT_TRUE(demo->LetterOk("library", ok));
  TDecodedImage card;
  ASSERT_TRUE(DecodePictureFile(assets / (std::string(letter->Attribute("texture")) + ".png"), card));
  float x = 0, y = 0;
  letter->QueryFloatAttribute("dstX", &x);
  letter->QueryFloatAttribute("dstY", &y);
  // The letter is drawn centred on its destination.
  const Box place{int(x) - card.width / 2, int(y) - card.height / 2, int(x) + card.width / 2,
                  int(y) + card.height / 2};

  // The button shows once the card has arrived, yet its face is of the
  // card's paper, which passes there in flight: its rim is waited for too.
  const ProgramResult result = Run(PlayLocation("library") + demo->Shown(ok, 60000) + demo->RimShown(ok, 60000) +
                                   Wait(300) + "shot " + Shot("letter") + ";");
  KeepShot(Shot("letter"), "letter");
  const Frame shot = ReadFrame(Shot("letter"));
  ASSERT_EQ(shot.width, 1024) << "no letter frame\n" << result.log << result.output;
  // The card lies where the level puts it, its picture whole around the
  // text and the button, and the text is written on it.
  const Box rim{place.left + 4, place.top + 4, place.right - 4, place.top + 20};
  EXPECT_LT(DifferenceToPicture(shot, rim, card, place.left, place.top), 6.0) << "no letter picture";
  EXPECT_GT(DarkPixels(shot, {place.left + 20, place.top + 30, place.right - 20, ok.y - 10}), 500) << "no letter text";
}

// The story from the garden to the attic, its screens answered with keys: Enter
// is the garden's win message's OK, Escape closes the diary once its page
// has turned, Escape is the keeper's letter's OK at the end of the library,
// and Enter closes the next diary, its close button being its single way on.
// A key that did nothing would leave its screen waiting. The diary
// comes between the locations as its pages say: after the garden it turns
// to the library's page, after the library to the attic's.
TEST_F(StoryScreens, FromTheGardenToTheAtticWithKeysTheDiaryShowsEachNextPage) {
  Into("garden");
  ScreenButton letterOk;
  ASSERT_TRUE(demo->LetterOk("library", letterOk));
  const ProgramResult result =
      Run(PlayLocation("garden") + Settled("scripts/infogamewin.lua") + "enter;" +
          Logged("diary: page 'library' turned to") + Settled("DiaryWin") + "key escape;" +
          // This run began in the garden, so the level's comics comes now.
          demo->SkipComics() + Settled("MainGame") + demo->SkipTutorial("library") + demo->FindAllItems("library") +
          demo->Shown(letterOk) + demo->RimShown(letterOk) + Settled("MainGame") + "key escape;" +
          Logged("scene: leaving location 'library'") + Logged("diary: page 'attic' turned to") + Settled("DiaryWin") +
          "enter;" + Logged("shadow: scripts/maingame.lua shown") + Settled("MainGame"));
  EXPECT_NE(result.log.find("scene: location 'attic' loaded"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("Lua"), std::string::npos) << result.log;
  // Each press acted once: the win message's OK (the garden left), the
  // letter's and each diary's close (one press on each of the two diaries).
  const std::pair<const char*, size_t> acted[] = {
      {"scene: leaving location 'garden'", 1},
      {"keys: MainGame: its 'butLetter_ok' button pressed", 1},
      {"scene: leaving location 'library'", 1},
      {"keys: DiaryWin: its 'butclose' button pressed", 2},
  };
  for (const auto& [line, times] : acted) EXPECT_EQ(CountOf(result.log, line), times) << line << "\n" << result.log;
}

}  // namespace
