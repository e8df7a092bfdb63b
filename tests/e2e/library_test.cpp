// The real program plays the library's first list: once the ordinary things
// are found, the quest glow marks the secret drawer; finding it plays the
// drawer's cut-scene over the scene with its skip button. A click on the
// scene moves the cut-scene on to its next skip point, the skip button ends
// it and the scene shows again. Random clicks there are punished: the cursor
// circles, drawn as the penalty's picture. Positions come from the files;
// every step waits for the scene, the log or the pixels it needs.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

bool ClickPoint(const fs::path& png, ScreenPoint at, ScreenPoint& out) {
  return OpaquePointNearCentre(png, at.x, at.y, out);
}

// The pictures' places of a level file, by name.
std::map<std::string, ScreenPoint> PicturePlaces(const TiXmlElement& root) {
  std::map<std::string, ScreenPoint> placed;
  for (const TiXmlElement* item = root.FirstChildElement("Pict")->FirstChildElement("Item"); item;
       item = item->NextSiblingElement("Item")) {
    ScreenPoint p;
    if (const char* pos = item->Attribute("pos")) std::sscanf(pos, "%d,%d", &p.x, &p.y);
    placed.emplace(item->Attribute("name"), p);
  }
  return placed;
}

TEST(LibraryProgram, TheQuestGlowLeadsToTheSecretDrawerAndItsCutScene) {
  ProgramSandbox sandbox;
  const fs::path assets = fs::path(sandbox.LinkDemoData(MainLoopInto("library"))) / "assets";
  const DemoData demo(assets);

  TiXmlDocument level;
  ASSERT_TRUE(level.LoadFile((assets / "levels" / "library.xml").string().c_str()));
  const TiXmlElement* root = level.RootElement();
  std::map<std::string, ScreenPoint> placed = PicturePlaces(*root);
  // The first list: its ordinary things (those the shuffle left out are not
  // clicked), then its quest entry with its cut-scene.
  const TiXmlElement* list = root->FirstChildElement("List");
  ASSERT_NE(list, nullptr);
  const std::string listName = list->Attribute("name");
  std::string quest, video, finds;
  for (const TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
    const std::string name = item->Attribute("name");
    if (item->Attribute("QuestType")) {
      quest = name;
      video = item->Attribute("ShowScriptVideo") ? item->Attribute("ShowScriptVideo") : "";
      continue;
    }
    ScreenPoint click;
    ASSERT_TRUE(ClickPoint(assets / (name + ".png"), placed[name], click)) << name;
    finds += UnlessLogged("scene: list '" + listName + "' leaves out '" + name + "'",
                          ClickWhenSettled("MainGame", click) + Logged("scene: '" + name + "' found"));
  }
  ASSERT_FALSE(quest.empty());
  ASSERT_FALSE(video.empty());
  ScreenPoint drawer;
  ASSERT_TRUE(ClickPoint(assets / (quest + ".png"), placed[quest], drawer));

  // The cut-scene's rectangle and the skip button, from their files.
  TiXmlDocument cutScene;
  ASSERT_TRUE(cutScene.LoadFile((assets / video).string().c_str()));
  ScreenBox scene;
  cutScene.RootElement()->QueryIntAttribute("x1", &scene.left);
  cutScene.RootElement()->QueryIntAttribute("y1", &scene.top);
  cutScene.RootElement()->QueryIntAttribute("x2", &scene.right);
  cutScene.RootElement()->QueryIntAttribute("y2", &scene.bottom);
  ASSERT_LT(scene.left, scene.right);
  const ScreenButton skip = demo.Descriptor("scripts/maingameres.xml", "butSkipVideo");
  ASSERT_GT(skip.w, 40);
  // The cut-scene runs on the game's clock and ends by itself: a harness
  // slowed by a busy machine could click after its last part began, or after
  // its end. This run's copy plays each part a thousand times as long, so
  // the clicks meet the parts they are about.
  ASSERT_GT(StretchDataTimes(assets / video, "lengthTime", 1000), 1);

  // Boxes compared with the settled scene before the finds: around the
  // drawer, inside the cut-scene's rectangle, a corner of the screen outside
  // it, and the right part of the skip button's place (clear of the
  // window's drifting clouds).
  const ScreenBox aroundDrawer{drawer.x - 30, drawer.y - 40, drawer.x + 30, drawer.y + 10};
  const ScreenBox inside{scene.left + 8, scene.top + 8, scene.left + 100, scene.top + 90};
  const ScreenBox corner{20, 20, 40, 100};
  const ScreenBox skipRight{skip.x + skip.w - 40, skip.y, skip.x + skip.w, skip.y + skip.h};
  const std::string shots = sandbox.folder().path();
  std::string steps = "window;" + demo.Arrive("library") + Mark("drawer", aroundDrawer) + Mark("inside", inside) +
                      Mark("corner", corner) + Mark("skip", skipRight) + "shot " + shots + "/start.ppm;" + finds;
  // Once the ordinary things are found the quest glow brightens the drawer.
  steps += Logged("scene: quest glow at '" + quest + "'") + Brighter("drawer", 8) + "shot " + shots + "/quest.ppm;";
  // The drawer found: its cut-scene covers its rectangle and shows the skip
  // button; the rest of the screen stays the scene's.
  steps += ClickWhenSettled("MainGame", drawer) + Logged("scene: '" + quest + "' found") +
           Logged("scene: cut-scene '" + video + "' plays") + Changed("inside", 20) + demo.Shown(skip) +
           Unchanged("corner", 4) + "shot " + shots + "/video.ppm;";
  // A click on the scene moves the cut-scene on to its next skip point; the
  // skip button (which a click that had ended the cut-scene would have
  // taken away) ends it and the scene is back.
  steps += ClickWhenSettled("MainGame", ScreenPoint{1000, 30}) + Logged("scene: a click moved the cut-scene on") +
           demo.PressOn("MainGame", skip) +
           Logged("scene: the skip button stopped the cut-scene") + Logged("scene: cut-scene ended") +
           Settled("MainGame") + Unchanged("inside", 6) + Unchanged("skip", 6) + "shot " + shots + "/after.ppm;quit";

  const ProgramResult result = sandbox.Play(assets.parent_path().string(), steps);
  ASSERT_EQ(result.exitCode, 0) << result.log;
  EXPECT_EQ(result.log.find("ERROR: cut-scene"), std::string::npos) << result.log;
  // Every state waited for came: the glow, the cut-scene over the scene and
  // the scene back after the skip button.
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  for (const char* shot : {"start", "quest", "video", "after"})
    EXPECT_EQ(ReadFrame(shots + "/" + shot + ".ppm").width, 1024) << shot;
}

