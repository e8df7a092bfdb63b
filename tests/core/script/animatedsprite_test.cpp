// Animated sprites played by their scripts on a hand-driven clock and task
// list: frame timing, fades, pausing, restarting, stopping from inside, and
// how the sprite's bounds and drawing follow the current frame.
#include "core/script/animatedsprite.h"

#include <gtest/gtest.h>

#include "core/files/xmlnode.h"
#include "core/graphics/animatedtexture.h"
#include "core/runtime/task.h"
#include "core/script/script.h"
#include "tests/core/graphics/sprites/spritetesting.h"
#include "tests/core/runtime/faketime.h"

namespace {

class AnimatedSpriteTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    TAnimatedSprite::SetTaskListForTests(&tasks);
    ASSERT_TRUE(MakeImage(files / "sheet.png", "64x32 --kind rgba"));
  }
  void TearDown() override {
    tasks.Clear();
    TAnimatedSprite::SetTaskListForTests(nullptr);
    SpriteTest::TearDown();
  }
  // An animation of `frames` frames 16 wide with the script (the default one
  // when empty).
  std::shared_ptr<TAnimatedTexture> Anim(const std::string& name, int frames, const std::string& script = "") {
    std::string xml = "<sequence><img name=\"sheet.png\"/><framelist>";
    for (int i = 0; i < frames; ++i) {
      xml += "<frame x=\"" + std::to_string(16 * (i % 4)) + "\" y=\"0\" w=\"16\" h=\"32\" regx=\"4\" regy=\"6\"/>";
    }
    xml += "</framelist>";
    if (!script.empty()) xml += "<script luascript=\"" + XmlEncode(script) + "\"/>";
    xml += "</sequence>";
    files.Write(name + ".xml", xml);
    return TAnimatedTexture::GetWithMask(Name(name).c_str(), "", "");
  }
  std::shared_ptr<TAnimatedSprite> Sprite(const std::shared_ptr<TAnimatedTexture>& texture) {
    auto s = TAnimatedSprite::Create(0);
    s->SetTexture(texture);
    return s;
  }
  // Moves the clock a millisecond at a time, running the tasks each time.
  void RunFor(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) {
      time.Advance(1);
      tasks.Run(0);
    }
  }

  FakeTime time;
  TTaskList tasks;
};

TEST_F(AnimatedSpriteTest, DefaultScriptShowsEachFrameFor60Milliseconds) {
  auto texture = Anim("walk", 3);
  ASSERT_NE(texture, nullptr);
  auto s = Sprite(texture);
  EXPECT_EQ(s->GetAnimationTexture(), texture);
  s->Play("DoAnim");
  EXPECT_EQ(s->GetCurrentFrame(), 0);
  EXPECT_TRUE(s->IsPlaying(0));
  RunFor(59);
  EXPECT_EQ(s->GetCurrentFrame(), 0);
  RunFor(1);
  EXPECT_EQ(s->GetCurrentFrame(), 1);
  RunFor(60);
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  EXPECT_TRUE(s->IsPlaying(0));
  RunFor(60);  // the last wait ends, and the coroutine with it
  EXPECT_FALSE(s->IsPlaying(0));
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  RunFor(500);
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  // Scripts run later also search the animation's folder.
  const std::string folder = Name("");
  EXPECT_EQ(TScript::GetSearchPath(), "?;?.lua;scripts/?;scripts/?.lua;" + folder + "?;" + folder + "?.lua");
}

TEST_F(AnimatedSpriteTest, FadeOutStepsTheSpriteAlphaWithTheFrames) {
  auto s = Sprite(Anim("fade", 3, "function DoAnim() fadeout(3); frames{1, 2, 3} end"));
  s->Play("DoAnim");
  const float alphas[3] = {2.0f / 3, 1.0f / 3, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s->GetCurrentFrame(), i);
    EXPECT_NEAR(s->params.alpha, alphas[i], 1e-6) << i;
    RunFor(16);
  }
}

