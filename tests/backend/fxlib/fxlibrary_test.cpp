// The particle library itself: effect files, the folder walk, simulation,
// atlases and particle rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "backend/datafile/datanumber.h"
#include "backend/fxlib/magicapi.h"
#include "tests/support/hostilenumbers.h"
#include "tests/core/files/tempfolder.h"

namespace {

// Short name for the particle library's function table, used everywhere below.
const MagicApi& L() { return GetMagicLibrary(); }

// The file holds three emitters, two of them named "burst": one at the top and one in menu/deep.
// glow has two layers, and the first type of its first layer has a second frame, b.png.
const char* kEffects = R"(<effects>
  <emitter name="burst" x="10" y="20" duration="0.5" loop="0">
    <particles texture="dot.png" framewidth="8" frameheight="8" rate="100" lifemin="0.25" lifemax="0.25"
               speed="0" sizestart="1" sizeend="1" colorstart="FFFFFFFF" colorend="00FFFFFF"/>
  </emitter>
  <folder name="menu">
    <emitter name="glow" x="100" y="100" duration="1" loop="1">
      <layer>
        <particles texture="a.png" framewidth="16" frameheight="16" intensive="1" rate="10">
          <frame file="b.png"/>
        </particles>
        <particles texture="c.png" framewidth="32" frameheight="8" rate="10"/>
      </layer>
      <layer><particles texture="d.png" framewidth="4" frameheight="4" rate="10"/></layer>
    </emitter>
    <folder name="deep"><emitter name="burst" x="1" y="2"/></folder>
  </folder>
</effects>)";

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir / "effects.xml";
    std::ofstream(path) << kEffects;
  }
  void TearDown() override {
    for (HMEMITTER h : loaded) L().Magic_UnloadEmitter(h);
    L().Magic_CloseAllFiles();
  }
  // Walks the whole file, loading every emitter; returns the entry paths.
  std::vector<std::string> LoadAll() {
    std::vector<std::string> seen;
    HMFILE file = 0;
    EXPECT_EQ(L().Magic_OpenFile(path.c_str(), &file), MAGIC_SUCCESS);
    Walk(file, "", seen);
    return seen;
  }
  // Entries are gathered before any loading or recursion. Recursing changes the current folder and
  // starts a new search, and neither must happen in the middle of this level's FindFirst/FindNext.
  void Walk(HMFILE file, const std::string& folder, std::vector<std::string>& seen) {
    L().Magic_SetCurrentFolder(file, folder.c_str());
    MAGIC_FIND_DATA find;
    std::vector<std::pair<std::string, bool>> entries;
    for (const char* e = L().Magic_FindFirst(file, &find, 3); e; e = L().Magic_FindNext(file, &find))
      entries.emplace_back(e, find.emitter != 0);
    for (const auto& [entry, isEmitter] : entries) {
      // Entries are paths from the file's root, such as "menu/deep", so a folder entry can be
      // passed straight back as the next folder. ".." then climbs back up.
      seen.push_back(entry);
      if (isEmitter) {
        HMEMITTER h = 0;
        EXPECT_EQ(L().Magic_LoadEmitter(file, entry.c_str(), &h), MAGIC_SUCCESS) << entry;
        loaded.push_back(h);
      } else {
        Walk(file, entry, seen);
      }
    }
    L().Magic_SetCurrentFolder(file, "..");
  }
  // Returns the nth emitter of that name in load order, counting from 0, or 0 when there is none.
  // Loading visits menu/deep/burst first, so Named("burst", 1) is the top-level burst.
  HMEMITTER Named(const std::string& name, int n = 0) {
    for (HMEMITTER h : loaded)
      if (name == L().Magic_GetEmitterName(h) && n-- == 0) return h;
    return 0;
  }
  int LiveParticles(HMEMITTER h) {
    // Counts across every sub-emitter (one per layer) and every particle type. Each type's
    // particles are only walked between Lock and Unlock.
    int n = 0;
    for (int32_t i = 0; i < L().Magic_GetEmitterCount(h); ++i) {
      const HMEMITTER sub = L().Magic_GetEmitter(h, i);
      for (int32_t t = 0; t < L().Magic_GetParticlesTypeCount(sub); ++t) {
        L().Magic_LockParticlesType(sub, t);
        while (L().Magic_GetNextParticle()) ++n;
        L().Magic_UnlockParticlesType();
      }
    }
    return n;
  }
  // The pixels the emitter's live particles cover; the widest side drawn.
  double Covered(HMEMITTER h, double* widest = nullptr) {
    double covered = 0;
    for (int32_t i = 0; i < L().Magic_GetEmitterCount(h); ++i) {
      const HMEMITTER sub = L().Magic_GetEmitter(h, i);
      for (int32_t t = 0; t < L().Magic_GetParticlesTypeCount(sub); ++t) {
        L().Magic_LockParticlesType(sub, t);
        while (const MAGIC_PARTICLE* p = L().Magic_GetNextParticle()) {
          const MAGIC_PARTICLE_VERTEXES* r = L().Magic_GetParticleRectangle(p, L().Magic_GetTexture(p->frame));
          // a is the side from corner 1 to corner 2 and b the side from corner 2 to corner 3, so a
          // * b is the area of the particle's rectangle whatever its angle.
          const double a = std::hypot(r->x2 - r->x1, r->y2 - r->y1), b = std::hypot(r->x3 - r->x2, r->y3 - r->y2);
          covered += a * b;
          if (widest) *widest = std::max({*widest, a, b});
        }
        L().Magic_UnlockParticlesType();
      }
    }
    return covered;
  }

  TempFolder dir;
  std::string path;
  std::vector<HMEMITTER> loaded;
};