// Pixels in the penalty picture's yellow (cursor/penalty, drawn by artgen in F5C542) that were not so before: the scene
// has yellow things of its own, which the circling picture may cover.
int PenaltyPixels(const Frame& before, const Frame& f, const ScreenBox& b) {
  auto yellow = [](const unsigned char* p) {
    return std::abs(p[0] - 0xF5) < 14 && std::abs(p[1] - 0xC5) < 14 && std::abs(p[2] - 0x42) < 14;
  };
  int count = 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x)
      if (yellow(f.At(x, y)) && !yellow(before.At(x, y))) ++count;
  return count;
}

TEST(LibraryProgram, RandomClicksSpinTheCursorAsThePenaltyPicture) {
  ProgramSandbox sandbox;
  const fs::path assets = fs::path(sandbox.LinkDemoData(MainLoopInto("library"))) / "assets";
  const DemoData demo(assets);
  TiXmlDocument settings;
  ASSERT_TRUE(settings.LoadFile((assets / "scripts" / "maingameres.xml").string().c_str()));
  const TiXmlElement* collector = settings.RootElement()->FirstChildElement("EmptyClickCollector");
  ASSERT_NE(collector, nullptr);
  ASSERT_STREQ(collector->Attribute("imgCursor"), "cursor/penalty");
  int clicks = 0;
  collector->QueryIntAttribute("testClickCount", &clicks);
  ASSERT_GT(clicks, 0);

  // A picture of the last list: while the first list plays, a click on it is a wrong one.
  TiXmlDocument level;
  ASSERT_TRUE(level.LoadFile((assets / "levels" / "library.xml").string().c_str()));
  const TiXmlElement* lastList = level.RootElement()->FirstChildElement("List");
  while (lastList->NextSiblingElement("List")) lastList = lastList->NextSiblingElement("List");
  const std::string wrong = lastList->FirstChildElement("Item")->Attribute("name");
  ScreenPoint click;
  ASSERT_TRUE(ClickPoint(assets / (wrong + ".png"), PicturePlaces(*level.RootElement())[wrong], click));

  // Each wrong click comes on the settled scene; the last one starts the penalty.
  const std::string shot = sandbox.folder().path();
  std::string steps = "window;" + demo.Arrive("library") + "shot " + shot + "/start.ppm;";
  for (int i = 0; i < clicks; ++i) steps += ClickWhenSettled("MainGame", click);
  // The frames are taken once the program punishes the clicks and once it ends that.
  // The circling picture can pass over the scene's own yellow: three frames in a row.
  steps += Logged("wrong clicks: the cursor circles");
  for (int i = 0; i < 3; ++i) steps += "shot " + shot + "/penalty" + std::to_string(i) + ".ppm;";
  steps += Logged("scene: the cursor is free again") + Settled("MainGame") + "shot " + shot + "/after.ppm;quit";
  const ProgramResult result = sandbox.Play(assets.parent_path().string(), steps);
  ASSERT_EQ(result.exitCode, 0) << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  const Frame start = ReadFrame(shot + "/start.ppm"), after = ReadFrame(shot + "/after.ppm");
  for (const Frame* f : {&start, &after}) ASSERT_EQ(f->width, 1024) << result.log;
  // The circle lies around the middle of the scene; the lamp's yellow is outside it.
  const ScreenBox circle{180, 120, 680, 610};
  int shown = 0;
  for (int i = 0; i < 3; ++i) {
    const Frame penalty = ReadFrame(shot + "/penalty" + std::to_string(i) + ".ppm");
    ASSERT_EQ(penalty.width, 1024) << result.log;
    shown = std::max(shown, PenaltyPixels(start, penalty, circle));
  }
  EXPECT_GT(shown, 60) << "no penalty picture";
  EXPECT_LT(PenaltyPixels(start, after, circle), 20) << "the penalty did not end";
}

