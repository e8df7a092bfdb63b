/*
 * Tests the cut-scene model in two parts: loading XML text into pictures, frame sets, captions,
 * shadow cues and skip points, and refusing damaged input; then playing it through repeated Update
 * calls of a fixed step. Each test builds a CutScene_t on the fixture's 800 x 600 owner window and
 * loads text with LoadFromText or a path with Load. Every playing test calls Start before Update
 * or SkipToNextPoint. The fixture's picture shelf supplies texture sizes, its string table turns
 * labels into "T:" text, and its log capture holds the refusal lines checked afterwards.
 */
#include "game/story/cutscene.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "core/graphics/texture.h"
#include "tests/core/files/tempfolder.h"
#include "tests/game/story/cutscenetesting.h"

namespace {

// Replaces only the first occurrence of from. A pattern missing from the text is reported as a
// failure and the text comes back unchanged, so a damaged case cannot quietly equal the good
// fixture.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(CutSceneTest, TheFixtureReadsIntoItsModel) {
  CutScene_t scene(&owner);
  ASSERT_TRUE(scene.LoadFromText(Fixture(), "cutscene.xml"));
  EXPECT_EQ(scene.GetRect(), TPixelRect(0, 0, 800, 600));
  EXPECT_FALSE(scene.FillsBackground());
  EXPECT_FALSE(scene.BlocksSkip());
  EXPECT_FALSE(scene.NeedsBackShadow());
  EXPECT_FALSE(scene.HasProgressBar());
  // An Item without a name is skipped.
  ASSERT_EQ(scene.GetPictureNames().size(), 2u);
  const CutScenePicture_t* wide = scene.FindPicture("wide");
  ASSERT_NE(wide, nullptr);
  // Without a loading bar every texture loads at once; two tiles side by side.
  ASSERT_EQ(wide->textures.size(), 2u);
  EXPECT_EQ(wide->tileWidth, 1024);
  EXPECT_EQ(wide->tileHeight, 768);
  // The label is kept as its raw key, not as the "T:" text the string table would give.
  EXPECT_STREQ(wide->labelText.CStr(), "cs_label");
  EXPECT_FLOAT_EQ(wide->coefMoveSpeedX, 0.5f);
  EXPECT_FLOAT_EQ(wide->coefMoveSpeedY, 1.0f);
  // A single texture gives the picture its size.
  const CutScenePicture_t* close = scene.FindPicture("close");
  // The fixture shelves cs/c at 300 x 200, unlike the 1024 x 768 of the other cs/ textures.
  EXPECT_EQ(close->width, 300);
  EXPECT_EQ(close->tileHeight, 200);

  const auto& sets = scene.GetFrameSets();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_TRUE(sets[0]->hasText);
  ASSERT_EQ(sets[0]->items.size(), 1u);  // an item naming no picture is skipped
  EXPECT_TRUE(sets[0]->items[0].moving);
  EXPECT_FLOAT_EQ(sets[0]->items[0].xSpeed, -512.0f);
  EXPECT_FLOAT_EQ(sets[0]->alphaSpeed, 0.5f);
  // Only xStart given: it stands still there.
  const CutSceneFrameItem_t& still = sets[1]->items[0];
  EXPECT_FALSE(still.moving);
  EXPECT_FLOAT_EQ(still.x, 100.0f);
  EXPECT_FLOAT_EQ(still.y, 0.0f);
  EXPECT_TRUE(still.scaling);

  ASSERT_EQ(scene.GetTexts().size(), 2u);
  // Caption text, unlike a picture label, is already looked up in the string table.
  EXPECT_STREQ(scene.GetTexts()[1].text.CStr(), "T:cap2");
  EXPECT_FLOAT_EQ(scene.GetTexts()[1].timeStart, 4.0f);
  // Cues and skip points without their time are skipped.
  ASSERT_EQ(scene.GetShadowCues().size(), 2u);
  EXPECT_FLOAT_EQ(scene.GetShadowCues()[1].timeStartHide, 2.5f);
  EXPECT_FLOAT_EQ(scene.GetShadowDelay(), 0.3f);
  // Only the two timed skip points remain, in the order they appear.
  EXPECT_EQ(scene.GetSkipTimes(), (std::vector<float>{1.5f, 4.0f}));
  // Before Start no frame set is current and no entry time is set; both read -1.
  EXPECT_EQ(scene.GetSetIndex(), -1);
  EXPECT_FLOAT_EQ(scene.GetCurrentEntryTime(), -1.0f);
}

