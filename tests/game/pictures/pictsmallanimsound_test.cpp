// The sound of an animated scene picture: looping while it plays, or once at its end.
#include <gtest/gtest.h>

#include <deque>

#include "core/files/packfile.h"
#include "game/pictures/pictsmallanim.h"
#include "tests/game/sound/soundfixture.h"
#include "tests/game/ui/gamewindowtesting.h"

namespace {

// Registers three recording textures under the names f0, f1 and f2 in the fixture's asset store,
// so the frame names in kFrames resolve to real textures.
class AnimSoundTest : public GameSoundFixture {
 protected:
  AnimSoundTest() {
    for (const char* f : {"f0", "f1", "f2"}) {
      auto t = std::make_shared<RecordingTexture>(f, 10, 10, &draws);
      assets.AddAsset(MakeTextureKey(f, false, false, false), t);
      textures.push_back(t);
    }
  }
  std::unique_ptr<PictSmallAnim_t> Make(const std::string& xml) {
    // A deque never moves its existing elements on push_back, so each pointer handed to
    // RegisterMemoryFile stays valid; being static, the texts also outlive the test that made
    // them.
    static std::deque<std::string> texts;  // memory files stay registered
    static int counter = 0;
    texts.push_back(xml);
    // The counter gives every loaded XML its own file name, so no registration collides with an
    // earlier one in any test.
    const std::string file = "anim/sound" + std::to_string(counter++) + ".xml";
    RegisterMemoryFile(file, texts.back().data(), texts.back().size());
    PictSmallDesc_t d;
    d.name = file;
    d.animated = true;
    auto pict = std::make_unique<PictSmallAnim_t>(d, false);
    // A failed load is recorded as a failure, but the picture is still returned to the caller.
    EXPECT_TRUE(pict->Load(file, 0, 0, false));
    return pict;
  }
  // Runs n fixed updates of 0.1 each; every step count in the test is measured in these steps.
  static void Steps(PictSmallAnim_t& pict, int n) {
    for (int i = 0; i < n; ++i) pict.UpdateEffect(0.1f);
  }
  static constexpr const char* kFrames = "<frame name='f0'/><frame name='f1'/><frame name='f2'/>";
  std::vector<PictureDraw> draws;
  std::vector<std::shared_ptr<RecordingTexture>> textures;
};

TEST_F(AnimSoundTest, TheSoundLoopsWhilePlayingOrPlaysOnceAtTheEnd) {
  // Without SoundOnEndAnim the sound starts on the first update and keeps playing while the
  // animation runs.
  auto looping = Make(std::string("<anim delay='100' sound='a.tst'>") + kFrames + "</anim>");
  ASSERT_NE(looping->GetSound(), nullptr);
  Steps(*looping, 1);
  EXPECT_TRUE(IsPlaying(looping->GetInstance()));
  // Clearing visible stops the animation, and the next update drops the sound instance.
  looping->visible = false;
  Steps(*looping, 1);
  EXPECT_EQ(looping->GetInstance(), nullptr);  // stopped with the animation

  // One cycle of three frames with SoundOnEndAnim: nothing is meant to play while the frames run.
  auto atEnd = Make(std::string("<anim delay='100' CyclesCount='1' SoundOnEndAnim='1' sound='b.tst'>") + kFrames +
                    "</anim>");
  Steps(*atEnd, 2);
  EXPECT_EQ(atEnd->GetInstance(), nullptr);
  Steps(*atEnd, 2);  // the run ends, then the stopped state plays the sound once
  // Kept so that later steps can show the same instance is still in use.
  const auto instance = atEnd->GetInstance();
  ASSERT_NE(instance, nullptr);
  // Three more steps in the stopped state start no new instance, and endSoundPlayed records that
  // the end sound has already played.
  Steps(*atEnd, 3);
  EXPECT_EQ(atEnd->GetInstance(), instance);
  EXPECT_TRUE(atEnd->endSoundPlayed);
}

}  // namespace