// What one emitter's particles may cover together: a couple of screens.
constexpr double kFillBudget = 2.0 * 1024 * 768;

TEST_F(LibraryTest, TheWalkVisitsFoldersAndEmittersByPath) {
  // At each level, folders are listed before emitters, even though the file names the top-level
  // burst before the menu folder.
  EXPECT_EQ(LoadAll(), (std::vector<std::string>{"menu", "menu/deep", "menu/deep/burst", "menu/glow", "burst"}));
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_STREQ(L().Magic_GetEmitterName(loaded[0]), "burst");
  float x = 0, y = 0;
  L().Magic_GetEmitterPosition(Named("glow"), &x, &y);
  EXPECT_FLOAT_EQ(x, 100);
  EXPECT_FLOAT_EQ(y, 100);
}

TEST_F(LibraryTest, BadFilesAreRefused) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"not xml", "this is not xml"},
      {"wrong root", "<particles/>"},
      {"nameless emitter", "<effects><emitter x='1'/></effects>"},
      {"folder escaping", "<effects><folder name='..'/></effects>"},
  };
  for (const auto& c : cases) {
    const std::string bad = dir / "bad.xml";
    std::ofstream(bad) << c.text;
    HMFILE file = 0;
    EXPECT_EQ(L().Magic_OpenFile(bad.c_str(), &file), MAGIC_ERROR) << c.name;
  }
  HMFILE file = 0;
  EXPECT_EQ(L().Magic_OpenFile((dir / "missing.xml").c_str(), &file), MAGIC_ERROR);
  // 999 is no handle that OpenFile returned, so loading from it fails.
  EXPECT_EQ(L().Magic_LoadEmitter(999, "burst", &file), MAGIC_ERROR);
}

// Nesting deep enough to overflow a recursive parser is refused; nesting
// within the caps still opens.
TEST_F(LibraryTest, DeeplyNestedFilesAreRefusedWithoutACrash) {
  // Builds an <effects> root around `levels` copies of open and close with `inner` in the middle.
  auto nested = [](const std::string& open, const std::string& close, int levels, const std::string& inner) {
    std::string text = "<effects>";
    for (int i = 0; i < levels; ++i) text += open;
    text += inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text + "</effects>";
  };
  const struct {
    const char* name;
    std::string text;
    bool opens;
  } cases[] = {
      {"40000 elements", nested("<x>", "</x>", 40000, ""), false},
      {"40000 folders", nested("<folder name='f'>", "</folder>", 40000, ""), false},
      {"quoted brackets do not count",
       nested("<x a='<y>' b=\"<z>\">", "</x>", 100, "<!-- <a><b><c> --><![CDATA[<d><e>]]>"), true},
      {"30 folders", nested("<folder name='f'>", "</folder>", 30, "<emitter name='e'/>"), true},
  };
  for (const auto& c : cases) {
    const std::string file = dir / "deep.xml";
    std::ofstream(file) << c.text;
    HMFILE handle = 0;
    EXPECT_EQ(L().Magic_OpenFile(file.c_str(), &handle), c.opens ? MAGIC_SUCCESS : MAGIC_ERROR) << c.name;
  }
}

// Collects reporter lines for the two tests below, which install their own reporter and remove it
// at the end.
std::vector<std::string> gReported;

