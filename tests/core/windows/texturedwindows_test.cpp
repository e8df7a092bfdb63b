// Image windows, sliders and button images over real textures on the
// recording fake device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/graphics/texture.h"
#include "core/windows/button.h"
#include "core/windows/image.h"
#include "core/windows/slider.h"
#include "tests/core/files/filesystem_fixture.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/core/graphics/texturetesting.h"
#include "tests/core/windows/windowtesting.h"

namespace {

using ::testing::ElementsAre;

// SetUp writes eight RGBA PNGs of the listed sizes into the test directory's assets folder, builds
// the file index over them, and then builds a window manager on the fake platform and recording
// renderer with one screen pushed. Every window a test makes hangs under that screen or a modal
// above it.
class TexturedWindowTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    // Each pair is a file stem and a "WxH" spec. ASSERT_TRUE stops SetUp at the first image that
    // cannot be made, so no test runs without its assets.
    for (auto [name, size] : {std::pair{"pic", "300x200"}, {"wide", "800x300"}, {"small", "400x300"},
                              {"thumb", "20x10"}, {"square", "10x10"}, {"thumbroll", "20x10"}, {"cap", "12x5"}, {"mid", "8x4"}}) {
      ASSERT_TRUE(::MakeImage(dir / ("assets/" + std::string(name) + ".png"), std::string(size) + " --kind rgba"));
    }
    // The index is built only after every image has been written.
    BuildFileIndex(Options());
    manager = std::make_unique<TWindowManager>(&platform, &renderer);
    manager->SetWindowScript(&script);
    screen = new TScreen;
    manager->PushScreen(screen);
  }
  // The manager, and with it the windows under it, is destroyed before the base fixture's teardown
  // runs.
  void TearDown() override {
    manager.reset();
    FileSystemTest::TearDown();
  }
  // The image joins the screen before Init, so its style is applied while it already has a parent.
  TImage* MakeImage(const MapStyle& style) {
    auto* image = new TImage(true);
    screen->AddChild(image, true);
    image->Init(style);
    return image;
  }

  LogCapture logFile;
  ScopedAssetManager assets;
  FakeTextureDisplay display;
  FakeTime time{100000};
  FakeWindowPlatform platform;
  RecordingRenderer renderer;
  RecordingScript script;
  std::unique_ptr<TWindowManager> manager;
  TScreen* screen = nullptr;
};

// pic.png is 300 x 200, so scale 0.5 gives 150 x 100; the explicit "w" of 999 is overridden by the
// texture size times scale. A quarter turn swaps the two sides to 100 x 150.
TEST_F(TexturedWindowTest, ImageSizeFollowsScaleAndRotation) {
  TImage* image = MakeImage(MapStyle{{"image", std::string("pic.png")}, {"scale", 0.5}, {"w", 999.0}});
  EXPECT_EQ(image->GetWidth(), 150);
  EXPECT_EQ(image->GetHeight(), 100);
  image->SetRotate(true);
  EXPECT_EQ(image->GetWidth(), 100);
  EXPECT_EQ(image->GetHeight(), 150);
}

