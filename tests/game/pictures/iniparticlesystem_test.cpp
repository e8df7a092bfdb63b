/*
 * These tests drive a particle emitter configured from an ini section. Its randomness comes from a
 * fixed table of 65536 values, read through a global cursor, so every expected value can be
 * rebuilt with TableRandomValue. The rectangle counter is also global, and both are reset in each
 * fixture's SetUp so that runs repeat. A system is built from a section, started with FireAt, and
 * then advanced by Update, which emits, ages and moves particles, or by Emit and MoveParticles,
 * which do one step each. Rendering goes through a fake device whose recorded draws, vertices,
 * lights and render states are checked.
 */
#include "game/pictures/iniparticlesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/graphics/vertexset.h"
#include "game/data/inifile.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/game/ui/gamewindowtesting.h"

namespace {

// "[hint]" with the given "key=value" lines, CR LF ended.
IniFile_t Ini(const std::vector<std::string>& lines, const char* section = "hint") {
  // Puts a ';' comment line before the section header, and every line ends in CR LF.
  std::string text = std::string("; test particles\r\n[") + section + "]\r\n";
  for (const auto& l : lines) text += l + "\r\n";
  IniFile_t ini;
  ini.Parse(text.data(), text.size(), true);
  return ini;
}

std::shared_ptr<TTexture> StarTexture(int32_t width = 64, int32_t height = 64) {
  // One static record list serves every texture this helper creates, so it outlives each texture.
  static std::vector<PictureDraw> draws;
  return std::make_shared<RecordingTexture>("star", width, height, &draws);
}

class IniParticlesTest : public ::testing::Test {
 protected:
  // The table cursor and the rectangle counter are globals shared by all systems. Resetting them
  // here keeps each test's draws starting from the same place.
  void SetUp() override {
    SetTableRandomCursor(0);
    SetIniParticleRectCounter(0);
  }
  LogCapture log;
};

TEST_F(IniParticlesTest, TheRandomTableIsFixedAndItsCursorWraps) {
  // The same values in every run.
  const int32_t first[4] = {28492, 19280, 18569, 22803};
  // The first four table values are fixed, and every entry lies within 0..32767.
  for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(TableRandomValue(i), first[i]) << i;
  for (uint32_t i = 0; i < 65536; ++i) {
    const int32_t v = TableRandomValue(static_cast<uint16_t>(i));
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
  // A draw at cursor 65535 returns that entry and wraps the cursor to 0.
  SetTableRandomCursor(65535);
  EXPECT_EQ(TableRandomDraw(), TableRandomValue(65535));
  EXPECT_EQ(GetTableRandomCursor(), 0);
  SetTableRandomCursor(7);
  // A float draw maps the next entry linearly onto min..max and advances the cursor by one, here
  // from 7 to 8.
  const float expected = 2.0f + (10.0f - 2.0f) / 32767.0f * static_cast<float>(TableRandomValue(7));
  EXPECT_FLOAT_EQ(TableRandomFloat(2, 10), expected);
  EXPECT_EQ(GetTableRandomCursor(), 8);
}

// A section with no keys yields the defaults. Times are stored in hundredths of a second, so
// 100..300 means 1 to 3 seconds.
TEST_F(IniParticlesTest, LoadReadsTheSectionOverTheDefaults) {
  const auto texture = StarTexture();
  IniParticleSystem_t defaults(Ini({}), "hint", texture);
  const IniParticleInfo& d = defaults.Info();
  EXPECT_EQ(defaults.GetName(), "hint");
  EXPECT_TRUE(defaults.IsStopped());
  EXPECT_EQ(defaults.GetParticleCount(), 0);
  EXPECT_EQ(d.texture, texture);
  EXPECT_EQ(d.emission, 50);
  EXPECT_EQ(d.lifetime, -1);
  EXPECT_EQ(d.particleLifeMin, 100);
  EXPECT_EQ(d.particleLifeMax, 300);
  EXPECT_FLOAT_EQ(d.direction, 3.1415927f);
  EXPECT_FLOAT_EQ(d.sizeVar, 0.5f);
  EXPECT_EQ(d.blendMode, 0);
  EXPECT_TRUE(d.randomRect);
  EXPECT_FALSE(d.relative);
  EXPECT_TRUE(d.textureRects.empty());
  EXPECT_EQ(defaults.GetSourceAreaType(), 0);

  // Each case loads a one-line section and checks the one field that line sets.
  struct Case {
    const char* line;
    bool (*check)(const IniParticleSystem_t&);
  } cases[] = {
      {"nEmission=120", [](const IniParticleSystem_t& s) { return s.Info().emission == 120; }},
      {"fLifetime=2", [](const IniParticleSystem_t& s) { return s.Info().lifetime == 200; }},
      {"fLifetime=-1", [](const IniParticleSystem_t& s) { return s.Info().lifetime == -1; }},
      {"fLifetime=0.257", [](const IniParticleSystem_t& s) { return s.Info().lifetime == 25; }},
      {"fParticleLifeMin=0.5", [](const IniParticleSystem_t& s) { return s.Info().particleLifeMin == 50; }},
      {"fParticleLifeMax=4", [](const IniParticleSystem_t& s) { return s.Info().particleLifeMax == 400; }},
      {"fParticleLifeMax=1e30", [](const IniParticleSystem_t& s) { return s.Info().particleLifeMax == 100000000; }},
      {"fLifetime=-1e30", [](const IniParticleSystem_t& s) { return s.Info().lifetime == -100000000; }},
      {"bRelative=1", [](const IniParticleSystem_t& s) { return s.Info().relative; }},
      {"bRelative=2", [](const IniParticleSystem_t& s) { return !s.Info().relative; }},
      {"iDrawMode=1", [](const IniParticleSystem_t& s) { return s.Info().blendMode == 2; }},
      {"iDrawMode=5", [](const IniParticleSystem_t& s) { return s.Info().blendMode == 2; }},
      {"iDrawMode=0", [](const IniParticleSystem_t& s) { return s.Info().blendMode == 0; }},
      {"bUseRandomRect=0", [](const IniParticleSystem_t& s) { return !s.Info().randomRect; }},
      {"bUseRandomRect=2", [](const IniParticleSystem_t& s) { return !s.Info().randomRect; }},
      {"fSpeedMax=3.5", [](const IniParticleSystem_t& s) { return s.Info().speedMax == 3.5f; }},
      {"fTangentialAccelMin=-2", [](const IniParticleSystem_t& s) { return s.Info().tangentialAccelMin == -2; }},
      {"colColorEndG=0.25", [](const IniParticleSystem_t& s) { return s.Info().colorEnd.g == 0.25f; }},
      {"fAlphaVar=0", [](const IniParticleSystem_t& s) { return s.Info().alphaVar == 0; }},
      {"SrcAreaType=2", [](const IniParticleSystem_t& s) { return s.GetSourceAreaType() == 2; }},
      {"SrcAreaSizeX=40", [](const IniParticleSystem_t& s) { return s.GetSourceAreaSize().x == 40; }},
  };
  // fLifetime=0.257 gives 25, not 26, so seconds are truncated to hundredths. ±1e30 is bounded to
  // ±100000000. Only a value of 1 turns a b-flag on, so 2 turns it off. Any nonzero iDrawMode
  // gives blend mode 2.
  for (const Case& c : cases) {
    IniParticleSystem_t system(Ini({c.line}), "hint", texture);
    EXPECT_TRUE(c.check(system)) << c.line;
  }
}

// When the section is missing, the constructor keeps neither the texture nor the keys of the other
// section. A later Load with the right section succeeds on the same object.
TEST_F(IniParticlesTest, AMissingSectionFailsAndKeepsNoTexture) {
  IniParticleSystem_t system(Ini({"nEmission=10"}, "other"), "hint", StarTexture());
  EXPECT_EQ(system.Info().texture, nullptr);
  EXPECT_EQ(system.Info().emission, 50);
  EXPECT_FALSE(system.Load(Ini({}, "other"), "hint", StarTexture()));
  EXPECT_TRUE(log.Contains("No particle section [hint]"));
  EXPECT_TRUE(system.Load(Ini({}), "hint", StarTexture()));
}

// Rectangles are read as x,y,w,h and stored as left, top, right, bottom, so 32,32,32,32 becomes
// {32, 32, 64, 64}. One that passes the 64 x 64 texture or has a negative corner is logged and
// skipped, and the scan goes on to the next key. An edge equal to the texture size is accepted.
TEST_F(IniParticlesTest, TextureRectanglesAreCheckedAgainstTheTexture) {
  using R = IniParticleRect;
  struct Case {
    std::vector<std::string> lines;
    std::vector<R> rects;
  } cases[] = {
      // The right edge of the second lies at 72, and the third is still read.
      {{"TextureRect0=0,0,32,32", "TextureRect1=40,0,32,32", "TextureRect2=32,32,32,32"},
       {R{0, 0, 32, 32}, R{32, 32, 64, 64}}},
      {{"TextureRect0=0,40,10,30"}, {}},
      {{"TextureRect0=-1,0,10,10", "TextureRect1=0,-1,10,10"}, {}},
      {{"TextureRect0=0,0,64,64"}, {R{0, 0, 64, 64}}},
      // Three commas after digits, no fewer and no more.
      {{"TextureRect0=1,2,3", "TextureRect1=1,2,3,4,5", "TextureRect2=1,2,3,4"}, {R{1, 2, 4, 6}}},
      {{"TextureRect0=1 ,2,3,4", "TextureRect1=4,3,2,1"}, {R{4, 3, 6, 4}}},
      // The scan ends at the first missing or empty key.
      {{"TextureRect0=0,0,8,8", "TextureRect2=8,8,8,8"}, {R{0, 0, 8, 8}}},
      {{"TextureRect0=", "TextureRect1=8,8,8,8"}, {}},
  };
  // The same 64 x 64 texture size is used for every case, so only the rectangles differ.
  for (const Case& c : cases) {
    IniParticleSystem_t system(Ini(c.lines), "hint", StarTexture(64, 64));
    EXPECT_EQ(system.Info().textureRects, c.rects) << c.lines[0];
  }
  EXPECT_TRUE(log.Contains("TextureRect1 \"40,0,32,32\" lies outside the texture"));
  EXPECT_TRUE(log.Contains("TextureRect0 \"1,2,3\" is not x,y,w,h"));
  // A rectangle's number beyond the data range is bounded, and the line names the ini file.
  const std::string text = "[hint]\r\nTextureRect0=2147483647,0,8,8\r\n";
  IniFile_t named;
  named.Parse(text.data(), text.size(), true, "scripts/hint.ini");
  IniParticleSystem_t hostile(named, "hint", StarTexture(64, 64));
  EXPECT_TRUE(hostile.Info().textureRects.empty());
  EXPECT_TRUE(log.Contains("Data: scripts/hint.ini: rectangle = 2147483647 is out of range")) << log.Text();
}

// Each update adds emission * ms / 1000 particles and carries the fraction forward. At 50 per
// second and 10 ms each step adds 0.5, giving 0, 1, 1, 2, 2, 3. At 250 per second each step adds
// 2.5, giving 2, 5, 7, 10. Zero and negative rates emit nothing. The 10-second particle life means
// none die within these runs, and the huge rate is capped rather than overflowing.
TEST_F(IniParticlesTest, TheEmissionResidueCarriesOverUpdates) {
  struct Case {
    int32_t emission, ms;
    std::vector<int32_t> counts;  // after each update
  } cases[] = {
      {50, 10, {0, 1, 1, 2, 2, 3}},
      {50, 20, {1, 2, 3}},
      {250, 10, {2, 5, 7, 10}},
      {0, 10, {0, 0}},
      {-50, 10, {0, 0}},
      {2000000000, 1000, {500, 500}},
  };
  for (const Case& c : cases) {
    IniParticleSystem_t system(
        Ini({"nEmission=" + std::to_string(c.emission), "fParticleLifeMin=10", "fParticleLifeMax=10"}), "hint",
        StarTexture());
    system.FireAt(100, 100);
    std::vector<int32_t> counts;
    for (size_t i = 0; i < c.counts.size(); ++i) {
      system.Update(c.ms);
      counts.push_back(system.GetParticleCount());
    }
    EXPECT_EQ(counts, c.counts) << c.emission << " per second at " << c.ms << " ms";
  }
}

// 100000 per second for 10 ms asks for 1000 particles, but the count stops at 500. A 1-second life
// is a terminal age of 100 hundredths.
TEST_F(IniParticlesTest, NoMoreThanFiveHundredLiveParticles) {
  IniParticleSystem_t system(Ini({"nEmission=100000", "fParticleLifeMin=1", "fParticleLifeMax=1"}), "hint",
                             StarTexture());
  system.FireAt(0, 0);
  system.Update(10);  // asks for 1000
  EXPECT_EQ(system.GetParticleCount(), 500);
  system.Update(10);
  EXPECT_EQ(system.GetParticleCount(), 500);
  // All reach their terminal age of 100 together; the emission fills the slots again.
  system.Update(990);
  EXPECT_EQ(system.GetParticleCount(), 500);
  // Every slot holds a particle emitted during this update, so each age is 0.
  for (int32_t i = 0; i < 500; ++i) ASSERT_EQ(system.GetParticle(i).age, 0.0f) << i;
}

// Each update of 100 ms adds 10 hundredths to the system's age. fLifetime=2 is 200 hundredths and
// stops at update 20; a lifetime of 0 stops at the first update. An omitted or negative lifetime
// never stops, and GetAge then stays -1.
TEST_F(IniParticlesTest, AFiniteLifetimeStopsTheEmission) {
  struct Case {
    std::vector<std::string> lines;
    int32_t stopsAtUpdate;  // -1: never within the run
  } cases[] = {
      {{"fLifetime=2"}, 20},
      {{}, -1},
      {{"fLifetime=-1"}, -1},
      {{"fLifetime=0"}, 1},
  };
  for (const Case& c : cases) {
    IniParticleSystem_t system(Ini(c.lines), "hint", StarTexture());
    system.FireAt(5, 5);
    int32_t stoppedAt = -1;
    for (int32_t n = 1; n <= 60 && stoppedAt < 0; ++n) {
      system.Update(100);  // 10 hundredths
      if (system.IsStopped()) stoppedAt = n;
    }
    EXPECT_EQ(stoppedAt, c.stopsAtUpdate) << (c.lines.empty() ? "omitted" : c.lines[0]);
    if (c.stopsAtUpdate < 0) {
      EXPECT_EQ(system.GetAge(), -1);
    }
  }
  // The particles die out after the emission stopped; FireAt starts it again.
  IniParticleSystem_t system(Ini({"fLifetime=0.2", "fParticleLifeMin=0.5", "fParticleLifeMax=0.5"}), "hint",
                             StarTexture());
  system.FireAt(5, 5);
  system.Update(100);
  EXPECT_EQ(system.GetParticleCount(), 5);
  system.Update(100);
  EXPECT_TRUE(system.IsStopped());
  EXPECT_EQ(system.GetParticleCount(), 5);
  for (int i = 0; i < 4; ++i) system.Update(100);
  EXPECT_EQ(system.GetParticleCount(), 0);
  system.FireAt(1, 1);
  EXPECT_FALSE(system.IsStopped());
  EXPECT_EQ(system.GetAge(), 0);
}

// Alpha values below 0.005 in the configuration are raised to 0.005 when the first particle is
// actually emitted. At 100 per second a 5 ms update only builds half a particle, so the
// configuration is still unchanged after it.
TEST_F(IniParticlesTest, AlphaBelowTheMinimumIsRaisedInTheConfigurationAtTheFirstEmission) {
  struct Case {
    const char *start, *end;
    float startAfter, endAfter;
  } cases[] = {
      {"0", "0", 0.005f, 0.005f},
      {"-1", "0.5", 0.005f, 0.5f},
      {"1", "0.004", 1.0f, 0.005f},
  };
  for (const Case& c : cases) {
    IniParticleSystem_t system(
        Ini({std::string("colColorStartA=") + c.start, std::string("colColorEndA=") + c.end, "nEmission=100"}),
        "hint", StarTexture());
    system.FireAt(0, 0);
    system.Update(5);  // half a particle: nothing is raised yet
    EXPECT_EQ(system.Info().colorStart.a, std::stof(c.start));
    system.Update(5);
    ASSERT_EQ(system.GetParticleCount(), 1);
    EXPECT_FLOAT_EQ(system.Info().colorStart.a, c.startAfter) << c.start;
    EXPECT_FLOAT_EQ(system.Info().colorEnd.a, c.endAfter) << c.end;
    EXPECT_GE(system.GetParticle(0).color.a, 0.0f);
  }
}

// With the cursor at 100, one particle uses 15 table entries in the order listed below. Its
// terminal age is 100 plus the first draw modulo the 200-hundredth range between the minimum and
// maximum lives. Its gravity and size come from the seventh and tenth draws. Its sizeDelta carries
// the size to fSizeEnd 3 over its life in seconds.
TEST_F(IniParticlesTest, ANewParticleDrawsItsValuesFromTheTable) {
  IniParticleSystem_t system(Ini({"nEmission=100", "fParticleLifeMin=1", "fParticleLifeMax=3", "SrcAreaType=1",
                                  "fSpeedMin=2", "fSpeedMax=2", "fSpread=0", "fDirection=1.5707964",
                                  "fGravityMin=10", "fGravityMax=30", "fSizeStart=1", "fSizeEnd=3",
                                  "fSizeVar=1", "colColorStartR=0.5", "colColorEndR=0.5"}),
                             "hint", StarTexture());
  SetTableRandomCursor(100);
  system.FireAt(10, 20);
  system.Emit(10);
  ASSERT_EQ(system.GetParticleCount(), 1);
  const IniParticle& p = system.GetParticle(0);
  auto value = [](int i) { return static_cast<float>(TableRandomValue(static_cast<uint16_t>(100 + i))); };
  // Draws: terminal age, place on the path, source x and y, spread, speed,
  // gravity, radial, tangential, size, spin, R, G, B, A.
  EXPECT_EQ(p.terminalAge, 100 + TableRandomValue(100) % 200);
  EXPECT_FLOAT_EQ(p.location.x, 10);  // a zero source area
  EXPECT_FLOAT_EQ(p.location.y, 20);
  EXPECT_NEAR(p.velocity.x, 2, 1e-5);  // direction pi/2 points along x
  EXPECT_NEAR(p.velocity.y, 0, 1e-5);
  EXPECT_FLOAT_EQ(p.gravity, 10 + 20 / 32767.0f * value(6));
  EXPECT_FLOAT_EQ(p.size, 1 + 2 / 32767.0f * value(9));
  EXPECT_FLOAT_EQ(p.sizeDelta, (3 - p.size) / (static_cast<float>(p.terminalAge) * 0.01f));
  EXPECT_FLOAT_EQ(p.color.r, 0.5f);
  EXPECT_EQ(p.colorDelta.r, 0);
  EXPECT_EQ(GetTableRandomCursor(), 100 + 15);
  EXPECT_EQ(p.rect, (IniParticleRect{0, 0, 64, 64}));  // the whole texture without rectangles
}

// 20000 per second for 10 ms gives 200 particles. Type 1 is a rectangle of half-sizes 20 and 5,
// and type 2 is an ellipse with semi-axes 20 and 5. Type 0 stays within 2 of the emitter. A
// zero-width area or the unknown type 7 adds no offset.
TEST_F(IniParticlesTest, TheSourceAreaSpreadsTheStartingPoints) {
  struct Case {
    const char *type, *sizeX, *sizeY;
    bool (*inside)(float dx, float dy);
  } cases[] = {
      {"0", "0", "0", [](float dx, float dy) { return std::fabs(dx) <= 2.001f && std::fabs(dy) <= 2.001f; }},
      {"1", "40", "10", [](float dx, float dy) { return std::fabs(dx) <= 20.001f && std::fabs(dy) <= 5.001f; }},
      {"2", "40", "10",
       [](float dx, float dy) { return dx * dx / 400 + dy * dy / 25 <= 1.0001f; }},
      {"1", "0", "0", [](float dx, float dy) { return dx == 0 && dy == 0; }},
      {"2", "0", "10", [](float dx, float dy) { return dx == 0 && dy == 0; }},  // empty: adds nothing
      {"7", "40", "40", [](float dx, float dy) { return dx == 0 && dy == 0; }},
  };
  for (const Case& c : cases) {
    IniParticleSystem_t system(Ini({std::string("SrcAreaType=") + c.type, std::string("SrcAreaSizeX=") + c.sizeX,
                                    std::string("SrcAreaSizeY=") + c.sizeY, "nEmission=20000"}),
                               "hint", StarTexture());
    system.FireAt(300, 200);
    system.Emit(10);
    ASSERT_EQ(system.GetParticleCount(), 200);
    float spreadX = 0;
    for (int32_t i = 0; i < system.GetParticleCount(); ++i) {
      const TVec2 at = system.GetParticle(i).location;
      ASSERT_TRUE(c.inside(at.x - 300, at.y - 200)) << c.type << " " << at.x << "," << at.y;
      spreadX = std::max(spreadX, std::fabs(at.x - 300));
    }
    // Checks that a 40-wide area really spreads the points, not just bounds them. Type 7 is
    // skipped because it adds no offset.
    if (std::string(c.sizeX) == "40" && std::string(c.type) != "7") {
      EXPECT_GT(spreadX, 10) << c.type;
    }
  }
}

// In turn, the counter advances before it picks. Starting from 0, the first particle therefore
// takes rectangle 1, at left 16, and the picks cycle through all three.
TEST_F(IniParticlesTest, RectanglesArePickedAtRandomOrInTurn) {
  const std::vector<std::string> rects = {"TextureRect0=0,0,16,16", "TextureRect1=16,0,16,16",
                                          "TextureRect2=32,0,16,16"};
  std::vector<std::string> inTurn = rects;
  inTurn.push_back("bUseRandomRect=0");
  inTurn.push_back("nEmission=500");
  IniParticleSystem_t turns(Ini(inTurn), "hint", StarTexture());
  SetIniParticleRectCounter(0);
  turns.FireAt(0, 0);
  turns.Emit(10);
  ASSERT_EQ(turns.GetParticleCount(), 5);
  const int32_t lefts[5] = {16, 32, 0, 16, 32};  // the counter advances before it picks
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(turns.GetParticle(i).rect.left, lefts[i]) << i;

  std::vector<std::string> random = rects;
  random.push_back("nEmission=100");
  IniParticleSystem_t randomly(Ini(random), "hint", StarTexture());
  SetTableRandomCursor(500);
  randomly.FireAt(0, 0);
  randomly.Emit(10);
  ASSERT_EQ(randomly.GetParticleCount(), 1);
  // The rectangle is the sixteenth draw of the particle (after the jitter's two).
  EXPECT_EQ(randomly.GetParticle(0).rect.left, 16 * (TableRandomValue(500 + 15) % 3));
}

// The 2-hundredth lifetime ends after the first update, which emits 4 particles at 400 per second.
// Each particle's size is set to its slot number so that it can be tracked. On the next update
// slot 0 dies and takes the last particle, size 3. That particle is checked again in the same
// slot, dies, and is replaced by size 2, which also dies. Size 1, with terminal age 100, is the
// only survivor.
TEST_F(IniParticlesTest, ADyingParticleIsReplacedByTheLastOne) {
  IniParticleSystem_t system(Ini({"fLifetime=0.02", "nEmission=400", "fParticleLifeMin=5", "fParticleLifeMax=5"}),
                             "hint", StarTexture());
  system.FireAt(0, 0);
  system.Update(10);  // four particles, then the lifetime ends
  ASSERT_EQ(system.GetParticleCount(), 4);
  const int32_t terminal[4] = {1, 100, 1, 1};
  for (int32_t i = 0; i < 4; ++i) {
    system.Particle(i).terminalAge = terminal[i];
    system.Particle(i).sizeDelta = 0;
    system.Particle(i).size = static_cast<float>(i);
  }
  system.Update(10);
  EXPECT_TRUE(system.IsStopped());
  ASSERT_EQ(system.GetParticleCount(), 1);
  EXPECT_EQ(system.GetParticle(0).size, 1);
}

// Velocity is updated first, and the location then advances by velocity times the elapsed
// hundredths. Gravity of 100 per second over 10 ms adds 1 to velocity y, which then moves the
// particle 1. Later, radial acceleration at (10, 0) adds 5 outward over 100 ms, and 10 hundredths
// at that velocity move x from 10 to 60.
TEST_F(IniParticlesTest, MovingAppliesVelocityGravityAndAccelerations) {
  IniParticleSystem_t system(Ini({"nEmission=100", "SrcAreaType=1", "fSpread=0", "fDirection=1.5707964",
                                  "fSpeedMin=1", "fSpeedMax=1", "fGravityMin=100", "fGravityMax=100",
                                  "fRadialAccelMin=50", "fRadialAccelMax=50", "colColorStartA=0.1",
                                  "colColorEndA=0.1", "fParticleLifeMin=10", "fParticleLifeMax=10"}),
                             "hint", StarTexture());
  system.FireAt(0, 0);
  system.Emit(10);
  ASSERT_EQ(system.GetParticleCount(), 1);
  // Drives alpha far below zero to show the clamp.
  system.Particle(0).colorDelta.a = -100;
  // At the emitter the radial direction is zero: only gravity acts.
  system.MoveParticles(10);
  const IniParticle& p = system.GetParticle(0);
  EXPECT_NEAR(p.velocity.x, 1, 1e-5);
  EXPECT_NEAR(p.velocity.y, 1, 1e-5);  // 100 per second for 10 ms
  EXPECT_NEAR(p.location.x, 1, 1e-5);  // one hundredth of a second
  EXPECT_NEAR(p.location.y, 1, 1e-5);
  EXPECT_EQ(p.color.a, 0);  // clamped below at 0
  system.Particle(0).location = TVec2(10, 0);
  system.Particle(0).velocity = TVec2(0, 0);
  system.Particle(0).gravity = 0;
  system.MoveParticles(100);
  EXPECT_NEAR(p.velocity.x, 5, 1e-5);  // outwards, 50 per second for 0.1 s
  EXPECT_NEAR(p.location.x, 60, 1e-4);
}

class IniParticlesDrawTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SetTableRandomCursor(0);
    SetIniParticleRectCounter(0);
  }
  // One particle of the whole 64 x 64 picture, or of `rect`, at (100, 50).
  std::unique_ptr<IniParticleSystem_t> OneParticle(std::vector<std::string> lines) {
    lines.push_back("nEmission=100");
    lines.push_back("SrcAreaType=1");
    lines.push_back("fSpeedMin=0");
    lines.push_back("fSpeedMax=0");
    auto system = std::make_unique<IniParticleSystem_t>(Ini(lines), "hint", StarTexture());
    system->FireAt(100, 50);
    system->Emit(10);
    EXPECT_EQ(system->GetParticleCount(), 1);
    return system;
  }
  void Render(IniParticleSystem_t& system, TVec2 offset) {
    // Clearing first leaves only this frame's draws for the checks.
    device()->draws.clear();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    system.Render(offset);
    renderer->End2d();
    renderer->EndDraw(false);
  }
  static std::vector<TVertex> Vertices(const FakeGfxDevice::Draw& draw) {
    // Reinterprets the recorded vertex bytes as whole TVertex records.
    std::vector<TVertex> v(draw.vertices.size() / sizeof(TVertex));
    std::memcpy(v.data(), draw.vertices.data(), v.size() * sizeof(TVertex));
    return v;
  }
};