// The found envelope shows on a card above its caption; a click while the
// card waits sends it on to the list, where the find ends. The card waits
// far longer in the data copy, so the click never races its clock.
TEST(LibraryProgram, TheEnvelopesCardShowsItAndAClickSendsItOn) {
  ProgramSandbox sandbox;
  const fs::path assets = fs::path(sandbox.LinkDemoData(MainLoopInto("library"))) / "assets";
  const DemoData demo(assets);
  std::string main = demo.Read("main.xml");
  const std::string wait = R"(<EffFindCaption drawOverAll="1" time="3.4">
      <move t1="2.6" speed="800"/>
      <size t1="2.6" t2="3.3" kx="0.3" ky="0.3"/>)";
  const size_t at = main.find(wait);
  ASSERT_NE(at, std::string::npos) << "main.xml's card effect changed";
  main.replace(at, wait.size(), R"(<EffFindCaption drawOverAll="1" time="603.4">
      <move t1="602.6" speed="800"/>
      <size t1="602.6" t2="603.3" kx="0.3" ky="0.3"/>)");
  fs::remove(assets / "main.xml");
  std::ofstream(assets / "main.xml", std::ios::binary) << main;

  TiXmlDocument level;
  ASSERT_TRUE(level.LoadFile((assets / "levels" / "library.xml").string().c_str()));
  const TiXmlElement* card = level.RootElement()->FirstChildElement("PictTextEffect");
  ASSERT_NE(card, nullptr);
  ASSERT_STREQ(card->Attribute("ShowInfoName"), "info_envelope");
  ScreenButton shown{0, 0, 0, 0, {std::string(card->Attribute("imgInfo")) + ".png"}};
  card->QueryIntAttribute("xPict", &shown.x);
  card->QueryIntAttribute("yPict", &shown.y);
  TDecodedImage picture;
  {
    std::ifstream in(assets / shown.pictures.front(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TMemoryImageSource source(bytes.data(), bytes.size());
    ASSERT_TRUE(DecodePng(source, picture));
  }
  shown.w = picture.width, shown.h = picture.height;
  int captionTop = 0;
  card->QueryIntAttribute("yText", &captionTop);
  ASSERT_GT(captionTop, 0);

  const LocationPlan library(demo, "library");
  const std::string shot = sandbox.folder().path() + "/card.ppm";
  const std::string steps = "window;" + demo.Arrive("library") + library.ClickOn("items/envelope") +
                            Logged("scene: caption card 'info_envelope' shown") + demo.Shown(shown) + "shot " +
                            shot + ";" + Click(shown.Centre()) + Logged("scene: a click sent the caption card on") +
                            Logged("scene: 'items/envelope' found") + "quit";
  const ProgramResult result = sandbox.Play(assets.parent_path().string(), steps);
  ASSERT_EQ(result.exitCode, 0) << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;

  // Above its caption the card shows the envelope, not bare paper.
  const Frame frame = ReadFrame(shot);
  ASSERT_EQ(frame.width, 1024) << result.log;
  const unsigned char* paper = frame.At(shown.x + 20, shown.y + captionTop / 2);
  int drawn = 0, all = 0;
  for (int y = shown.y + 12; y < shown.y + captionTop - 4; ++y)
    for (int x = shown.x + 12; x < shown.x + shown.w - 12; ++x, ++all) {
      const unsigned char* p = frame.At(x, y);
      if (std::abs(p[0] - paper[0]) + std::abs(p[1] - paper[1]) + std::abs(p[2] - paper[2]) > 90) ++drawn;
    }
  EXPECT_GT(drawn * 40, all) << drawn << " of " << all << " pixels above the caption show more than paper";
  if (const char* keep = std::getenv("QX_KEEP_SHOTS"))
    fs::copy_file(shot, fs::path(keep) / "library-card.ppm", fs::copy_options::overwrite_existing);
}

}  // namespace