// On the 800 x 600 screen, both small (400 x 300) and wide (800 x 300) get 600 / 300 = 2 from the
// height ratio, even though wide is then 1600 wide. Where the style already gives 0.5, the result
// stays 0.5.
TEST_F(TexturedWindowTest, AutoscaleUsesTheHeightRatioWhenItEnlarges) {
  const struct {
    const char* file;
    double scale;
    float expected;
  } cases[] = {{"small.png", 1.0, 2.0f}, {"wide.png", 1.0, 2.0f}, {"small.png", 0.5, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TImage* image = MakeImage(MapStyle{{"image", std::string(c.file)}, {"autoscale", true}, {"scale", c.scale}});
    EXPECT_FLOAT_EQ(image->GetScale(), c.expected);
  }
}

// small.png at scale 2 is 800 x 600, the whole modal, so the opaque image marks its modal
// covering. The same image with "alpha" leaves the second modal uncovered.
TEST_F(TexturedWindowTest, OpaqueImageCoversItsModalUnlessItHasAlpha) {
  auto* modal = new TModalWindow;
  manager->PushModal(modal);  // 800 x 600
  auto* image = new TImage(true);
  modal->AddChild(image, true);
  image->Init(MapStyle{{"image", std::string("small.png")}, {"scale", 2.0}});  // 800 x 600
  EXPECT_TRUE(modal->GetFlags() & kWindowCovering);

  auto* modal2 = new TModalWindow;
  manager->PushModal(modal2);
  auto* seeThrough = new TImage(true);
  modal2->AddChild(seeThrough, true);
  seeThrough->Init(MapStyle{{"image", std::string("small.png")}, {"scale", 2.0}, {"alpha", true}});
  EXPECT_FALSE(modal2->GetFlags() & kWindowCovering);
}

// A flipped, rotated image makes one texture draw whose flags are just mirror-X and use-origin.
// Its origin y is the image height of 200, and transform element (0,1) of 1 shows the rotation.
TEST_F(TexturedWindowTest, ImageDrawsAnchoredWithFlipsAndAQuarterTurn) {
  TImage* image = MakeImage(MapStyle{{"image", std::string("pic.png")}, {"hflip", true}, {"rotate", true}});
  image->Draw();
  ASSERT_EQ(renderer.textureDraws.size(), 1u);
  const TDrawParams& p = renderer.textureDraws[0].second;
  EXPECT_EQ(p.flags, TDrawParams::kMirrorX | TDrawParams::kUseOrigin);
  EXPECT_FLOAT_EQ(p.origin.y, 200.0f);
  EXPECT_NEAR(p.transform.At(0, 1), 1.0f, 1e-6);  // rotated by a quarter turn
  EXPECT_FALSE(renderer.in2d);                   // left the 2-D block it entered
}

// MakeSlider puts each slider inside an 800 x 600 probe parent that takes messages and logs them.
// It sizes the slider before Init, using cap.png (12 x 5) at both rail ends and mid.png (8 x 4)
// between, with a thumb image and the 20 x 10 roll image. The log is cleared after Init, so each
// test sees only its own messages.
class SliderTest : public TexturedWindowTest {
 protected:
  TSlider* MakeSlider(double w, double h, double value = 0, const char* thumb = "thumb.png") {
    auto* parent = new ProbeWindow("parent", &log);
    parent->takeMessages = true;
    screen->AddChild(parent, true);
    parent->SetSize(800, 600);
    auto* slider = new TSlider;
    parent->AddChild(slider, true);
    slider->SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
    slider->Init(MapStyle{{"name", std::string("vol")},
                          {"w", w},
                          {"h", h},
                          {"railtop", std::string("cap.png")},
                          {"railmid", std::string("mid.png")},
                          {"railbot", std::string("cap.png")},
                          {"sliderimage", std::string(thumb)},
                          {"sliderrollimage", std::string("thumbroll.png")},
                          {"value", value}});
    log.clear();
    return slider;
  }
  std::vector<std::string> log;
};

// Values are clamped into 0..1: -0.5 becomes 0 with no message, and 2.0 becomes 1 and sends one
// message to the parent, logged under the slider's name "vol".
TEST_F(SliderTest, ValueIsClampedAndSilentChangesSendNothing) {
  TSlider* slider = MakeSlider(200, 20);
  slider->SetValue(-0.5f, false);
  EXPECT_EQ(slider->GetValue(), 0.0f);
  slider->SetValue(2.0f, true);
  EXPECT_EQ(slider->GetValue(), 1.0f);
  EXPECT_THAT(log, ElementsAre("parent:msg:9:vol"));
}

TEST_F(SliderTest, DirectionComesFromTheShape) {
  // The longer side sets the direction: 200 x 20 is horizontal, 20 x 200 is not.
  EXPECT_TRUE(MakeSlider(200, 20)->IsHorizontal());
  EXPECT_FALSE(MakeSlider(20, 200)->IsHorizontal());
}

TEST_F(SliderTest, DraggingMapsThePointerWithoutThumbCorrection) {
  // The pointer's x maps straight to x / 200 with no half-thumb offset, so 190 gives 0.95 and 200
  // gives 1. At 1 the thumb's left is 200 - 20 = 180. A release outside the slider still ends the
  // drag, and the last message goes to the parent.
  TSlider* slider = MakeSlider(200, 20);
  ASSERT_EQ(slider->GetThumb()->GetWidth(), 20);
  EXPECT_TRUE(slider->OnMouseDown({5, 5}));  // on the thumb at 0
  EXPECT_TRUE(slider->IsDragging());
  slider->OnMouseMove({190, 5});
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.95f);
  slider->OnMouseMove({200, 5});
  EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
  EXPECT_EQ(slider->GetThumb()->GetRect().left, 180);  // the thumb stops at width - thumb width
  slider->OnMouseUp({500, 5});                          // released outside
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_EQ(log.back(), "parent:msg:10:vol");
}

