// The game's particle systems over the real particle library, drawn through
// the renderer on the recording fake device.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "backend/posix/process.h"
#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "core/graphics/texture.h"
#include "game/particles/emittermanager.h"
#include "game/particles/fernworkbuffer.h"
#include "game/particles/movingemitter.h"
#include "game/particles/mpatlas.h"
#include "game/particles/mpemitter.h"
#include "game/particles/mpframe.h"
#include "game/particles/mpmanager.h"
#include "game/particles/particlessystem.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/core/graphics/imagefixtures.h"

namespace {

// Effect file: glow has two layers and three particle types, the first intensive and with its own
// frame file; the other three emitters each have one plain type.
const char* kEffects = R"(<effects>
  <emitter name="glow" x="100" y="120" duration="1" loop="1">
    <layer>
      <particles texture="a.png" framewidth="4" frameheight="4" intensive="1" rate="20">
        <frame file="a.png"/>
      </particles>
      <particles texture="b.png" framewidth="8" frameheight="8" rate="20"/>
    </layer>
    <layer><particles texture="b.png" framewidth="4" frameheight="4" rate="20"/></layer>
  </emitter>
  <emitter name="exit" x="0" y="0"><particles texture="b.png" framewidth="4" frameheight="4"/></emitter>
  <emitter name="command" x="0" y="0"><particles texture="b.png" framewidth="4" frameheight="4"/></emitter>
  <emitter name="trail" x="0" y="0"><particles texture="b.png" framewidth="4" frameheight="4"/></emitter>
</effects>)";

// Screen file: the particle system loads effects.xml, and four descriptions follow: glow placed at
// load, exit tied to closing a window for 2 s, command started by name, and one with no name.
const char* kScreen = R"(<Screen>
  <ParticlesSystem textures="particles/textures/">
    <Emitter file="particles/effects.xml" loop="MAGIC_LOOP"/>
    <Emitter loop="MAGIC_LOOP"/>
  </ParticlesSystem>
  <emitter name="glow" xPos="10" yPos="20"/>
  <emitter name="exit" EmitterInfoDesc="EXIT_FROM_WIN" durationTime="2"/>
  <emitter name="command" EmitterInfoDesc="BY_COMMAND"/>
  <emitter EmitterInfoDesc="BY_COMMAND"/>
</Screen>)";

class ParticlesTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The starting folder is saved so TearDown can go back to it.
    startFolder_ = posixprocess::CurrentFolder();
    const std::string assets = dir / "assets";
    std::filesystem::create_directories(assets + "/particles/textures");
    std::ofstream(assets + "/particles/effects.xml") << kEffects;
    ASSERT_TRUE(MakeImage(assets + "/particles/textures/a.png", "2x2 --kind rgba --pattern gradient"));
    ASSERT_TRUE(MakeImage(assets + "/particles/textures/b.png", "8x8 --kind rgba --pattern solid:FF0000FF"));
    // Relative paths in the screen file resolve against the temporary folder from here on.
    posixprocess::SetCurrentFolder(dir.path());
    RegisterFolderFiles(assets, std::string());
    screen.Parse(kScreen);
    ASSERT_FALSE(screen.Error()) << screen.ErrorDesc();
  }
  void TearDown() override {
    // The folder is restored and the file system reset before the display is torn down.
    posixprocess::SetCurrentFolder(startFolder_);
    ResetFileSystemForTests();
    DisplayTest::TearDown();
  }
  const TiXmlElement& Screen() { return *screen.RootElement(); }

  TempFolder dir;
  ScopedAssetManager assets;
  TiXmlDocument screen;
  std::string startFolder_;
};

TEST_F(ParticlesTest, OneDrawPerParticleTypeWithAdditiveBlendForIntensiveTypes) {
  ParticlesSystem_t system;
  system.Load(Screen(), true);
  // glow is started and updated for 0.5 s so its particle types have live particles to draw.
  system.StartAt("glow", 200, 200, 1, 1);
  for (int i = 0; i < 10; ++i) system.Update(0.05f);
  device()->draws.clear();
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  // Nothing is drawn for layer 0 here.
  system.Draw(0, 0);  // another layer: nothing
  EXPECT_TRUE(device()->draws.empty());
  system.Draw(1, 0);
  renderer->End2d();
  renderer->EndDraw(false);
  // One draw per particle type of glow: three in all.
  ASSERT_EQ(device()->draws.size(), 3u);
  int additive = 0;
  for (const auto& draw : device()->draws) {
    EXPECT_EQ(draw.type, 4);  // triangle list
    EXPECT_EQ(draw.indices.size() % 6, 0u);
    // Each quad takes 6 indices and 4 vertices of 32 bytes, so the byte count over 32 must equal
    // the quad count times 4.
    EXPECT_EQ(draw.vertices.size() / 32, draw.indices.size() / 6 * 4);
    EXPECT_GT(draw.indices.size(), 0u);
    // Counts the draws that blend additively (destination factor One).
    additive += draw.destBlend == GfxBlend::One;
  }
  // Types are drawn last to first: the intensive one comes last in layer 0.
  EXPECT_EQ(additive, 1);
  EXPECT_EQ(device()->draws[2].destBlend, GfxBlend::One);
}