// The quad is centred at the particle plus the offset, (110, 70). The 32 x 16 rectangle spans
// 94..126 across and 62..78 down. Its texture coordinates are 32 / 64 = 0.5 and 16 / 64 = 0.25.
// iDrawMode=1 gives blend mode 2, which draws with a destination blend of One.
TEST_F(IniParticlesDrawTest, AParticleIsOneLitStripOfItsRectangle) {
  auto system = OneParticle({"TextureRect0=0,0,32,16", "fSizeStart=1", "fSizeEnd=1", "iDrawMode=1",
                             "colColorStartR=0.5", "colColorEndR=0.5", "colColorStartA=1", "colColorEndA=1",
                             "colColorStartG=0", "colColorEndG=0", "colColorStartB=1", "colColorEndB=1"});
  Render(*system, TVec2(10, 20));
  ASSERT_EQ(device()->draws.size(), 1u);
  const auto& draw = device()->draws[0];
  EXPECT_EQ(draw.type, 5);  // triangle strip
  EXPECT_EQ(draw.destBlend, GfxBlend::One);
  const std::vector<TVertex> v = Vertices(draw);
  ASSERT_EQ(v.size(), 4u);
  const float expected[4][4] = {
      {94, 62, 0, 0}, {94, 78, 0, 0.25f}, {126, 62, 0.5f, 0}, {126, 78, 0.5f, 0.25f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
    EXPECT_EQ(v[i].z, 0);
    EXPECT_EQ(v[i].nz, 1);
    EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
  }
  // The colour comes from the ambient light; light 0 adds nothing of its own.
  EXPECT_EQ(device()->GetRenderState(GfxRS::Ambient), TPackedColor::FromRgbaColor(TRgbaColor(0.5f, 0, 1, 1)).value);
  EXPECT_TRUE(device()->lightOn[0]);
  EXPECT_EQ(device()->lights[0].diffuse.r, 0);
  EXPECT_EQ(device()->lights[0].diffuse.a, 1);
  EXPECT_FLOAT_EQ(device()->lights[0].ambient.r, 0.5f);
  EXPECT_EQ(device()->lights[0].direction[2], -1);
  // The blend mode goes back to normal afterwards.
  EXPECT_NE(device()->GetRenderState(GfxRS::DestBlend), GfxBlend::One);
}

// The quad's extent is the rectangle scaled by size. Spin is multiplied by age, so a quarter turn
// with age 100 swaps width and height, while age 0 leaves the quad unturned. A rectangle past the
// texture edge is not drawn, but the particle stays.
TEST_F(IniParticlesDrawTest, SizeSpinAndRectangleShapeTheQuad) {
  struct Case {
    const char* name;
    void (*change)(IniParticle&);
    bool drawn;
    float width, height;  // extent of the drawn quad
  } cases[] = {
      {"as emitted", [](IniParticle&) {}, true, 32, 16},
      {"double size", [](IniParticle& p) { p.size = 2; }, true, 64, 32},
      {"zero size", [](IniParticle& p) { p.size = 0; }, true, 0, 0},
      {"quarter turn", [](IniParticle& p) { p.spin = 1.5707964f; p.age = 100; }, true, 16, 32},
      {"spin without age", [](IniParticle& p) { p.spin = 1.5707964f; p.age = 0; }, true, 32, 16},
      {"beyond the right edge", [](IniParticle& p) { p.rect = {40, 0, 72, 16}; }, false, 0, 0},
      {"beyond the bottom", [](IniParticle& p) { p.rect = {0, 60, 32, 76}; }, false, 0, 0},
  };
  for (const Case& c : cases) {
    auto system = OneParticle({"TextureRect0=0,0,32,16", "fSizeStart=1", "fSizeEnd=1"});
    c.change(system->Particle(0));
    Render(*system, TVec2(0, 0));
    EXPECT_EQ(system->GetParticleCount(), 1) << c.name;  // drawn or not, it keeps its slot
    ASSERT_EQ(device()->draws.size(), c.drawn ? 1u : 0u) << c.name;
    if (!c.drawn) continue;
    const std::vector<TVertex> v = Vertices(device()->draws[0]);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const TVertex& p : v) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(maxX - minX, c.width, 1e-3) << c.name;
    EXPECT_NEAR(maxY - minY, c.height, 1e-3) << c.name;
    EXPECT_NEAR((maxX + minX) / 2, 100, 1e-3) << c.name;  // centred on the particle
    EXPECT_NEAR((maxY + minY) / 2, 50, 1e-3) << c.name;
  }
}

// Reads the demo's own hint.ini from the source tree. 50 updates of 16 ms are enough to fill the
// system.
TEST_F(IniParticlesDrawTest, TheDemoHintSectionLoadsAndDraws) {
  IniFile_t ini;
  ASSERT_TRUE(ini.LoadFile((std::string(QX_SOURCE_DIR) + "/data/scripts/hint.ini").c_str(), true));
  IniParticleSystem_t system(ini, "hint", StarTexture(64, 64));
  EXPECT_EQ(system.Info().textureRects.size(), 4u);  // one of five lies outside the picture
  EXPECT_EQ(system.Info().blendMode, 2);
  system.FireAt(400, 300);
  for (int i = 0; i < 50; ++i) system.Update(16);
  EXPECT_GT(system.GetParticleCount(), 20);
  Render(system, TVec2(0, 0));
  // Each live particle is drawn with a separate call.
  EXPECT_EQ(device()->draws.size(), static_cast<size_t>(system.GetParticleCount()));
}

}  // namespace