TEST_F(AnimatedSpriteTest, LoopsPlayTheirListAgainThenEnd) {
  auto s = Sprite(Anim("pingpong", 3, "function L() delay(10); loop(2, {1, 2, 3, 2}); SetCurrentFrame(0) end"));
  s->Play("L");
  std::string seen = std::to_string(s->GetCurrentFrame());
  for (int i = 0; i < 8; ++i) {
    RunFor(10);
    seen += " " + std::to_string(s->GetCurrentFrame());
  }
  EXPECT_EQ(seen, "0 1 2 1 0 1 2 1 0");
  EXPECT_FALSE(s->IsPlaying(0));
}

TEST_F(AnimatedSpriteTest, PlayRestartsOnANewThread) {
  auto s = Sprite(Anim("walk", 3));
  s->Play("DoAnim");
  RunFor(60);
  EXPECT_EQ(s->GetCurrentFrame(), 1);
  s->Play("DoAnim");
  EXPECT_EQ(s->GetCurrentFrame(), 0);
  RunFor(59);
  EXPECT_EQ(s->GetCurrentFrame(), 0);
  RunFor(1);
  EXPECT_EQ(s->GetCurrentFrame(), 1);
  // The base state and its globals are kept between plays.
  TScript* base = s->GetData().baseScript;
  s->Play("DoAnim");
  EXPECT_EQ(s->GetData().baseScript, base);
  EXPECT_NE(s->GetData().retiredThread, nullptr);
}

TEST_F(AnimatedSpriteTest, WaitWithoutTimeHoldsUntilResumed) {
  auto s = Sprite(Anim("hold", 3, "function Hold() SetCurrentFrame(1); WaitLuaNextFrame(); SetCurrentFrame(2) end"));
  s->Play("Hold");
  EXPECT_EQ(s->GetCurrentFrame(), 1);
  RunFor(1000);
  EXPECT_EQ(s->GetCurrentFrame(), 1);
  EXPECT_TRUE(s->IsPlaying(0));
  s->Pause(false, 0);
  RunFor(1);
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  EXPECT_FALSE(s->IsPlaying(0));
}

TEST_F(AnimatedSpriteTest, PauseHoldsTheAnimationAndReachesChildren) {
  auto parent = Sprite(Anim("walk", 3));
  auto child = Sprite(Anim("long", 8));
  parent->AddChild(child);
  child->Play("DoAnim");
  // A parent that plays nothing does not pass a pause on.
  parent->Pause(true, -1);
  RunFor(60);
  EXPECT_EQ(child->GetCurrentFrame(), 1);
  EXPECT_FALSE(parent->IsPlaying(0));
  EXPECT_TRUE(parent->IsPlaying(-1));
  EXPECT_TRUE(parent->IsPlaying(1));
  // Once it has a thread, it does, to the depth.
  parent->Play("");
  parent->Pause(true, 0);
  RunFor(60);
  EXPECT_EQ(child->GetCurrentFrame(), 2);
  parent->Pause(true, 1);
  RunFor(1000);
  EXPECT_EQ(child->GetCurrentFrame(), 2);
  EXPECT_TRUE(child->IsPlaying(0));  // held in its wait
  parent->Pause(false, -1);
  RunFor(1);
  EXPECT_EQ(child->GetCurrentFrame(), 3);
  RunFor(59);
  EXPECT_EQ(child->GetCurrentFrame(), 3);
  RunFor(1);
  EXPECT_EQ(child->GetCurrentFrame(), 4);
}