TEST_F(ParticlesTest, AtlasPicturesAreScaledNearestNeighbour) {
  ParticlesSystem_t system;
  system.Load(Screen(), true);
  MP_Manager& manager = *system.GetManager();
  MP_FrameList* list = nullptr;
  for (int32_t i = 0; i < manager.GetFrameListCount() && !list; ++i)
    if (manager.GetFrameList(i)->GetFrameCount() == 2) list = manager.GetFrameList(i);
  ASSERT_NE(list, nullptr);
  auto* atlas = dynamic_cast<MP_Atlas_WRAP*>(manager.GetAtlas(list->atlasIndex));
  ASSERT_NE(atlas, nullptr);
  auto image = TTexture::GetSimple("particles/textures/a.png?alpha,slow");
  ASSERT_NE(image, nullptr);
  uint32_t *src = nullptr, *dst = nullptr;
  int32_t srcPitch = 0, dstPitch = 0;
  ASSERT_TRUE(image->Lock(src, srcPitch));
  // Two rows of the 2 by 2 source are copied before the texture is unlocked.
  std::vector<uint32_t> source(src, src + srcPitch * 2);
  image->Unlock();
  ASSERT_TRUE(atlas->GetTexture()->Lock(dst, dstPitch));
  const MAGIC_TEXTURE* record = list->GetFrame(0)->GetRecord();
  // The frame record gives its place as fractions of the atlas size; multiplying by width and
  // height gives the pixel offset.
  const int x0 = static_cast<int>(record->left * static_cast<float>(atlas->GetWidth()));
  const int y0 = static_cast<int>(record->top * static_cast<float>(atlas->GetHeight()));
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(dst[(y0 + j) * dstPitch + x0 + i], source[(j / 2) * srcPitch + i / 2]) << i << "," << j;
  atlas->GetTexture()->Unlock();
}

TEST_F(ParticlesTest, StartingCopyingAndStopping) {
  ParticlesSystem_t system;
  system.Load(Screen(), false);
  MP_Manager& manager = *system.GetManager();
  // Far-negative coordinates keep the position from the effect file.
  MP_Emitter* glow = system.Start("glow", -150, -200);
  ASSERT_NE(glow, nullptr);
  EXPECT_FLOAT_EQ(glow->GetPosition().x, 100);
  EXPECT_FLOAT_EQ(glow->GetPosition().y, 120);
  EXPECT_EQ(system.Start("none", 0, 0), nullptr);
  EXPECT_FALSE(system.SetEmitterState("none", 1, 0, 0));

  // A stopped emitter starts itself; a playing one gets a copy.
  MP_Emitter* trail = system.StartCopy("trail", 1, 1);
  // The first start finds trail stopped and starts that emitter itself.
  EXPECT_EQ(trail, manager.FindEmitter("trail"));
  MP_Emitter* copy = system.StartCopy("trail", 5, 5);
  ASSERT_NE(copy, trail);
  EXPECT_TRUE(manager.HasSecondEmitter("trail"));
  EXPECT_FLOAT_EQ(copy->GetPosition().x, 5);
  // Stopping the first of two deletes it and keeps the other.
  system.StopEmitter("trail", false);
  EXPECT_EQ(manager.FindEmitter("trail"), copy);
  EXPECT_FALSE(manager.HasSecondEmitter("trail"));
  // Stopping the remaining trail emitter leaves it in place in kStopped.
  system.StopEmitter("trail", true);
  EXPECT_EQ(manager.FindEmitter("trail"), copy);
  EXPECT_EQ(copy->GetState(), MP_Emitter::kStopped);
}

// The copy's frames were read from the original's particle types; deleting
// the original frees those in the library while the copy keeps drawing.
TEST_F(ParticlesTest, ACopyDrawsAfterItsOriginalIsDeleted) {
  ParticlesSystem_t system;
  system.Load(Screen(), true);
  MP_Manager& manager = *system.GetManager();
  system.StartCopyAt("trail", 20, 20, 1, 1);
  system.StartCopyAt("trail", 200, 200, 1, 1);
  ASSERT_TRUE(manager.HasSecondEmitter("trail"));
  // The second StartCopyAt made a copy at (200, 200), found as the second emitter named trail.
  MP_Emitter* copy = manager.FindEmitter("trail", 1);
  system.StopEmitter("trail", false);
  ASSERT_EQ(manager.FindEmitter("trail"), copy);
  for (int i = 0; i < 10; ++i) system.Update(0.05f);
  device()->draws.clear();
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  system.Draw(1, 0);
  renderer->End2d();
  renderer->EndDraw(false);
  // Only the copy draws, once, for its single particle type.
  ASSERT_EQ(device()->draws.size(), 1u);
  // 4x4 quads around the copy's place: every x in the vertex data lies near 200.
  const auto& vertices = device()->draws[0].vertices;
  ASSERT_GE(vertices.size(), 32u);
  float x = 0;
  // The first vertex's first float is read as its x.
  std::memcpy(&x, vertices.data(), sizeof x);
  EXPECT_NEAR(x, 200, 40);
}