TEST_F(CutSceneTest, ABareRootTakesTheDefaults) {
  CutScene_t scene(&owner);
  // Pict, Text and Shadows are given even though empty, because the damaged-file test shows that a
  // file lacking Pict or Shadows is refused.
  ASSERT_TRUE(scene.LoadFromText("<c><Pict/><Text/><Shadows/></c>", "bare"));
  EXPECT_EQ(scene.GetRect(), TPixelRect(0, 0, 800, 600));
  EXPECT_TRUE(scene.FillsBackground());
  EXPECT_FLOAT_EQ(scene.GetShadowDelay(), 0.3f);
  // Nothing to play.
  EXPECT_FALSE(scene.Start());
  CutScene_t clipped(&owner);
  // x1 moves the left edge to 10 and y2 the bottom edge to 300, while unset edges keep the owner's
  // 0, 800 and 0; FillBackGround 2 also reads as true.
  ASSERT_TRUE(clipped.LoadFromText("<c x1='10' y2='300' FillBackGround='2' BlockSkip='1' NeedBackShadow='1'>"
                                   "<Pict/><Text/><Shadows/></c>",
                                   "flags"));
  EXPECT_EQ(clipped.GetRect(), TPixelRect(10, 0, 800, 300));
  EXPECT_TRUE(clipped.FillsBackground());
  EXPECT_TRUE(clipped.BlocksSkip());
  EXPECT_TRUE(clipped.NeedsBackShadow());
}

TEST_F(CutSceneTest, DamagedFilesAreRefusedWithALogLine) {
  const std::string good = Fixture();
  const struct {
    const char* what;
    std::string xml;
  } cases[] = {
      {"no Pict", Replace(Replace(good, "<Pict>", "<Pictures>"), "</Pict>", "</Pictures>")},
      {"no Shadows", Replace(Replace(good, "<Shadows ", "<Shade "), "</Shadows>", "</Shade>")},
      {"no columns", Replace(good, "cols=\"2\"", "cols=\"0\"")},
      {"a huge grid", Replace(good, "rows=\"1\"", "rows=\"100000\"")},
      {"a name twice", Replace(good, "name=\"close\"", "name=\"wide\"")},
      {"more textures than tiles", Replace(good, "cols=\"2\"", "cols=\"1\"")},
      {"an inverted clip", Replace(good, "FillBackGround=\"0\"", "x1=\"500\" x2=\"100\"")},
      {"a negative length", Replace(good, "lengthTime=\"3\"", "lengthTime=\"-3\"")},
      {"a broken overlay", Replace(good, "cs/shadow;0,0,800,600;0.5;1.0", "cs/shadow")},
      {"not XML", "\x01\x02garbage"},
      {"empty", ""},
  };
  // Each case gets a fresh scene, so a refusal must leave it with no pictures and unable to start;
  // nothing from a partial read may stay.
  for (const auto& c : cases) {
    CutScene_t scene(&owner);
    EXPECT_FALSE(scene.LoadFromText(c.xml, "damaged.xml")) << c.what;
    EXPECT_TRUE(scene.GetPictureNames().empty()) << c.what;
    EXPECT_FALSE(scene.Start()) << c.what;
  }
  // A refusal is logged as an ERROR naming the file and the reason.
  EXPECT_TRUE((log.Text().find("ERROR: cut-scene damaged.xml refused: picture wide is named twice") != std::string::npos)) << log.Text();
  EXPECT_TRUE((log.Text().find("refused: its clip rectangle is inverted") != std::string::npos));
  // Every truncation of a good file is refused, none is read in part.
  const size_t end = good.rfind("</CutScene>");
  int refused = 0;
  // Lengths run from 0 up to just before the closing root tag begins, so no cut holds a whole
  // document, and each one must fail.
  for (size_t length = 0; length < end; ++length) {
    CutScene_t scene(&owner);
    if (!scene.LoadFromText(good.substr(0, length), "cut.xml")) {
      ++refused;
    } else {
      ADD_FAILURE() << "a truncation to " << length << " bytes was read";
    }
  }
  // The count equals end only if every one of the end lengths from 0 to end - 1 was refused.
  EXPECT_EQ(refused, int(end));
  CutScene_t missing(&owner);
  // A path with no file behind it is logged as "cannot be read".
  EXPECT_FALSE(missing.Load("splash/none.xml"));
  EXPECT_TRUE((log.Text().find("ERROR: cut-scene splash/none.xml cannot be read") != std::string::npos));
}