TEST_F(AnimatedSpriteTest, ScriptFunctionsActOnTheSprite) {
  auto texture = Anim("fns", 3,
                      "function R() SetCurrentFrame(Random(5, 6)); SetLayer(7); SetAlpha(0.25) end\n"
                      "function F() SetCurrentFrame(-2) end\n"
                      "function Q() SetCurrentFrame(Random(9, 3) + Random(4, 4)) end\n");
  auto s = Sprite(texture);
  s->Play("R");
  EXPECT_EQ(s->GetCurrentFrame(), 5);  // stored, though the texture has 3 frames
  EXPECT_EQ(texture->GetFrame(), 0);   // not selected on the texture
  EXPECT_EQ(s->GetLayer(), 7);
  EXPECT_FLOAT_EQ(s->params.alpha, 0.25f);
  s->Play("F");
  EXPECT_EQ(s->GetCurrentFrame(), 5);  // below -1: ignored
  s->Play("Q");
  EXPECT_EQ(s->GetCurrentFrame(), 13);  // empty and reversed ranges give their low end
  s->SetCurrentFrame(-1);
  EXPECT_EQ(texture->GetFrame(), -1);
  s->SetCurrentFrame(2);
  EXPECT_EQ(texture->GetFrame(), 2);
}

TEST_F(AnimatedSpriteTest, DieStopsBothScriptsAndKeepsTheFrame) {
  auto s = Sprite(Anim("die", 3,
                       "function D() SetCurrentFrame(1); Die(); SetCurrentFrame(2); WaitLuaNextFrame(10); "
                       "SetCurrentFrame(0) end"));
  s->Play("D");
  EXPECT_EQ(s->GetCurrentFrame(), 2);  // the coroutine runs on to its wait
  EXPECT_EQ(s->GetData().baseScript, nullptr);
  EXPECT_EQ(s->GetData().threadScript, nullptr);
  EXPECT_FALSE(s->IsPlaying(0));
  RunFor(100);
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  // The next play builds a new state.
  s->Play("D");
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  EXPECT_EQ(tasks.Count(), 0u);
}

TEST_F(AnimatedSpriteTest, RemovingItselfMayDropTheLastReference) {
  auto texture = Anim("gone", 3,
                      "function G() WaitLuaNextFrame(5); RemoveSprite(); SetCurrentFrame(1); SetAlpha(0); "
                      "WaitLuaNextFrame(5); SetCurrentFrame(2) end");
  auto parent = TSprite::Create(0);
  std::weak_ptr<TAnimatedSprite> weak;
  {
    auto child = Sprite(texture);
    weak = child;
    parent->AddChild(child);
    child->Play("G");
  }
  EXPECT_FALSE(weak.expired());
  RunFor(5);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(parent->GetChildren().empty());
  RunFor(20);
  EXPECT_EQ(tasks.Count(), 0u);
  // A sprite dropped in the middle of a draw-free frame leaves nothing running.
  {
    auto s = Sprite(texture);
    s->Play("G");
  }
  RunFor(20);
  EXPECT_EQ(tasks.Count(), 0u);
}

TEST_F(AnimatedSpriteTest, RunLoadsAnotherAnimationWithoutChangingTheDrawnTexture) {
  auto other = Anim("other", 4, "function Spin() frames{4} end");
  ASSERT_NE(other, nullptr);
  auto texture = Anim("main", 2,
                      "function DoAnim() run{'" + Name("other") + "', anim = 'Spin'} end\n"
                      "function Missing() ok = Load('" + Name("none") + "', '', ''); SetCurrentFrame(ok and 1 or 0) end");
  auto s = Sprite(texture);
  s->Play("DoAnim");
  EXPECT_EQ(s->GetAnimationTexture(), other);
  EXPECT_EQ(s->GetTexture(), texture);
  EXPECT_EQ(s->GetCurrentFrame(), 3);
  s->Play("Missing");
  EXPECT_EQ(s->GetAnimationTexture(), nullptr);
  EXPECT_EQ(s->GetCurrentFrame(), 0);
}