TEST_F(ParticlesTest, EmitterDescriptionsStartByKindAndRunForTheirDuration) {
  EmitterManager_t manager;
  manager.Load(Screen());
  // The nameless description is dropped, leaving three.
  ASSERT_EQ(manager.GetDescriptions().size(), 3u);  // the nameless one is dropped
  MP_Manager& mp = *manager.GetSystem().GetManager();
  EXPECT_EQ(mp.FindEmitter("glow")->GetState(), MP_Emitter::kPlaying);
  EXPECT_EQ(mp.FindEmitter("exit")->GetState(), MP_Emitter::kStopped);
  // No description is running after load.
  EXPECT_FALSE(manager.IsAnyRunning());

  EXPECT_TRUE(manager.StartForWindow(EmitterDesc_t::EXIT_FROM_WIN));
  EXPECT_TRUE(manager.IsAnyRunning());
  int updates = 0;
  while (manager.Update(0.25f) && updates < 100) ++updates;
  // Update returns true while a description runs: seven updates of 0.25 s make 1.75 s, and the
  // eighth reaches 2 s and returns false.
  EXPECT_EQ(updates, 7);  // 2 s at 0.25 s: the eighth update ends it
  EXPECT_EQ(mp.FindEmitter("exit")->GetState(), MP_Emitter::kStopped);
  // A description whose duration has run out does not start again.
  EXPECT_FALSE(manager.StartForWindow(EmitterDesc_t::EXIT_FROM_WIN));  // its time is used up

  EXPECT_TRUE(manager.StartByName("command"));
  EXPECT_EQ(mp.FindEmitter("command")->GetState(), MP_Emitter::kPlaying);
  EXPECT_TRUE(manager.StopByName("command"));
  EXPECT_EQ(mp.FindEmitter("command")->GetState(), MP_Emitter::kStopped);
  // Unknown names fail to start.
  EXPECT_FALSE(manager.StartByName("none"));
  // The at-load description without a duration is still running.
  EXPECT_EQ(mp.FindEmitter("glow")->GetState(), MP_Emitter::kPlaying);
}

TEST_F(ParticlesTest, AMovingEmitterArrivesWhenItStopsGettingCloser) {
  ParticlesSystem_t system;
  system.Load(Screen(), false);
  MovingEmitter_t moving(&system, "trail", TVec2{0, 0}, TVec2{100, 0}, 50, 2);
  MP_Emitter* emitter = system.GetManager()->FindEmitter("trail");
  // The moving emitter puts trail on layer 2 and marks it shown.
  EXPECT_EQ(emitter->layer, 2);
  EXPECT_EQ(emitter->shown, 1);
  TVec2 point;
  int updates = 1;
  while (!moving.Update(0.1f, point) && updates < 100) ++updates;
  // 100 px at 50 px/s in 0.1 s steps takes 20 updates to cover; counting from 1, the 21st call is
  // the one that reports arrival.
  EXPECT_EQ(updates, 21);
  // On arrival the point is exactly the target.
  EXPECT_FLOAT_EQ(point.x, 100);
  EXPECT_NEAR(emitter->GetPosition().x, 100, 1e-3);
}

TEST(FernworkBufferGrowth, ByAQuarterWithIndicesForEveryQuad) {
  FernworkBuffer buffer;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 23; ++i) {
    buffer.NextQuad();
    if (capacities.empty() || capacities.back() != buffer.GetCapacity()) capacities.push_back(buffer.GetCapacity());
  }
  // Capacity starts at 10 quads and grows by a quarter, rounded down, each time it is full: 10,
  // 12, 15, 18, 22, 27, so 23 quads need 27.
  EXPECT_EQ(capacities, (std::vector<int32_t>{10, 12, 15, 18, 22, 27}));
  const uint16_t* i = buffer.GetIndices() + 6 * 21;
  // Quad 21 starts at vertex 4 * 21 = 84 and takes indices 0, 1, 2, 3, 0, 2 relative to that base.
  EXPECT_EQ((std::vector<uint16_t>(i, i + 6)), (std::vector<uint16_t>{84, 85, 86, 87, 84, 86}));
}

}  // namespace