// A cut-scene the data names may be a named pipe on disk: opening it for
// reading would wait for a writer for ever, so it is refused with a line.
TEST_F(CutSceneTest, ANamedPipeIsRefusedNotWaitedFor) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "assets/splash");
  std::filesystem::create_directories(dir / "user");
  // mkfifo makes a named pipe readable by its owner only; the test fails at once if it cannot be
  // made.
  ASSERT_EQ(mkfifo((dir / "assets/splash/pipe.xml").c_str(), 0600), 0);
  // The file system is reset before new roots are set, so the index holds only this temporary
  // folder.
  ResetFileSystemForTests();
  SetFileRoots(dir / "user", dir / "common", dir / "desktop");
  TFileIndexOptions options;
  options.assetsFolder = dir / "assets";
  // The index is built over the assets folder so that Load can resolve splash/pipe.xml to the
  // pipe.
  BuildFileIndex(options);
  CutScene_t scene(&owner);
  EXPECT_FALSE(scene.Load("splash/pipe.xml"));
  EXPECT_FALSE(scene.Start());
  // A second reset keeps the temporary folder, removed when dir goes out of scope, out of later
  // tests.
  ResetFileSystemForTests();
  EXPECT_NE(log.Text().find("ERROR: cut-scene splash/pipe.xml cannot be read"), std::string::npos) << log.Text();
}

TEST_F(CutSceneTest, FrameSetsCaptionsAndCuesFollowTheClock) {
  CutScene_t scene(&owner);
  ASSERT_TRUE(scene.LoadFromText(Fixture(), "cutscene.xml"));
  ASSERT_TRUE(scene.Start());
  // The entry time of 2.0 is where the first set hands over to the second, as traced below.
  EXPECT_FLOAT_EQ(scene.GetCurrentEntryTime(), 2.0f);
  struct Seen {
    float time;
    int32_t set;
    std::string caption;
    int32_t cue;
    float overlay;
  };
  std::vector<Seen> seen;
  // At most 40 steps of 0.25 s, a 10 s cap. The loop ends earlier once the scene stops, which
  // happens at 5.5 s after 22 steps.
  for (int step = 0; step < 40 && scene.IsPlaying(); ++step) {
    scene.Update(0.25f);
    seen.push_back({scene.GetTime(), scene.GetSetIndex(), scene.GetShownCaption().CStr(), scene.GetShadowIndex(),
                    scene.GetOverlay().GetAlpha()});
  }
  // Times are matched with ==, which holds because quarter-second sums are exact in float.
  auto at = [&](float time) -> const Seen& {
    for (const Seen& s : seen)
      if (s.time == time) return s;
    ADD_FAILURE() << "no update at " << time;
    return seen.front();
  };
  // The first set passes 2 s in the update to 2.25 and the second starts
  // from 0 there (the time beyond 2 is not carried over); it passes 3 s at
  // 5.5, where the scene stops.
  EXPECT_EQ(at(2.0f).set, 0);
  EXPECT_EQ(at(2.25f).set, 1);
  // The second set started from 0 at 2.25 and played until 5.5, which gives 5.5 - 2.25 = 3.25 s
  // elapsed.
  EXPECT_FLOAT_EQ(scene.GetFrameSets()[1]->elapsed, 3.25f);
  EXPECT_EQ(seen.back().time, 5.5f);
  EXPECT_EQ(scene.GetState(), CutScene_t::kStopped);
  EXPECT_EQ(scene.GetSetIndex(), 1);
  // Captions: the first after 1 s until 3, none between 3 and 4, the second from 4.
  const struct {
    float time;
    const char* caption;
  } captions[] = {{1.0f, ""}, {1.25f, "T:cap1"}, {3.0f, "T:cap1"}, {3.25f, ""}, {4.0f, ""}, {4.25f, "T:cap2"}};
  for (const auto& c : captions) EXPECT_EQ(at(c.time).caption, c.caption) << c.time;
  // The first cue darkens from 2.25 for 0.5 s, stays dark until 0.3 s have
  // been counted (0.25 + 0.25, from the update that completes the fade),
  // then brightens; the second cue (2.5) waits until the first is over.
  const struct {
    float time;
    int32_t cue;
    float overlay;
  } cues[] = {{2.0f, -1, 0.0f}, {2.25f, 0, 0.0f}, {2.5f, 0, 0.5f}, {2.75f, 0, 1.0f}, {3.0f, 0, 1.0f},
              {3.25f, 0, 0.5f}, {3.5f, -1, 0.0f}, {3.75f, 1, 0.0f}, {4.25f, 1, 1.0f}};
  for (const auto& c : cues) {
    EXPECT_EQ(at(c.time).cue, c.cue) << c.time;
    EXPECT_FLOAT_EQ(at(c.time).overlay, c.overlay) << c.time;
  }
}