// Every number of an effect file at the ends of 32 bits: the file still
// opens, each emitter runs with a bounded number of particles and frames of
// a bounded size, its particles together cover a bounded number of pixels,
// and the log names the file.
TEST_F(LibraryTest, HostileNumbersAreBoundedWhereTheyAreRead) {
  datanumber::SetReporter([](const char* line) { gReported.push_back(line); });
  for (const char* value : {"2147483647", "-2147483648", "1e30"}) {
    SCOPED_TRACE(value);
    gReported.clear();
    path = dir / (std::string("hostile") + value + ".xml");
    int replaced = 0;
    // Every number in kEffects is replaced with `value`. More than 20 replacements means nearly
    // every field is hostile, not just a few.
    std::ofstream(path) << hostile::ReplaceEveryNumber(kEffects, value, &replaced);
    ASSERT_GT(replaced, 20);
    LoadAll();
    ASSERT_EQ(loaded.size(), 3u);
    for (HMEMITTER h : loaded) {
      L().Magic_Restart(h);
      // Twenty one-second steps run each emitter well past its authored length and life.
      for (int i = 0; i < 20; ++i) L().Magic_Update(h, 1000);
      // However large the hostile rate and life, the particle count must stay at or below 8000.
      EXPECT_LE(LiveParticles(h), 8000);
      for (int32_t i = 0; i < L().Magic_GetEmitterCount(h); ++i) {
        const HMEMITTER sub = L().Magic_GetEmitter(h, i);
        for (int32_t t = 0; t < L().Magic_GetParticlesTypeCount(sub); ++t) {
          L().Magic_LockParticlesType(sub, t);
          for (int32_t k = 0; k < L().Magic_GetTextureCount(); ++k) {
            EXPECT_LE(L().Magic_GetTexture(k)->frame_width, 512);
            EXPECT_GE(L().Magic_GetTexture(k)->frame_height, 1);
          }
          L().Magic_UnlockParticlesType();
        }
      }
      // What a frame draws stays within its budget, each particle at most a screen wide.
      double widest = 0;
      EXPECT_LE(Covered(h, &widest), kFillBudget + 1) << L().Magic_GetEmitterName(h);
      // 1024.5 allows half a pixel of rounding on a particle one screen wide.
      EXPECT_LE(widest, 1024.5) << L().Magic_GetEmitterName(h);
    }
    for (HMEMITTER h : loaded) L().Magic_UnloadEmitter(h);
    loaded.clear();
    L().Magic_CloseAllFiles();
    ASSERT_FALSE(gReported.empty());
    // The first reported line must name both the hostile file and the value that was read.
    EXPECT_NE(gReported[0].find(path), std::string::npos) << gReported[0];
    EXPECT_NE(gReported[0].find(value), std::string::npos) << gReported[0];
  }
  datanumber::SetReporter(nullptr);
}

// The bounds leave the demo's own effects as they were authored: nothing is
// bounded as they are read, and no emitter comes near the pixels it may
// cover, so none is ever refused a particle.
TEST_F(LibraryTest, TheDemosEffectsAreWellWithinTheBounds) {
  datanumber::SetReporter([](const char* line) { gReported.push_back(line); });
  gReported.clear();
  for (const char* file : {"effects.xml", "hints.xml", "library.xml", "quest.xml"}) {
    SCOPED_TRACE(file);
    path = std::string(QX_SOURCE_DIR) + "/data/particles/" + file;
    LoadAll();
    ASSERT_FALSE(loaded.empty());
    for (HMEMITTER h : loaded) {
      L().Magic_Restart(h);
      double most = 0;
      for (int i = 0; i < 600; ++i) {  // ten seconds at 60 frames a second
        L().Magic_Update(h, 1000.0 / 60);
        most = std::max(most, Covered(h));
      }
      // Even the busiest frame must stay under a tenth of kFillBudget.
      EXPECT_LT(most, kFillBudget / 10) << L().Magic_GetEmitterName(h);
    }
    for (HMEMITTER h : loaded) L().Magic_UnloadEmitter(h);
    loaded.clear();
    L().Magic_CloseAllFiles();
  }
  // The streamed gReported[0] is only evaluated when the check fails, which is when the vector is
  // non-empty.
  EXPECT_TRUE(gReported.empty()) << gReported[0];
  datanumber::SetReporter(nullptr);
}

