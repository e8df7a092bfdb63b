// Picture effects: loading, the shared clock with injected time steps, each
// elementary effect's values over time, the end rules, the turning mesh and
// the drawing on the recording fake device.
#include "game/pictures/picteff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/graphics/texture.h"
#include "tests/core/graphics/display/displaytestsupport.h"

namespace {

// Expected angles are written in terms of this constant: a rotate or rotate3D angle of 180 is
// expected to end at kPi / 2 and 360 at kPi.
constexpr float kPi = 3.1415925f;

// A texture that keeps the parameters of its draws.
class DrawParamsTexture : public TTexture {
 public:
  // The width and height it reports are the shown size that EffectPicture passes in, so the effect
  // sees a texture the size of its picture.
  DrawParamsTexture(int32_t w, int32_t h) : w_(w), h_(h) {}
  // Records each draw instead of rendering, so the draw tests can read the transform, alpha, flags
  // and origin that the effect passed.
  void Draw(const TDrawParams& params) override { draws.push_back(params); }
  int32_t GetWidth() const override { return w_; }
  int32_t GetHeight() const override { return h_; }
  std::vector<TDrawParams> draws;

 private:
  int32_t w_, h_;
};

// A picture state set up as a scene picture sets it: 100 x 50 shown at
// (20, 30), then the effect element loaded.
struct EffectPicture {
  // Every field is set before Load parses the element. Load therefore sees the texture, the shown
  // size, the source size and the zoom factor that the size cases depend on.
  explicit EffectPicture(const std::string& xml, float zoom = 1, TVec2 shown = TVec2(100, 50)) {
    texture = std::make_shared<DrawParamsTexture>(static_cast<int32_t>(shown.x), static_cast<int32_t>(shown.y));
    effect.name = "E";
    effect.basePos = TVec2(20, 30);
    effect.size = shown;
    effect.srcWidth = static_cast<int32_t>(shown.x);
    effect.srcHeight = static_cast<int32_t>(shown.y);
    effect.image.SetTexture(texture);
    effect.zoomFactor = zoom;
    effect.ResetOffset();
    doc.Parse(xml.c_str());
    // A parse error fails the test with the offending XML printed.
    EXPECT_FALSE(doc.Error()) << xml;
    // With no root element Load is skipped, and the effect keeps only the fields set above.
    if (doc.RootElement()) {
      // Load is expected to succeed for every element used here, including ones whose children are
      // all unknown names.
      EXPECT_TRUE(effect.Load(*doc.RootElement()));
    }
  }
  // Updates `steps` times by dt; the step (1-based) that first reported the
  // end, or 0.
  int Run(float dt, int steps) {
    // Stops at the first update that reports the end, so the state seen afterwards is that of step
    // i and no later step has run.
    for (int i = 1; i <= steps; ++i) {
      if (effect.Update(dt)) return i;
    }
    return 0;
  }