TEST_F(CutSceneTest, ItemScaleSpreadsOverItsSetAndStopsAtItsEnd) {
  CutScene_t scene(&owner);
  ASSERT_TRUE(scene.LoadFromText(Fixture(), "cutscene.xml"));
  ASSERT_TRUE(scene.Start());
  // Nine quarter steps; the ninth enters the second set with 0 elapsed, so the scale is still at
  // its start.
  Run(scene, 2.25f);  // into the second set (3 s, scale 1 -> 2)
  const CutSceneFrameItem_t& item = scene.GetFrameSets()[1]->items[0];
  EXPECT_FLOAT_EQ(item.scale, 1.0f);
  Run(scene, 1.5f);
  // 1.5 s is half of the 3 s set, so the scale is halfway from 1 to 2.
  EXPECT_FLOAT_EQ(item.scale, 1.5f);
  Run(scene, 1.5f);
  // A total of 5.25 s leaves the second set 3 s in, its full length, and the scale ends at 2.
  EXPECT_FLOAT_EQ(item.scale, 2.0f);
}

TEST_F(CutSceneTest, SkippingJumpsToTheNextPointInsideItsSet) {
  CutScene_t scene(&owner);
  ASSERT_TRUE(scene.LoadFromText(Fixture(), "cutscene.xml"));
  ASSERT_TRUE(scene.Start());
  // Skipping from 0.5 s lands on the first skip point at 1.5 s.
  Run(scene, 0.5f);
  EXPECT_TRUE(scene.SkipToNextPoint());
  EXPECT_FLOAT_EQ(scene.GetTime(), 1.5f);
  EXPECT_EQ(scene.GetSetIndex(), 0);
  EXPECT_FLOAT_EQ(scene.GetFrameSets()[0]->elapsed, 1.5f);  // not 0.5 + 1.5
  // At the xSpeed of -512 checked in the first test, 1.5 s of elapsed time moves the item 768 to
  // the left of a start at 0.
  EXPECT_FLOAT_EQ(scene.GetFrameSets()[0]->items[0].x, -768.0f);
  EXPECT_TRUE(scene.SkipToNextPoint());
  EXPECT_FLOAT_EQ(scene.GetTime(), 4.0f);
  EXPECT_EQ(scene.GetSetIndex(), 1);
  // The 4.0 s point lies 2 s past the first set's 2 s length, so the second set has 2 s elapsed.
  EXPECT_FLOAT_EQ(scene.GetFrameSets()[1]->elapsed, 2.0f);
  // Cues passed by the jump never start.
  for (const CutSceneShadowCue_t& cue : scene.GetShadowCues()) EXPECT_TRUE(cue.done);
  // With no skip point after 4.0 the call fails, but playing goes on.
  EXPECT_FALSE(scene.SkipToNextPoint());
  EXPECT_TRUE(scene.IsPlaying());

  CutScene_t blocked(&owner);
  // BlockSkip takes the place of the FillBackGround attribute in the same tag.
  ASSERT_TRUE(blocked.LoadFromText(Replace(Fixture(), "FillBackGround=\"0\"", "BlockSkip=\"1\""), "blocked"));
  ASSERT_TRUE(blocked.Start());
  // With skipping blocked each call still returns true, yet the clock stays at 0.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(blocked.SkipToNextPoint());
  EXPECT_FLOAT_EQ(blocked.GetTime(), 0.0f);
}