TEST_F(LibraryTest, FilesWithMoreThanTheLibraryHoldsAreRefused) {
  auto repeated = [](const std::string& open, const std::string& item, int n, const std::string& close) {
    std::string text = open;
    for (int i = 0; i < n; ++i) text += item;
    return text + close;
  };
  const struct {
    const char* name;
    std::string text;
    bool opens;
  } cases[] = {
      {"1024 emitters", repeated("<effects>", "<emitter name='e'/>", 1024, "</effects>"), true},
      {"1025 emitters", repeated("<effects>", "<emitter name='e'/>", 1025, "</effects>"), false},
      {"1025 folders", repeated("<effects>", "<folder name='f'/>", 1025, "</effects>"), false},
      {"17 layers", repeated("<effects><emitter name='e'>", "<layer/>", 17, "</emitter></effects>"), false},
      {"33 types", repeated("<effects><emitter name='e'>", "<particles/>", 33, "</emitter></effects>"), false},
      {"33 frames", repeated("<effects><emitter name='e'><particles texture='a.png'>", "<frame file='b.png'/>", 32,
                             "</particles></emitter></effects>"),
       false},
  };
  for (const auto& c : cases) {
    const std::string file = dir / "many.xml";
    std::ofstream(file) << c.text;
    HMFILE handle = 0;
    EXPECT_EQ(L().Magic_OpenFile(file.c_str(), &handle), c.opens ? MAGIC_SUCCESS : MAGIC_ERROR) << c.name;
  }
}

TEST_F(LibraryTest, AOneShotEmitterEndsWhenItsLastParticleDies) {
  LoadAll();
  // This is the top-level burst: 0.5 s of emission at loop 0, with particles living 0.25 s.
  const HMEMITTER h = Named("burst", 1);
  L().Magic_SetLoopMode(h, 0);
  // InInterval is false until Restart starts the emitter.
  EXPECT_FALSE(L().Magic_InInterval(h));
  L().Magic_Restart(h);
  EXPECT_TRUE(L().Magic_InInterval(h));
  int steps = 0;
  while (L().Magic_Update(h, 50) && steps < 100) ++steps;
  // 0.5 s of emission, then 0.25 s of life: about fifteen 50-ms steps.
  EXPECT_GE(steps, 13);
  EXPECT_LE(steps, 16);
  EXPECT_FALSE(L().Magic_InInterval(h));
  EXPECT_EQ(LiveParticles(h), 0);
}

TEST_F(LibraryTest, InterruptStopsEmissionAndEndsOnceParticlesDie) {
  LoadAll();
  const HMEMITTER h = Named("glow");
  L().Magic_Restart(h);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(L().Magic_Update(h, 100));
  ASSERT_GT(LiveParticles(h), 0);
  // glow loops, so only the interrupt lets it end. It ends once its particles have died.
  L().Magic_SetInterrupt(h, true);
  EXPECT_TRUE(L().Magic_IsInterrupt(h));
  int steps = 0;
  while (L().Magic_Update(h, 100) && steps < 100) ++steps;
  EXPECT_LT(steps, 100);
  EXPECT_EQ(LiveParticles(h), 0);
}

TEST_F(LibraryTest, SimulationRepeatsAndCopiesKeepNameAndTextureIds) {
  LoadAll();
  const HMEMITTER h = Named("glow");
  auto positions = [&](HMEMITTER e) {
    std::vector<float> out;
    const HMEMITTER sub = L().Magic_GetEmitter(e, 0);
    L().Magic_LockParticlesType(sub, 0);
    while (const MAGIC_PARTICLE* p = L().Magic_GetNextParticle()) out.push_back(p->x + p->y);
    L().Magic_UnlockParticlesType();
    return out;
  };
  L().Magic_Restart(h);
  for (int i = 0; i < 5; ++i) L().Magic_Update(h, 100);
  const std::vector<float> first = positions(h);
  L().Magic_Restart(h);
  for (int i = 0; i < 5; ++i) L().Magic_Update(h, 100);
  // Restarting and repeating the same steps gives the same positions, so the simulation does not
  // vary between runs.
  EXPECT_EQ(positions(h), first);
  ASSERT_FALSE(first.empty());

  L().Magic_LockParticlesType(L().Magic_GetEmitter(h, 0), 0);
  L().Magic_SetTextureID(7);
  L().Magic_UnlockParticlesType();
  HMEMITTER copy = 0;
  L().Magic_DuplicateEmitter(h, &copy);
  // The copy is added to `loaded` so TearDown unloads it.
  loaded.push_back(copy);
  EXPECT_STREQ(L().Magic_GetEmitterName(copy), "glow");
  L().Magic_LockParticlesType(L().Magic_GetEmitter(copy, 0), 0);
  EXPECT_EQ(L().Magic_GetTextureID(), 7);
  // Texture 1 of glow's first type is its extra frame, b.png.
  EXPECT_STREQ(L().Magic_GetTexture(1)->file, "b.png");
  L().Magic_UnlockParticlesType();
  // The copy starts with the original's live particles at the moment it was copied.
  EXPECT_EQ(positions(copy), first);
}

