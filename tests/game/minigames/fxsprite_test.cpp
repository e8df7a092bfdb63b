/*
 * Tests TFxSprite particle effects and the TFxSpriteAnimTask that steps them. Each test creates an
 * effect from a script, given either as inline Lua text or as a path, and registers it with a
 * task. It draws the effect, advances the framework time and ticks the task. It then reads globals
 * from the effect's Lua state to see how many times its Update ran, or inspects its particle
 * system, children and transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/particles/luaparticlesystem.h"
#include "core/runtime/clock.h"
#include "core/script/script.h"
#include "game/minigames/fxsprite.h"
#include "lua/lua.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

// Counts its updates; ends itself when told to.
const char* const kCounting =
    "SetNumParticles(1); gUpdates = 0; gEnd = false\n"
    "function Update(s) gUpdates = gUpdates + 1; if gEnd then Done() end end";

// Pushes the named global, converts it with lua_tonumber and pops it again, so the Lua stack is
// left as it was. A missing or non-numeric global reads as 0.
double Global(TFxSprite& fx, const char* name) {
  qxlua::lua_State* L = fx.GetSystem()->GetScript()->GetState();
  qxlua::lua_getglobal(L, name);
  const double value = qxlua::lua_tonumber(L, -1);
  qxlua::lua_pop(L, 1);
  return value;
}

// Advance, WriteFile and the log helpers used below come from MiniGameTest.
class FxSpriteTest : public MiniGameTest {};

// Each case pairs an elapsed delta with the expected count of 12 ms script updates. 10 ms gives 0,
// 15 gives floor(15/12) = 1, 24 gives 2 and 48 gives 4, while 100 would give 8 but is capped at 4.
// Every case starts from a fresh task and effect, so its count starts at 0.
TEST_F(FxSpriteTest, TicksAdvanceWholeTwelveMillisecondStepsAtMostFour) {
  struct Case {
    uint32_t delta;
    double steps;
  };
  const Case cases[] = {{10, 0}, {12, 1}, {15, 1}, {24, 2}, {48, 4}, {100, 4}};
  for (const Case& c : cases) {
    TFxSpriteAnimTask task;
    auto fx = TFxSprite::Create(1, kCounting, &task);
    // Only drawn effects advance, so the effect is drawn before any time passes.
    fx->Draw(TDrawParams());
    Advance(c.delta);
    // Tick reports true while the task still has a live effect.
    EXPECT_TRUE(task.Tick());
    EXPECT_EQ(Global(*fx, "gUpdates"), c.steps) << c.delta;
    // The remainder is dropped: the next 10 ms advance nothing.
    Advance(10);
    task.Tick();
    EXPECT_EQ(Global(*fx, "gUpdates"), c.steps) << c.delta;
  }
}

// The shared task outlives the window whose clock it ran on: once it has
// left that clock, the clock may go and the task runs on, on the
// framework time, its effects still stepping.
TEST_F(FxSpriteTest, ATaskThatLeftAWindowsClockRunsOnWithoutIt) {
  // The clock is heap-owned so that reset can destroy it while the task keeps running.
  auto clock = std::make_unique<TClock>();
  clock->Start();
  TClock other;
  TFxSpriteAnimTask task;
  auto fx = TFxSprite::Create(1, kCounting, &task);
  fx->Draw(TDrawParams());
  task.SetClock(clock.get());
  task.Schedule(15, true, true, false);
  // Leaving a clock the task is not on changes nothing. Only leaving the clock it is on clears
  // GetClock, and the task stays scheduled.
  task.LeaveClock(&other);
  EXPECT_EQ(task.GetClock(), clock.get());
  task.LeaveClock(clock.get());
  EXPECT_EQ(task.GetClock(), nullptr);
  EXPECT_TRUE(task.IsScheduled());
  clock.reset();
  // With the window clock destroyed, 24 ms of framework time still yields two 12 ms steps, so
  // gUpdates reaches 2.
  Advance(24);
  EXPECT_TRUE(task.ShouldRun(0));
  EXPECT_TRUE(task.Run());
  EXPECT_EQ(Global(*fx, "gUpdates"), 2);
}

// Both effects share one task under one parent. Drawing the parent reaches only the visible child,
// so five ticks of 15 ms give the drawn effect 5 updates and the hidden one none.
TEST_F(FxSpriteTest, OnlyDrawnEffectsAdvanceAndDoneOnesLeaveTheirParent) {
  TFxSpriteAnimTask task;
  auto parent = TSprite::Create(0);
  auto drawn = TFxSprite::Create(0, kCounting, &task);
  auto hidden = TFxSprite::Create(0, kCounting, &task);
  parent->AddChild(drawn);
  parent->AddChild(hidden);
  hidden->SetVisible(false);
  parent->Draw(TDrawParams());
  for (int i = 0; i < 5; ++i) {
    Advance(15);
    task.Tick();
  }
  EXPECT_EQ(Global(*drawn, "gUpdates"), 5);
  EXPECT_EQ(Global(*hidden, "gUpdates"), 0);
  // With gEnd set, the next Update calls Done(). The tick after that takes the done effect off its
  // parent, leaving one child and one live effect.
  drawn->RunScript("gEnd = true");
  Advance(15);
  task.Tick();  // its script says it is done
  Advance(15);
  task.Tick();
  EXPECT_EQ(parent->GetChildren().size(), 1u);
  EXPECT_EQ(task.GetLiveCount(), 1u);
  EXPECT_TRUE(drawn->GetSystem()->IsDone());  // the owner's reference keeps it
  // Without live effects the task ends.
  hidden.reset();
  // The hidden effect stays alive until both the test's pointer and the parent's child list have
  // dropped it.
  parent->DetachChildren();
  Advance(15);
  EXPECT_FALSE(task.Tick());
}

// Before any draw, the locus has x 400 and the up vector is (0, -1). Drawing composes the effect's
// translation with the parent's, giving 10 + 100 = 110 and 20 + 200 = 220. Rotating by about 90
// degrees turns up onto the x axis; its sign is not checked.
TEST_F(FxSpriteTest, LocusAndUpFollowTheDrawnTransform) {
  TFxSpriteAnimTask task;
  auto fx = TFxSprite::Create(0, kCounting, &task);
  EXPECT_FLOAT_EQ(fx->GetLocus().X(), 400);
  EXPECT_FLOAT_EQ(fx->GetUp().Y(), -1);
  // Row 2 of the transform holds its translation.
  fx->params.transform.row[2] = TVec3{10, 20, 1};
  TDrawParams parent;
  parent.transform.row[2] = TVec3{100, 200, 1};
  fx->Draw(parent);
  EXPECT_FLOAT_EQ(fx->GetLocus().X(), 110);
  EXPECT_FLOAT_EQ(fx->GetLocus().Y(), 220);
  EXPECT_FLOAT_EQ(fx->GetUp().X(), 0);
  EXPECT_FLOAT_EQ(fx->GetUp().Y(), -1);
  fx->params.transform.Rotate(1.5707964f);
  fx->Draw(TDrawParams());
  EXPECT_NEAR(std::fabs(fx->GetUp().X()), 1, 1e-5);
  EXPECT_NEAR(fx->GetUp().Y(), 0, 1e-5);
}

// Paths in CreateFx resolve under the creator's root folder: for "shooter/fx/spin10.lua" the root
// is "shooter", so 'fx/a.lua' loads as "shooter/fx/a.lua". The x, y and layer fields set the
// child's translation and layer.
TEST_F(FxSpriteTest, ChildEffectsLoadUnderTheCreatorsRootFolder) {
  WriteFile("shooter/fx/a.lua", "SetNumParticles(1); gChild = 1");
  WriteFile("shooter/fx/spin10.lua",
            "SetNumParticles(1)\nCreateFx{ x = 5, y = 6, layer = 1, spec = 'fx/a.lua' }");
  TFxSpriteAnimTask task;
  auto fx = TFxSprite::Create(1, "shooter/fx/spin10.lua", &task);
  EXPECT_EQ(fx->GetScriptRoot(), "shooter");
  ASSERT_EQ(fx->GetChildren().size(), 1u);
  auto child = std::static_pointer_cast<TFxSprite>(fx->GetChildren()[0]);
  EXPECT_EQ(child->GetScriptName(), "shooter/fx/a.lua");
  EXPECT_EQ(child->GetLayer(), 1);
  EXPECT_FLOAT_EQ(child->params.transform.row[2].x, 5);
  EXPECT_FLOAT_EQ(child->params.transform.row[2].y, 6);
  EXPECT_EQ(Global(*child, "gChild"), 1);
  EXPECT_EQ(task.GetLiveCount(), 1u);  // children go to the shared task
  // A parent that is gone is refused.
  LogCapture log;
  // With gParent cleared, CreateFx finds no live effect to attach to, so it logs the refusal and
  // adds no child.
  fx->RunScript("gParent = nil; CreateFx{ spec = 'fx/a.lua' }");
  EXPECT_EQ(fx->GetChildren().size(), 1u);
  EXPECT_TRUE(log.Contains("no live effect"));
}

// Load with false keeps the Lua state, so gStarsActive is still false, gKept becomes 1 and the
// effect stays placed. Load with true resets the state, so gStarsActive is nil and gKept becomes
// 2, and it clears the placement from the earlier Draw. A script that cannot be loaded is logged
// and does not raise the task's live count.
TEST_F(FxSpriteTest, ReloadingKeepsTheScriptStateAndAResetClearsIt) {
  TFxSpriteAnimTask task;
  auto fx = TFxSprite::Create(1, "SetNumParticles(1); gStarsActive = false", &task);
  fx->Draw(TDrawParams());
  ASSERT_TRUE(fx->Load("gKept = gStarsActive == false and 1 or 0", nullptr, false));
  EXPECT_EQ(Global(*fx, "gKept"), 1);
  EXPECT_TRUE(fx->IsPlaced());
  ASSERT_TRUE(fx->Load("SetNumParticles(1); gKept = gStarsActive == nil and 2 or 0", nullptr, true));
  EXPECT_EQ(Global(*fx, "gKept"), 2);
  EXPECT_FALSE(fx->IsPlaced());
  LogCapture log;
  auto broken = TFxSprite::Create(1, "missing/effect.lua", &task);
  EXPECT_TRUE(log.Contains("effect script \"missing/effect.lua\" cannot be loaded"));
  EXPECT_EQ(task.GetLiveCount(), 1u);
}

// For each score value, the test copies the built demo's spin and m_ scripts into the test assets.
// It runs the spin script with stars off and expects no particles. It then loads the score script
// into the same effect, keeping the state, and switches stars on, expecting a burst of more than 3
// particles. After 100 further 15 ms ticks, particles remain only while stars are on.
TEST_F(FxSpriteTest, TheDemoEffectsBurstOnAHitAndSparkleWhileStarsAreOn) {
  const char* const values[] = {"_20", "10", "20", "30", "40", "50", "60"};
  for (const char* value : values) {
    for (const std::string& kind : {std::string("spin"), std::string("m_")}) {
      const std::string name = "shooter/fx/" + kind + value + ".lua";
      // As the build lays them out: every score's star effect is one script copied.
      std::ifstream in(std::string(QX_BINARY_DIR) + "/demo/assets/" + name);
      std::stringstream text;
      text << in.rdbuf();
      ASSERT_FALSE(text.str().empty()) << name;
      WriteFile(name, text.str());
    }
    TFxSpriteAnimTask task;
    const std::string spin = std::string("shooter/fx/spin") + value + ".lua";
    auto fx = TFxSprite::Create(1, spin.c_str(), &task);
    ASSERT_EQ(fx->GetScriptName(), spin.c_str());
    fx->RunScript("gStarsActive = false;");
    fx->Draw(TDrawParams());
    Advance(15);
    task.Tick();
    EXPECT_EQ(fx->GetSystem()->GetParticleCount(), 0) << value;
    const std::string score = std::string("shooter/fx/m_") + value + ".lua";
    ASSERT_TRUE(fx->Load(score.c_str(), &task, false)) << value;
    fx->RunScript("gStarsActive = not gStarsActive;");
    Advance(15);
    task.Tick();
    EXPECT_GT(fx->GetSystem()->GetParticleCount(), 3) << value;
    EXPECT_FALSE(fx->GetSystem()->IsDone());
    // Long after the burst the stars still glitter while they are on, and
    // not once they are off.
    for (bool on : {true, false}) {
      if (!on) fx->RunScript("gStarsActive = not gStarsActive;");
      for (int i = 0; i < 100; ++i) {
        Advance(15);
        task.Tick();
      }
      EXPECT_EQ(fx->GetSystem()->GetParticleCount() > 0, on) << value;
    }
  }
}

}  // namespace