TEST_F(CutSceneTest, ALoadingBarLoadsOneTexturePerFrameBeforePlaying) {
  // The bar's maxValue of 10 matches the ten pictures added below, one texture each.
  std::string xml = "<c><LoadingProgressBar barX='10' barY='20' maxValue='10'/><Pict>";
  for (int i = 0; i < 10; ++i) {
    const std::string name = "bar/p" + std::to_string(i);
    shelf.Add(name, 64, 32);
    xml += "<Item name='p" + std::to_string(i) + "'><texture name='" + name + "'/></Item>";
  }
  xml += "</Pict><FramesSet lengthTime='1'><Item name='p0'/></FramesSet><Text/><Shadows/></c>";
  CutScene_t scene(&owner);
  ASSERT_TRUE(scene.LoadFromText(xml, "bar"));
  ASSERT_TRUE(scene.Start());
  ASSERT_TRUE(scene.HasProgressBar());
  // Right after Start the bar shows nothing loaded.
  EXPECT_FLOAT_EQ(scene.GetProgressBar()->GetRatio(), 0.0f);
  for (int frame = 1; frame <= 9; ++frame) {
    scene.Update(0.25f);
    ASSERT_TRUE(scene.HasProgressBar()) << frame;
    // After update f the bar reads (1 + f) / 10: 0.2 after the first and 1.0 after the ninth.
    EXPECT_FLOAT_EQ(scene.GetProgressBar()->GetRatio(), (1.0f + frame) / 10.0f) << frame;
    EXPECT_FLOAT_EQ(scene.GetTime(), 0.0f);  // no playing while loading
  }
  scene.Update(0.25f);  // the tenth texture: the bar stays full for this frame
  ASSERT_TRUE(scene.HasProgressBar());
  scene.Update(0.25f);
  EXPECT_FALSE(scene.HasProgressBar());
  // Play begins on the update after the bar goes, so one 0.25 s step has been counted.
  EXPECT_FLOAT_EQ(scene.GetTime(), 0.25f);
  // p9's width comes from its 64 x 32 texture, loaded last through the bar.
  EXPECT_EQ(scene.FindPicture("p9")->width, 64);
}

// The demo's comics and cut-scenes: a caption speaks of its picture, so
// while one shows, the frame set's pictures are drawn whole (not fading in
// or out) and no shadow darkens them.
TEST_F(CutSceneTest, TheDemosCaptionsShowOnlyOverWholePictures) {
  const std::filesystem::path folder = std::filesystem::path(QX_SOURCE_DIR) / "data" / "splash";
  const std::regex texture("<texture name=\"([^\"]+)\""), label("str=\"([^\"]+)\"");
  // Any scene may use the backgrounds/sh1 picture, so it is shelved before the loop.
  shelf.Add("backgrounds/sh1", 1024, 768);
  int scenes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    // Every texture the file names is shelved at 1024 x 768 so that loading finds it.
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), texture); it != std::sregex_iterator(); ++it)
      shelf.Add((*it)[1].str(), 1024, 768);
    // Every label maps to itself, so each caption shows non-empty text.
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), label); it != std::sregex_iterator(); ++it)
      strings.Set((*it)[1].str().c_str(), (*it)[1].str().c_str());
    CutScene_t scene(&owner);
    ASSERT_TRUE(scene.LoadFromText(xml, entry.path().filename().string().c_str())) << log.Text();
    ASSERT_TRUE(scene.Start());
    ++scenes;
    std::set<int32_t> shown, faulty;
    // 4000 steps of 0.05 s cap each scene at 200 s.
    for (int step = 0; step < 4000 && scene.IsPlaying(); ++step) {
      scene.Update(0.05f);
      // Steps with no caption, or with no set chosen yet, are not checked.
      if (scene.GetShownCaption().IsEmpty() || scene.GetSetIndex() < 0) continue;
      const int32_t caption = scene.GetTextIndex();
      shown.insert(caption);
      const CutSceneFrameSet_t& set = *scene.GetFrameSets()[size_t(scene.GetSetIndex())];
      // A set with no alpha speed stays at alphaStart; otherwise its alpha grows linearly with
      // elapsed time, e.g. start 0 and speed 0.5 give 0.5 after 1 s.
      const float setAlpha = set.alphaSpeed == 0 ? set.alphaStart : set.alphaStart + set.alphaSpeed * set.elapsed;
      float faintest = 1;
      for (const CutSceneFrameItem_t& item : set.items)
        faintest = std::min(faintest, (item.alphaStart + item.alphaSpeed * set.elapsed) * setAlpha);
      const float shadow = scene.GetOverlay().GetAlpha();
      // insert(...).second is true only the first time, so each caption fails at most once.
      if ((faintest < 0.99f || shadow > 0.01f) && faulty.insert(caption).second)
        ADD_FAILURE() << "caption " << caption + 1 << " shows at " << scene.GetTime() << " s over pictures drawn at "
                      << faintest << " under a shadow of " << shadow;
    }
    EXPECT_FALSE(scene.IsPlaying());
    // Every caption of the scene must have shown at least once before it stopped.
    EXPECT_EQ(shown.size(), scene.GetTexts().size());
  }
  // At least two scene files must have been found and played.
  EXPECT_GE(scenes, 2);
}

}  // namespace