TEST_F(LibraryTest, PositionModeDecidesWhetherLiveParticlesMove) {
  LoadAll();
  const HMEMITTER h = Named("glow");
  auto firstX = [&] {
    L().Magic_LockParticlesType(L().Magic_GetEmitter(h, 0), 0);
    const MAGIC_PARTICLE* p = L().Magic_GetNextParticle();
    // NaN stands in for "no particle" and never equals anything, so an empty emitter fails the
    // checks below.
    const float x = p ? p->x : NAN;
    L().Magic_UnlockParticlesType();
    return x;
  };
  L().Magic_Restart(h);
  for (int i = 0; i < 3; ++i) L().Magic_Update(h, 100);
  const float before = firstX();
  L().Magic_SetEmitterPositionMode(h, false);
  L().Magic_SetEmitterPosition(h, 300, 100);
  // With the mode off, moving the emitter leaves live particles where they were.
  EXPECT_FLOAT_EQ(firstX(), before);
  L().Magic_SetEmitterPositionMode(h, true);
  L().Magic_SetEmitterPosition(h, 350, 100);
  // With the mode on, moving from 300 to 350 shifts live particles by the same 50.
  EXPECT_FLOAT_EQ(firstX(), before + 50);
}

TEST_F(LibraryTest, EveryTypeHasOneAtlasWithOrWithoutPacking) {
  LoadAll();
  const HMEMITTER h = Named("glow");
  auto texture = [&](int layer, int type, int index) {
    L().Magic_LockParticlesType(L().Magic_GetEmitter(h, layer), type);
    const MAGIC_TEXTURE t = *L().Magic_GetTexture(index);
    const int32_t id = L().Magic_GetTextureID();
    L().Magic_UnlockParticlesType();
    return std::make_pair(id, t);
  };
  // Unpacked: a strip of the type's frames, atlas numbers in load order.
  auto [id0, a] = texture(0, 0, 1);
  // Unpacked, the first type's two 16 x 16 frames sit side by side in a 32 x 16 strip, so frame 1
  // spans u from 0.5 to 1.
  EXPECT_EQ(a.atlas_width, 32);
  EXPECT_EQ(a.atlas_height, 16);
  EXPECT_FLOAT_EQ(a.left, 0.5f);
  EXPECT_FLOAT_EQ(a.right, 1.0f);
  EXPECT_GE(id0, 0);
  // Packed: every type of the session shares a 64 x 64 atlas, one pixel apart.
  L().Magic_CreateAtlases(64, 64, 1, 0.1f);
  auto [p0, first] = texture(0, 0, 0);
  auto [p1, second] = texture(0, 1, 0);
  auto [p2, third] = texture(1, 0, 0);
  EXPECT_EQ(p0, p1);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(first.atlas_width, 64);
  EXPECT_FLOAT_EQ(first.left, 0);
  // No room beside the 32-wide first strip: the next shelf, one pixel down.
  EXPECT_FLOAT_EQ(second.left, 0);
  // 32 + 1 + 32 = 65 exceeds 64, so the second strip starts a shelf lower, at 16 + 1 = 17 pixels.
  EXPECT_FLOAT_EQ(second.top, 17.0f / 64);
  EXPECT_FLOAT_EQ(third.left, 33.0f / 64);
  // The 4 x 4 third type fits beside the second strip on the same shelf, at x = 32 + 1 = 33.
  EXPECT_FLOAT_EQ(third.top, 17.0f / 64);
}

TEST(ParticleRectangle, FrameSizeTimesParticleSizeTurnedByTheAngle) {
  MAGIC_TEXTURE t;
  t.frame_width = 10;
  t.frame_height = 4;
  MAGIC_PARTICLE p;
  p.x = 100;
  p.y = 50;
  p.size = 2;
  const MAGIC_PARTICLE_VERTEXES* r = GetMagicLibrary().Magic_GetParticleRectangle(&p, &t);
  EXPECT_FLOAT_EQ(r->x1, 90);
  EXPECT_FLOAT_EQ(r->y1, 46);
  EXPECT_FLOAT_EQ(r->x3, 110);
  // A 10 x 4 frame at size 2 covers 20 x 8 centred on (100, 50), so its corners are at (90, 46)
  // and (110, 54).
  EXPECT_FLOAT_EQ(r->y3, 54);
  p.angle = 90;
  r = GetMagicLibrary().Magic_GetParticleRectangle(&p, &t);
  EXPECT_NEAR(r->x1, 104, 1e-4);
  // At 90 degrees the corner offset (-10, -4) turns to (4, -10), which puts corner 1 at (104, 40).
  EXPECT_NEAR(r->y1, 40, 1e-4);
}

}  // namespace