  // Held as a member so the parsed element lives as long as the effect loaded from it.
  TiXmlDocument doc;
  std::shared_ptr<DrawParamsTexture> texture;
  PictEff_t effect;
};

TEST(PictEffLoad, ReadsTheElementAndItsEffects) {
  EffectPicture p(R"(<E time="3" keepZOrder="1" drawOverAll="2">
                 <alpha t1="0" t2="1" al="0"/><fade t1="0" t2="9"/><size t1="0.5" t2="2" kx="2" ky="2"/>
                 <Shift t1="0" t2="5"/><shift t1="0" t2="1" shiftXY="3,4"/><move t1="2" speed="10"/>
                 <rotate t1="0" t2="1" angle="90"/><sizeAbs t1="1" t2="1.5" sizeW="10" sizeH="10"/></E>)");
  const PictEff_t& e = p.effect;
  EXPECT_FLOAT_EQ(e.time, 3);
  EXPECT_TRUE(e.keepZOrder);
  EXPECT_FALSE(e.drawOverAll);  // only 1 sets it
  // Of the eight children, fade and the capitalised Shift are not effect names, so six effects
  // load, in document order.
  ASSERT_EQ(e.effects.size(), 6u);
  EXPECT_NE(dynamic_cast<PictEff_t::AlphaEff_t*>(e.effects[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<PictEff_t::SizeEff_t*>(e.effects[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<PictEff_t::ShiftEff_t*>(e.effects[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<PictEff_t::MoveEff_t*>(e.effects[3].get()), nullptr);
  EXPECT_NE(dynamic_cast<PictEff_t::RotEff_t*>(e.effects[4].get()), nullptr);
  EXPECT_NE(dynamic_cast<PictEff_t::SizeAbsEff_t*>(e.effects[5].get()), nullptr);
  // The move has no t2, yet its duration is 0.5. Its end at 2.5 beats size at 2 and sizeAbs at
  // 1.5, so it sets endTime.
  EXPECT_FLOAT_EQ(e.effects[3]->dur, 0.5f);
  EXPECT_FLOAT_EQ(e.endTime, 2.5f);  // the move: t1 2 + 0.5
  EXPECT_TRUE(e.image.IsValid());
}

TEST(PictEffEnd, TheEndRules) {
  struct Case {
    const char* what;
    const char* xml;
    float dt;
    int endsAt;  // update that reports the end; 0: none of the 100
  } cases[] = {
      {"no children, no time", "<E/>", 0.1f, 1},
      {"unknown children only", R"(<E><spin t1="0" t2="5"/><Alpha t1="0" t2="5" al="0"/></E>)", 0.1f, 1},
      // Clock 1.25 passes the end; the effect finishes in that step.
      {"no time: past endTime and nothing started", R"(<E><size t1="0" t2="1" kx="2" ky="2"/></E>)", 0.25f, 5},
      {"time: first update after it", R"(<E time="0.35"><size t1="0" t2="9" kx="2" ky="2"/></E>)", 0.1f, 4},
      {"time ends even a cycling effect",
       R"(<E time="2"><shift t1="0" t2="1" shiftXY="10,0" needCycle="1"/></E>)", 0.25f, 9},
      {"a cycling effect without time never ends", R"(<E><shift t1="0" t2="1" shiftXY="10,0" needCycle="1"/></E>)",
       0.25f, 0},
      {"a move at speed 0 never arrives", R"(<E><move t1="0" speed="0"/></E>)", 0.1f, 0},
  };
  // Each case gets a fresh picture at (20, 30) with a move target 480 px to the right; only the
  // move cases read it. With a time limit, the update that would carry the clock past it reports
  // the end: time 0.35 at 0.1 s steps ends at step 4, and time 2 at 0.25 s steps ends at step 9.
  for (const Case& c : cases) {
    EffectPicture p(c.xml);
    p.effect.moveTarget = TVec2(500, 30);
    EXPECT_EQ(p.Run(c.dt, 100), c.endsAt) << c.what;
  }
}

TEST(PictEffEnd, ClockStaysBelowTheTimeLimit) {
  EffectPicture p(R"(<E time="1"><size t1="0" t2="5" kx="2" ky="2"/></E>)");
  EXPECT_EQ(p.Run(0.25f, 10), 5);
  // Step 5 would carry the clock to 1.25, so it is held at the limit 1.0 instead of passing it.
  EXPECT_FLOAT_EQ(p.effect.clock, 1.0f);
  const TVec2 scale = p.effect.scale;
  EXPECT_TRUE(p.effect.Update(0.25f));  // still ended; nothing stepped
  EXPECT_FLOAT_EQ(p.effect.clock, 1.0f);
  EXPECT_TRUE(p.effect.scale == scale);
}

TEST(PictEffEnd, ArrivalWithBreakAllEndsEverythingAtOnce) {
  // Distance 100 at 400 px/s: 120 px at clock 0.3, before t1 + 0.5, while a
  // long size effect still runs.
  EffectPicture p(R"(<E><size t1="0" t2="10" kx="2" ky="2"/><move t1="0" speed="400" break_all_eff="1"/></E>)");
  p.effect.moveTarget = TVec2(120, 30);
  // At 40 px per 0.1 s step the move covers 40, then 80, then 120, which passes the 100 px at step
  // 3. That is long before the size effect's t2 of 10.
  EXPECT_EQ(p.Run(0.1f, 100), 3);
  // Arrival snaps to the target rather than overshooting to 20 + 120 = 140.
  EXPECT_TRUE(p.effect.basePos == TVec2(120, 30));
  EXPECT_TRUE(p.effect.curPos == TVec2(120, 30));
  // Without break_all_eff the size effect keeps it running.
  EffectPicture q(R"(<E><size t1="0" t2="10" kx="2" ky="2"/><move t1="0" speed="400"/></E>)");
  q.effect.moveTarget = TVec2(120, 30);
  // Twenty steps reach only clock 2, far short of the size effect's t2 of 10, so no end is
  // reported.
  EXPECT_EQ(q.Run(0.1f, 20), 0);
  // The move still arrives; only the end of the whole effect waits.
  EXPECT_TRUE(q.effect.basePos == TVec2(120, 30));
}

TEST(PictEffMove, TravelsAtItsSpeedTowardsTheShiftedTarget) {
  EffectPicture p(R"(<E><move t1="0" speed="100" shiftDstX="10" shiftDstY="-40"/></E>)");
  p.effect.moveTarget = TVec2(-10, 70);  // + (10, -40) = (0, 30): 20 px left
  p.effect.Update(0.1f);                 // starts: 0.1 s at 100 px/s
  // From (20, 30), 10 px towards the target (0, 30).
  EXPECT_NEAR(p.effect.basePos.x, 10, 1e-4);
  EXPECT_NEAR(p.effect.basePos.y, 30, 1e-4);
  // The shiftDstX and shiftDstY offsets were added into moveTarget when the move started.
  EXPECT_TRUE(p.effect.moveTarget == TVec2(0, 30));
  p.effect.Update(0.15f);  // 25 px > 20: arrives
  EXPECT_TRUE(p.effect.basePos == TVec2(0, 30));
  EXPECT_TRUE(p.effect.effects[0]->finished);
  EXPECT_TRUE(p.effect.effects[0]->started);  // cleared by the next step
  p.effect.Update(0.1f);
  EXPECT_FALSE(p.effect.effects[0]->started);
  // A picture already at its target arrives at once.
  EffectPicture q(R"(<E><move t1="0" speed="0" break_all_eff="1"/></E>)");
  q.effect.moveTarget = q.effect.basePos;
  EXPECT_EQ(q.Run(0.1f, 5), 1);
}

TEST(PictEffValues, EachEffectOverTime) {
  struct Case {
    const char* what;
    const char* xml;
    float zoom;
    TVec2 shown;
    // After updates of 0.25 s: the value at 0.5 s and once it is over.
    float (*value)(const PictEff_t&);
    float half, end;
  } cases[] = {
      {"size kx 2", R"(<E><size t1="0" t2="1" kx="2" ky="3"/></E>)", 1, {100, 50},
       [](const PictEff_t& e) { return e.scale.y; }, 2, 3},
      {"size kx 2 under zoom 1.5", R"(<E><size t1="0" t2="1" kx="2" ky="3"/></E>)", 1.5f, {100, 50},
       [](const PictEff_t& e) { return e.scale.y; }, 1.25f, 1.5f},
      {"size kx 0.5 under zoom 2", R"(<E><size t1="0" t2="1" kx="0.5" ky="0.5"/></E>)", 2, {100, 50},
       [](const PictEff_t& e) { return e.scale.x; }, 0.75f, 0.5f},
      {"size kx 1 under zoom 2 keeps ky", R"(<E><size t1="0" t2="1" kx="1" ky="3"/></E>)", 2, {100, 50},
       [](const PictEff_t& e) { return e.scale.y; }, 2, 3},
      {"sizeAbs 200 x 100 on 400 x 400", R"(<E><sizeAbs t1="0" t2="1" sizeW="200" sizeH="100"/></E>)", 1,
       {400, 400}, [](const PictEff_t& e) { return e.scale.x; }, 0.625f, 0.25f},
      {"sizeAbs, other axis", R"(<E><sizeAbs t1="0" t2="1" sizeW="200" sizeH="100"/></E>)", 1, {400, 400},
       [](const PictEff_t& e) { return e.scale.y; }, 0.625f, 0.25f},
      {"rotate 180 is a quarter turn", R"(<E><rotate t1="0" t2="1" angle="180"/></E>)", 1, {100, 50},
       [](const PictEff_t& e) { return e.angle; }, kPi / 4, kPi / 2},
      {"shift", R"(<E><shift t1="0" t2="1" shiftXY="10,-20"/></E>)", 1, {100, 50},
       [](const PictEff_t& e) { return e.curPos.y; }, 20, 10},
      {"alpha to 0", R"(<E><alpha t1="0" t2="1" al="0"/></E>)", 1, {100, 50},
       [](const PictEff_t& e) { return static_cast<float>(e.alpha); }, 128, 0},
      {"alpha with an idle tail", R"(<E><alpha t1="0" t2="2" al="55" tIdle="1"/></E>)", 1, {100, 50},
       [](const PictEff_t& e) { return static_cast<float>(e.alpha); }, 155, 55},
  };
  for (const Case& c : cases) {
    EffectPicture p(c.xml, c.zoom, c.shown);
    // Start at 0.25 s (fraction 0.25), then 0.5, 0.75, 1.0, 1.25, ...
    for (int i = 0; i < 2; ++i) p.effect.Update(0.25f);
    // Each half value lies midway between the start and the end of its row. Alpha 255 to 0 gives
    // 127.5, read as 128. The idle tail leaves one active second of t2 2, so at 0.5 s alpha is 255
    // - 0.5 * 200 = 155.
    EXPECT_NEAR(c.value(p.effect), c.half, 1e-3) << c.what;
    // Ten more steps reach 3 s, past every t2 here. The 0.25 s steps land exactly on 1.0, so the
    // last applied frame is the full target.
    for (int i = 0; i < 10; ++i) p.effect.Update(0.25f);
    EXPECT_NEAR(c.value(p.effect), c.end, 1e-3) << c.what;
  }
}

TEST(PictEffValues, NothingSnapsToTheEnd) {
  // Steps of 0.3 s: the last applied frame is at 0.9 s.
  EffectPicture p(R"(<E><rotate t1="0" t2="1" angle="360"/></E>)");
  p.Run(0.3f, 10);
  // 0.9 of the full value: angle 360 maps to kPi, just as 180 maps to kPi / 2.
  EXPECT_NEAR(p.effect.angle, 0.9f * kPi / 2 * 2, 1e-4);
}

TEST(PictEffValues, AlphaWithT2ZeroIsSetAtLoad) {
  EffectPicture p(R"(<E><alpha t1="0" t2="0" al="40"/></E>)");
  EXPECT_EQ(p.effect.alpha, 40);
  EXPECT_FLOAT_EQ(p.effect.effects[0]->dur, 0);
  // Overwriting alpha after Load shows that later updates never write it again.
  p.effect.alpha = 200;
  EXPECT_EQ(p.Run(0.1f, 10), 2);
  EXPECT_EQ(p.effect.alpha, 200);  // never animates
}

TEST(PictEffValues, CyclingShiftGoesBackFromWhereItStopped) {
  EffectPicture p(R"(<E time="10"><shift t1="0" t2="1" shiftXY="10,0" needCycle="1"/></E>)");
  struct Step {
    float clock;
    float x;
  } steps[] = {
      {0.3f, 23},  // starts
      {0.6f, 26},   {0.9f, 29},
      {1.2f, 29},   // turns: starts back from 29
      {1.5f, 26},   {1.8f, 23},   {2.1f, 20},
      {2.4f, 20},   // turns again at 20: about 10 pixels back
      {2.7f, 23},
  };
  float now = 0;
  for (const Step& s : steps) {
    // Each update is the gap to the next listed clock, 0.3 s, so no sample falls exactly on a
    // turn. The x values show each run starting from where the previous one stopped: back from 29,
    // forward again from 20.
    p.effect.Update(s.clock - now);
    now = s.clock;
    EXPECT_NEAR(p.effect.curPos.x, s.x, 1e-3) << s.clock;
    EXPECT_FLOAT_EQ(p.effect.curPos.y, 30) << s.clock;
  }
}

TEST(PictEffValues, CyclingAlphaPingPongs) {
  EffectPicture p(R"(<E time="10"><alpha t1="0" t2="1" al="55" needCycle="1"/></E>)");
  std::vector<int> seen;
  for (int i = 0; i < 12; ++i) {
    p.effect.Update(0.25f);
    seen.push_back(p.effect.alpha);
  }
  // 0.25: start; 0.5..1.0 down to 55; then back up from 55, and down again.
  const std::vector<int> expected = {255, 155, 105, 55, 105, 155, 205, 255, 205, 155, 105, 55};
  // 255 to 55 over one second is 200 per second, so the 0.25 s steps move alpha by 50 each time.
  EXPECT_EQ(seen, expected);
}

TEST(PictEffDraw, PlainPictureFromTheState) {
  struct Case {
    const char* what;
    TVec2 scale;
    float angle;
    int32_t alpha;
    TVec2 position;  // the transform's translation
    float alphaDrawn;
    TVec2 origin;
    TVec2 xAxis;
  } cases[] = {
      {"plain", {1, 1}, 0, 255, {70, 55}, 1, {50, 25}, {1, 0}},
      {"uniform scale", {2, 2}, 0, 51, {70, 55}, 0.2f, {50, 25}, {2, 0}},
      {"turned", {1, 1}, kPi / 2, 255, {70, 55}, 1, {50, 25}, {0, 1}},
      {"stretched: from the corner, no turn", {2, 3}, kPi / 2, 255, {20, 30}, 1, {0, 0}, {2, 0}},
      {"alpha out of range is kept in range", {1, 1}, 0, 300, {70, 55}, 1, {50, 25}, {1, 0}},
      {"negative alpha draws transparent", {1, 1}, 0, -20, {70, 55}, 0, {50, 25}, {1, 0}},
  };
  // The origin (50, 25) is half the 100 x 50 picture, and the translation (70, 55) is basePos (20,
  // 30) plus that half, so plain and uniformly scaled pictures turn about their centre. A
  // stretched picture is drawn from its corner, with zero origin and no turn even at an angle of
  // kPi / 2.
  for (const Case& c : cases) {
    EffectPicture p("<E/>");
    p.effect.scale = c.scale;
    p.effect.angle = c.angle;
    p.effect.alpha = c.alpha;
    p.effect.Draw();
    ASSERT_EQ(p.texture->draws.size(), 1u) << c.what;
    const TDrawParams& d = p.texture->draws[0];
    // Row 2 of the transform is its translation.
    EXPECT_NEAR(d.transform.row[2].x, c.position.x, 1e-4) << c.what;
    EXPECT_NEAR(d.transform.row[2].y, c.position.y, 1e-4) << c.what;
    // Alpha is divided by 255 and held in 0..1: 51 gives 0.2, 300 gives 1 and -20 gives 0.
    EXPECT_NEAR(d.alpha, c.alphaDrawn, 1e-6) << c.what;
    EXPECT_EQ(d.flags, TDrawParams::kUseOrigin) << c.what;
    EXPECT_TRUE(d.origin == c.origin) << c.what;
    // Row 0 is the picture's x axis after scale and turn: (2, 0) for scale 2 and (0, 1) for a
    // quarter turn.
    EXPECT_NEAR(d.transform.row[0].x, c.xAxis.x, 1e-5) << c.what;
    EXPECT_NEAR(d.transform.row[0].y, c.xAxis.y, 1e-5) << c.what;
  }
}

class PictEffMeshTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The mesh tests use a real 64 x 64 render target from the display fixture rather than the
    // recording texture.
    texture = TTexture::CreateRenderTarget(64, 64, true);
    ASSERT_NE(texture, nullptr);
  }
  void TearDown() override {
    texture.reset();
    DisplayTest::TearDown();
  }
  std::unique_ptr<PictEff_t> Make(const std::string& xml) {
    auto e = std::make_unique<PictEff_t>();
    // Placed at (100, 200) with size 64, so grid x runs from 100 to 164 and y from 200 to 264.
    e->basePos = e->curPos = TVec2(100, 200);
    e->size = TVec2(64, 64);
    e->image.SetTexture(texture);
    // One document serves every Make call, so it is cleared before each parse.
    doc.Clear();
    doc.Parse(xml.c_str());
    EXPECT_TRUE(e->Load(*doc.RootElement()));
    return e;
  }
  static PictEff_t::Rot3DEff_t& Mesh(PictEff_t& e) {
    // Expects the first effect to be the rotate3D one; at() throws if no effect loaded.
    return *dynamic_cast<PictEff_t::Rot3DEff_t*>(e.effects.at(0).get());
  }
  static const TVertex& Grid(PictEff_t& e, int column, int row) {
    // The grid is stored column by column: entry column * kRows + row.
    return Mesh(e).grid[column * PictEff_t::Rot3DEff_t::kRows + row];
  }

  std::shared_ptr<TTexture> texture;
  TiXmlDocument doc;
};

TEST_F(PictEffMeshTest, TheGridTakesOverTheImage) {
  auto e = Make(R"(<E><rotate3D t1="0" t2="1" angle="360"/></E>)");
  // Load hands the picture's image to the grid effect, leaving the picture's own image empty.
  EXPECT_FALSE(e->image.IsValid());
  ASSERT_EQ(e->effects.size(), 1u);
  ASSERT_TRUE(Mesh(*e).image.IsValid());
  struct Case {
    int column, row;
    float x, y, u, v;
  } cases[] = {
      {0, 0, 100, 200, 0, 0},    {1, 0, 132, 200, 0.5f, 0}, {2, 0, 164, 200, 1, 0},
      {3, 0, 164, 200, 1, 0},    {0, 1, 100, 232, 0, 0.5f}, {2, 2, 164, 264, 1, 1},
  };
  for (const Case& c : cases) {
    const TVertex& v = Grid(*e, c.column, c.row);
    EXPECT_FLOAT_EQ(v.x, c.x) << c.column << "," << c.row;
    EXPECT_FLOAT_EQ(v.y, c.y) << c.column << "," << c.row;
    EXPECT_NEAR(v.u, c.u, 1e-6) << c.column << "," << c.row;
    EXPECT_NEAR(v.v, c.v, 1e-6) << c.column << "," << c.row;
    EXPECT_FLOAT_EQ(v.nz, 1);
  }
  // Band (c 1, r 1) fills vertices 30..35; the rest past 41 stay zero.
  const TVertex* m = Mesh(*e).mesh;
  EXPECT_FLOAT_EQ(m[30].x, 132);
  EXPECT_FLOAT_EQ(m[30].y, 232);
  EXPECT_FLOAT_EQ(m[34].x, 164);
  EXPECT_FLOAT_EQ(m[34].y, 264);
  // Of the 72 slots, the tail from 42 to 71 is left zeroed.
  for (int i = 42; i < 72; ++i) EXPECT_EQ(m[i].x + m[i].y + m[i].u, 0) << i;
}

TEST_F(PictEffMeshTest, FoldedStripsAtEitherSide) {
  struct Case {
    const char* shift;
    float x[4];
    float u[4];
  } cases[] = {
      {"16", {100, 132, 148, 148}, {0, 0.5f, 0.75f, 1}},
      {"-16", {116, 116, 132, 164}, {0, 0.25f, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    auto e = Make(std::string(R"(<E><rotate3D t1="0" t2="1" angle="0" lastColumnShiftOfTexture=")") + c.shift +
                  R"(" dx20="2" dy21="3"/></E>)");
    // A shift of 16 pulls column 2 in to 148 and stacks column 3 on it, as a strip carrying the
    // last quarter of the texture (u 0.75 to 1). A shift of -16 does the same on the left: columns
    // 0 and 1 both sit at 116, with u from 0 to 0.25.
    for (int col = 0; col < 4; ++col) {
      EXPECT_FLOAT_EQ(Grid(*e, col, 0).x, c.x[col]) << c.shift << " column " << col;
      EXPECT_NEAR(Grid(*e, col, 0).u, c.u[col], 1e-6) << c.shift << " column " << col;
    }
    // Column 3's missing drift copies column 2's only for a right-hand strip.
    const bool copies = c.shift[0] != '-';
    // The offsets also use column * 3 + row; dx20 and dy21 set column 2's rows 0 and 1.
    EXPECT_FLOAT_EQ(Mesh(*e).offsets[3 * 3 + 0].x, copies ? 2 : 0) << c.shift;
    EXPECT_FLOAT_EQ(Mesh(*e).offsets[3 * 3 + 1].y, copies ? 3 : 0) << c.shift;
  }
}

TEST_F(PictEffMeshTest, PointsDriftPerFrameAndTheNormalTurns) {
  auto e = Make(R"(<E><rotate3D t1="0" t2="2" angle="180" dx00="1" dy12="-2"/></E>)");
  e->Update(0.5f);  // starts: the grid is rebuilt
  EXPECT_FLOAT_EQ(Grid(*e, 0, 0).x, 100);
  e->Update(0.5f);  // clock 1: half way, a quarter turn
  e->Update(0.0f);  // a frame without time still drifts
  // dx00 moves Grid(0, 0) one pixel per frame, and two frames after the start give 100 + 2.
  // Grid(1, 2) starts at y 264 and loses 2 per frame, reaching 260.
  EXPECT_FLOAT_EQ(Grid(*e, 0, 0).x, 102);
  EXPECT_FLOAT_EQ(Grid(*e, 1, 2).y, 260);
  // Half of t2 2 gives half of the full kPi / 2 turn.
  EXPECT_NEAR(Mesh(*e).currentAngle, kPi / 2 * 0.5f, 1e-5);
  // The normal turns with the angle: nx is -sin and nz is cos of kPi / 4.
  EXPECT_NEAR(Grid(*e, 2, 1).nx, -std::sin(kPi / 4), 1e-5);
  EXPECT_NEAR(Grid(*e, 2, 1).nz, std::cos(kPi / 4), 1e-5);
  EXPECT_FLOAT_EQ(Mesh(*e).mesh[0].x, 102);  // the mesh follows
}

TEST_F(PictEffMeshTest, DrawsTheLitMesh) {
  auto e = Make(R"(<E><rotate3D t1="0" t2="1" angle="360"/><alpha t1="0" t2="1" al="0"/></E>)");
  device()->draws.clear();
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  e->Draw();
  renderer->End2d();
  renderer->EndDraw(false);
  // One draw call carries the 72 vertex slots, the zeroed tail included, with no index buffer,
  // even with an alpha effect loaded beside the mesh.
  ASSERT_EQ(device()->draws.size(), 1u);
  const auto& d = device()->draws[0];
  EXPECT_EQ(d.vertices.size(), 72 * sizeof(TVertex));
  EXPECT_TRUE(d.indices.empty());
  TVertex first;
  std::memcpy(&first, d.vertices.data(), sizeof first);
  EXPECT_FLOAT_EQ(first.x, 100);
  EXPECT_FLOAT_EQ(first.y, 200);
}

}  // namespace