TEST_F(SliderTest, RailClicksPageWithoutChangingTheValue) {
  // At 0.5 the thumb sits mid-rail, so x 10 lies on the rail before it and x 195 on the rail after
  // it. Each click sends its own message and leaves the value alone.
  TSlider* slider = MakeSlider(200, 20, 0.5);
  slider->OnMouseDown({10, 5});
  slider->OnMouseDown({195, 5});
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
  EXPECT_THAT(log, ElementsAre("parent:msg:11:vol", "parent:msg:12:vol"));
}

TEST_F(SliderTest, ZeroLengthSliderKeepsItsValueWhileDragged) {
  // With zero length there is no span to map the pointer onto, so the drag keeps 0.25.
  TSlider* slider = MakeSlider(200, 20, 0.25);
  slider->SetSize(0, 20);
  slider->OnMouseDown({0, 5});
  slider->OnMouseMove({3, 5});
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
}

TEST_F(SliderTest, RailIsTheTransposeOfTheVerticalRail) {
  // A square thumb gives both the same thickness.
  TSlider* horizontal = MakeSlider(200, 20, 0, "square.png");
  // Each slider draws 18 vertices, six for each of the three rail pieces. The vertical list must
  // be the horizontal one with x and y swapped, with the same u and fixed z and rhw.
  horizontal->Draw();
  std::vector<TTLVertex> h = renderer.vertices;
  renderer.vertices.clear();
  TSlider* vertical = MakeSlider(20, 200, 0, "square.png");
  vertical->Draw();
  std::vector<TTLVertex> v = renderer.vertices;
  ASSERT_EQ(h.size(), 18u);
  ASSERT_EQ(v.size(), 18u);
  for (size_t i = 0; i < 18; ++i) {
    EXPECT_FLOAT_EQ(h[i].x, v[i].y) << i;
    EXPECT_FLOAT_EQ(h[i].y, v[i].x) << i;
    EXPECT_FLOAT_EQ(h[i].u, v[i].u) << i;
    EXPECT_LE(h[i].u, 1.0f);
    EXPECT_FLOAT_EQ(h[i].z, 0.1f);
    EXPECT_FLOAT_EQ(h[i].rhw, 0.5f);
  }
  // The middle piece stretches between the caps: 200 - 5 - 5.
  EXPECT_FLOAT_EQ(v[6 + 4].y - v[6].y, 190.0f);
}

TEST_F(TexturedWindowTest, ButtonBuildsOneImagePerStateAndFitsTheLargest) {
  // The button is fitted to pic.png's 300 x 200, the larger of its two images. One child image is
  // made for each named file, and none for the empty entry. GetCurrentLayer is -1 right after
  // Init.
  auto* b = new TButton;
  screen->AddChild(b, true);
  b->Init(MapStyle{{"name", std::string("b")},
                   {"graphics", std::vector<std::string>{"thumb.png", "pic.png", ""}}});
  EXPECT_EQ(b->GetWidth(), 300);
  EXPECT_EQ(b->GetHeight(), 200);
  ASSERT_NE(b->FindChild("image0", 1), nullptr);
  ASSERT_NE(b->FindChild("image1", 1), nullptr);
  EXPECT_EQ(b->FindChild("image2", 1), nullptr);
  // The empty third entry shows the previous state's image.
  EXPECT_EQ(b->GetLayer(2).size(), 1u);
  EXPECT_EQ(b->GetLayer(2)[0], b->FindChild("image1", 1));
  EXPECT_EQ(b->GetCurrentLayer(), -1);
}

}  // namespace