TEST_F(AnimatedSpriteTest, FailuresAreLogged) {
  auto s = Sprite(Anim("bad", 2, "function DoAnim( frames{1} end"));
  s->Play("DoAnim");
  EXPECT_TRUE(log.Contains("DoLuaString Lua Error: "));
  EXPECT_TRUE(log.Contains("when parsing"));
  EXPECT_TRUE(log.Contains("TAnimatedSprite::Play: lua_resume error: "));
  s->Play("NoSuchFunction");
  EXPECT_FALSE(s->IsPlaying(0));
  // Without an animation texture nothing starts.
  auto bare = TAnimatedSprite::Create(0);
  bare->Play("DoAnim");
  EXPECT_EQ(bare->GetData().baseScript, nullptr);
  EXPECT_EQ(bare->GetData().threadScript, nullptr);
  // A wait inside a protected call cannot yield: it returns.
  auto p = Sprite(Anim("pcall", 3, "function P() pcall(WaitLuaNextFrame, 10); SetCurrentFrame(2) end"));
  p->Play("P");
  EXPECT_EQ(p->GetCurrentFrame(), 2);
}

// An animation whose script failed has nothing to resume: a pause and its
// end leave it alone, and its error is logged once.
TEST_F(AnimatedSpriteTest, AFailedAnimationIsNotResumedAfterAPause) {
  auto s = Sprite(Anim("fails", 3, "function Bad() SetCurrentFrame(1); local t = nil; t.x = 1 end"));
  s->Play("Bad");
  EXPECT_EQ(s->GetCurrentFrame(), 1);
  EXPECT_FALSE(s->IsPlaying(0));
  s->Pause(true, 0);
  s->Pause(false, 0);
  RunFor(100);
  EXPECT_TRUE(log.Contains("attempt to index local `t'"));
  EXPECT_FALSE(log.Contains("non-suspended"));
}

TEST_F(AnimatedSpriteTest, BoundsAndDrawingFollowTheCurrentFrame) {
  auto texture = Anim("walk", 3);
  auto a = Sprite(texture), b = Sprite(texture);
  a->params = TDrawParams(TVec2(100, 100), 1, 1, 0);
  TPixelRect r;
  // Registration (4, 6) lands on the position.
  EXPECT_TRUE(a->GetBounds(r, TDrawParams()) == TPixelRect(96, 94, 112, 126));
  EXPECT_EQ(a->params.flags, 0);
  EXPECT_FLOAT_EQ(a->params.origin.x, 4);
  a->params.flags = TDrawParams::kMirrorX;
  EXPECT_TRUE(a->GetBounds(r, TDrawParams()) == TPixelRect(88, 94, 104, 126));
  EXPECT_EQ(a->params.flags, TDrawParams::kMirrorX);
  EXPECT_TRUE(a->HitTest({88, 94}, TDrawParams(), -1));
  EXPECT_FALSE(a->HitTest({104, 94}, TDrawParams(), -1));
  // Two sprites on one texture each draw their own frame.
  a->SetCurrentFrame(1);
  b->SetCurrentFrame(2);
  device()->draws.clear();
  ASSERT_TRUE(BeginFrame());
  a->Draw(TDrawParams());
  b->Draw(TDrawParams());
  EndFrame();
  ASSERT_EQ(device()->draws.size(), 2u);
  const float sw = float(texture->GetData()->surfaceWidth);
  float ua = 1e9f, ub = 1e9f;
  for (const TLVertex& v : Quad(0)) ua = std::min(ua, v.u * sw);
  for (const TLVertex& v : Quad(1)) ub = std::min(ub, v.u * sw);
  EXPECT_FLOAT_EQ(ua, 16);
  EXPECT_FLOAT_EQ(ub, 32);
  // A plain texture is drawn but gives no animation.
  auto plain = TTexture::Get(Name("sheet.png").c_str());
  a->SetTexture(plain);
  EXPECT_EQ(a->GetAnimationTexture(), nullptr);
  EXPECT_EQ(TAnimatedSprite::Cast(a), a);
  EXPECT_EQ(TAnimatedSprite::Cast(TSprite::Create(0)), nullptr);
  EXPECT_TRUE(a->IsKindOf(TSprite::ClassId()));
}

}  // namespace
