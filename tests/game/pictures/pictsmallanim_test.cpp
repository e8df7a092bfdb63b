// Animated scene pictures: cycles, back-and-forth play, blending, frames
// cut from a strip and the end report.
#include <gtest/gtest.h>

#include <deque>

#include "core/files/packfile.h"
#include "game/pictures/pictsmallanim.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

struct Ends : PictAnimationListener_t {
  void OnPictAnimation(PictSmall_t*) override { ++count; }
  int count = 0;
};

class AnimTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    for (const char* f : {"f0", "f1", "f2"}) Add(f, 10, 10);
  }
  // An animated picture reading this file text.
  std::unique_ptr<PictSmallAnim_t> Make(const std::string& xml, bool loads = true) {
    static std::deque<std::string> texts;  // memory files stay registered
    static int counter = 0;
    texts.push_back(xml);
    const std::string file = "anim/test" + std::to_string(counter++) + ".xml";
    RegisterMemoryFile(file, texts.back().data(), texts.back().size());
    PictSmallDesc_t d;
    d.name = file;
    d.animated = true;
    auto pict = std::make_unique<PictSmallAnim_t>(d, false);
    pict->animationListener = &ends;
    EXPECT_EQ(pict->Load(file, 5, 6, false), loads);
    return pict;
  }
  // The frame shown after each of n steps of 0.1 s.
  static std::string Play(PictSmallAnim_t& pict, int n, Ends* ends = nullptr, int* toldAt = nullptr) {
    std::string shown;
    for (int i = 0; i < n; ++i) {
      pict.UpdateEffect(0.1f);
      shown += std::to_string(pict.currentFrame);
      if (ends && toldAt && ends->count == 1 && *toldAt < 0) *toldAt = i;
    }
    return shown;
  }
  static constexpr const char* kFrames = "<frame name='f0'/><frame name='f1'/><frame name='f2'/>";
  Ends ends;
};

TEST_F(AnimTest, CyclesStopAfterTheirCountAndReportOnce) {
  auto pict = Make(std::string("<anim delay='100' CyclesCount='2'>") + kFrames + "</anim>");
  EXPECT_EQ(pict->sceneRect, TPixelRect(5, 6, 15, 16));
  int toldAt = -1;
  // The end of a run holds one step (the cycle pause phase), then starts over.
  EXPECT_EQ(Play(*pict, 9, &ends, &toldAt), "12-1012222");
  EXPECT_EQ(ends.count, 1);
  EXPECT_EQ(toldAt, 5);  // as the last frame of the second run shows
  EXPECT_EQ(pict->cyclesLeft, 0);
}

TEST_F(AnimTest, BackAndForth) {
  auto pict = Make(std::string("<anim delay='100' useInverse='1'>") + kFrames + "</anim>");
  EXPECT_EQ(Play(*pict, 9), "122101221");
  EXPECT_EQ(ends.count, 0);  // plays for ever
}

TEST_F(AnimTest, BlendingNeverLooksPastTheLastFrame) {
  auto pict = Make(std::string("<anim delay='100' BlendFrame='1'>") + kFrames + "</anim>");
  pict->UpdateEffect(0.06f);
  EXPECT_EQ(pict->blendImage, pictures[1]);
  pict->UpdateEffect(0.06f);  // frame 1
  pict->UpdateEffect(0.1f);   // frame 2
  EXPECT_EQ(pict->currentFrame, 2);
  EXPECT_EQ(pict->blendImage, nullptr);
  pict->UpdateEffect(0.06f);
  EXPECT_EQ(pict->blendImage, nullptr);
}

TEST_F(AnimTest, WaitingForAClickAndStopping) {
  auto pict = Make(std::string("<anim delay='100'>") + kFrames + "</anim>");
  pict->needCaptureClick = true;
  EXPECT_EQ(Play(*pict, 3), "000");
  pict->ReleaseClickHold();
  EXPECT_EQ(Play(*pict, 1), "1");
  pict->ShowFrame(true, 0);
  EXPECT_EQ(Play(*pict, 2), "00");
  pict->ShowFrame(true, 7);  // no such frame: no image
  EXPECT_FALSE(pict->image.IsValid());
  pict->FinishAnimation();
  EXPECT_EQ(pict->currentFrame, 2);
  EXPECT_EQ(ends.count, 1);
  auto halted = Make(std::string("<anim delay='100' StopAnimation='1'>") + kFrames + "</anim>");
  EXPECT_EQ(Play(*halted, 2), "00");
}

TEST_F(AnimTest, FramesCutFromAStripSitOnTheBottom) {
  auto strip = Add("strip", 30, 8, [](int x, int) { return uint8_t(10 + x); });
  auto pict = Make("<anim name='strip' pict_h='12'><frame x='10' w='10' h='8'/><frame x='20' w='10'/></anim>");
  ASSERT_EQ(pict->frames.size(), 2u);
  const auto& f = *pict->frames[0];
  EXPECT_EQ(f.width, 10);
  EXPECT_EQ(f.height, 12);
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(f.texture->Lock(pixels, pitch));
  EXPECT_EQ(pixels[3 * pitch + 0] >> 24, 0u);        // above the 8 rows cut
  EXPECT_EQ(pixels[4 * pitch + 0] >> 24, 20u);       // strip column 10
  EXPECT_EQ(pixels[11 * pitch + 9] >> 24, 29u);
  f.texture->Unlock();
  EXPECT_EQ(pict->image.GetWidth(), 10);
  EXPECT_EQ(pict->image.GetHeight(), 12);

  // A lost display: the strip comes back and the frames are cut again.
  ASSERT_TRUE(strip->Lock(pixels, pitch));
  pixels[0 * pitch + 10] = 0x7F000000u;
  strip->Unlock();
  f.texture->Clear();
  pict->RecutFrames();
  ASSERT_TRUE(f.texture->Lock(pixels, pitch));
  EXPECT_EQ(pixels[4 * pitch + 0] >> 24, 0x7Fu);
  EXPECT_EQ(pixels[5 * pitch + 0] >> 24, 20u);
  f.texture->Unlock();
}

TEST_F(AnimTest, FilesWithoutFramesAreRefused) {
  Make("<anim delay='100'/>", false);
  Make("<anim><frame x='0' w='10' h='10'/></anim>", false);  // no picture for the frame
  EXPECT_TRUE(log.Contains("has no frames"));
}

}  // namespace
