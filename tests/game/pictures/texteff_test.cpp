// Text effects: loading from "TextEffects", the life time, the timed
// effects driven by injected time, and the drop shadow on the fake device.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/files/stringtable.h"
#include "game/data/gamedata.h"
#include "game/data/gametext.h"
#include "core/text/fontcache.h"
#include "core/text/qxminivecdraw.h"
#include "game/pictures/texteff.h"
#include "tests/core/graphics/display/displaytestsupport.h"

namespace {

// A string table mapping "Hello" to "Hi there" is installed for every test, so text attributes are
// looked up through it; the destructor removes the global table and clears the main XML so no
// state carries into the next test.
class TextEffTest : public ::testing::Test {
 protected:
  TextEffTest() {
    strings.Set("Hello", "Hi there");
    SetGameStringTable(&strings);
  }
  ~TextEffTest() override {
    SetGameStringTable(nullptr);
    GetMainXml().Clear();
  }
  static void UseMainXml(const char* entries) {
    TiXmlDocument& doc = GetMainXml();
    doc.Clear();
    const std::string text = std::string("<Main><TextEffects>") + entries + "</TextEffects></Main>";
    doc.Parse(text.c_str());
    // A fatal assertion inside a helper only returns from the helper, so a parse error reports a
    // failure but the calling test goes on.
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
  }
  static std::unique_ptr<TTextEff> Make(const char* entry) {
    UseMainXml(entry);
    // Every entry built by this fixture is named E, which is the name looked up here.
    return CreateTextEff("E");
  }
  // Steps the effect by dt `steps` times; true when any step reported the end.
  static bool Run(TTextEff& e, float dt, int steps) {
    bool ended = false;
    // Update is called before the ||, so every step runs even after an earlier step reported the
    // end; with the operands swapped, the short circuit would skip the remaining updates.
    for (int i = 0; i < steps; ++i) ended = e.Update(dt) || ended;
    return ended;
  }

  TStringTable strings;
};

TEST_F(TextEffTest, MissingSectionOrEntryGivesNothing) {
  GetMainXml().Clear();
  GetMainXml().Parse("<Main/>");
  EXPECT_EQ(CreateTextEff("E"), nullptr);
  UseMainXml("<Other/>");
  EXPECT_EQ(CreateTextEff("E"), nullptr);
  EXPECT_EQ(CreateTextEff(""), nullptr);
  // Lookup is by element name: the Other entry exists, so it is found.
  EXPECT_NE(CreateTextEff("Other"), nullptr);
}

TEST_F(TextEffTest, LoadReadsTheEntry) {
  // The text attribute goes through the string table, so "Hello" becomes "Hi there"; kxy is read
  // into size.
  auto e = Make(R"(<E x="12.5" y="30" w="200" h="40" fh="20" color="255,0,0,255" text="Hello"
                      kxy="1.5" angle="3" xAlign="2" yAlign="2" alpha="0.5"/>)");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->creationValue, -1);
  EXPECT_STREQ(e->GetClassName(), "TTextEff");
  EXPECT_TRUE(e->IsKindOf(TText::ClassId()));
  EXPECT_FLOAT_EQ(e->x, 12.5f);
  EXPECT_FLOAT_EQ(e->y, 30);
  EXPECT_EQ(e->w, 200);
  EXPECT_EQ(e->h, 40);
  EXPECT_FLOAT_EQ(e->size, 1.5f);
  EXPECT_FLOAT_EQ(e->angle, 3);
  EXPECT_FLOAT_EQ(e->alpha, 0.5f);
  EXPECT_EQ(e->text, TSharedString("Hi there"));
  ASSERT_NE(e->GetTextBlock(), nullptr);
  EXPECT_EQ(e->GetTextBlock()->GetText(), TSharedString("Hi there"));
  // xAlign 2 gives flag 2 and yAlign 2 gives flag 8, so the block holds 2 | 8.
  EXPECT_EQ(e->GetTextBlock()->GetFlags(), 2 | 8);
  EXPECT_EQ(e->GetTextBlock()->GetSize(), 20);
  // Colour components given on a 0 to 255 scale arrive as 0 to 1, so 255,0,0,255 becomes (1, 0, 0,
  // 1).
  EXPECT_EQ(e->textColor, TRgbaColor(1, 0, 0, 1));
}

// From the cases: xAlign 0, 1 and 2 give 0, 1 and 2, and xAlign 3 adds nothing; yAlign 0, 1 and 2
// give 0, 4 and 8; an unknown code such as yAlign 7 adds nothing.
TEST_F(TextEffTest, AlignmentCodesBecomeBlockFlags) {
  struct Case {
    const char* attributes;
    int32_t flags;
  } cases[] = {
      {"", 1 | 4},  // both default to 1
      {R"(xAlign="0" yAlign="0")", 0},
      {R"(xAlign="2" yAlign="1")", 2 | 4},
      {R"(xAlign="3" yAlign="2")", 8},
      {R"(xAlign="1" yAlign="7")", 1},
  };
  for (const Case& c : cases) {
    const std::string entry = std::string(R"(<E w="100" h="20" )") + c.attributes + "/>";
    auto e = Make(entry.c_str());
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->GetTextBlock(), nullptr) << c.attributes;
    EXPECT_EQ(e->GetTextBlock()->GetFlags(), c.flags) << c.attributes;
  }
}

// A lifeTime of -5 or less, or none at all, never ends the effect; any other value ends it on the
// first step whose time is strictly past it, so lifeTime 2 with steps of 0.5 ends on the fifth
// step.
TEST_F(TextEffTest, LifeTimeDecidesTheEnd) {
  struct Case {
    const char* entry;
    float dt;
    int steps;
    bool ended;
  } cases[] = {
      {R"(<E w="10" h="10"/>)", 1.0f, 1000, false},  // no lifeTime: never ends by itself
      {R"(<E w="10" h="10" lifeTime="-5"/>)", 1.0f, 100, false},
      {R"(<E w="10" h="10" lifeTime="-4.9"/>)", 0.5f, 1, true},  // above -5 it counts
      {R"(<E w="10" h="10" lifeTime="2"/>)", 0.5f, 4, false},   // time 2 is not past 2
      {R"(<E w="10" h="10" lifeTime="2"/>)", 0.5f, 5, true},
  };
  for (const Case& c : cases) {
    auto e = Make(c.entry);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Run(*e, c.dt, c.steps), c.ended) << c.entry << " x" << c.steps;
  }
}

TEST_F(TextEffTest, EndedEffectsAreNotStepped) {
  auto e = Make(R"(<E w="10" h="10" lifeTime="1"><move t1="0" t2="4" val="40,0"/></E>)");
  ASSERT_NE(e, nullptr);
  // After two steps the time is 1.0, which is not past the lifetime of 1.
  EXPECT_FALSE(Run(*e, 0.5f, 2));
  const float x = e->x;
  // The step to 1.5 reports the end, and the move is not applied on that step.
  EXPECT_TRUE(e->Update(0.5f));
  EXPECT_FLOAT_EQ(e->x, x);
}

TEST_F(TextEffTest, MoveLiftsTheTextAtItsRate) {
  // The value is spread over the window from t1: after the start step at 0.5, y is 300 + (-40) *
  // time / 2, giving 280 at 1.0, 270 at 1.5 and 260 at 2.0, and it stays at 260 past t2.
  auto e = Make(R"(<E x="100" y="300" w="10" h="10"><move t1="0" t2="2" val="0,-40"/></E>)");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->effects.size(), 1u);
  // The first step starts the effect (captures the position); later ones apply.
  struct Step {
    float time;
    float y;
  } steps[] = {{0.5f, 300}, {1.0f, 280}, {1.5f, 270}, {2.0f, 260}, {2.5f, 260}};
  float now = 0;
  for (const Step& s : steps) {
    e->Update(s.time - now);
    now = s.time;
    EXPECT_FLOAT_EQ(e->x, 100) << s.time;
    EXPECT_NEAR(e->y, s.y, 1e-4) << s.time;
  }
}

TEST_F(TextEffTest, ValuesRunFromStartToTargetWithoutSnapping) {
  struct Case {
    const char* effect;
    // A pointer to member lets one loop check size, angle or alpha.
    float TTextEff::*field;
    float atStart, atHalf;  // value after t1's first step and at t1 + dur / 2
  } cases[] = {
      {R"(<size t1="0" t2="1" val="3"/>)", &TTextEff::size, 1, 2},
      {R"(<rotate t1="0" t2="1" val="90"/>)", &TTextEff::angle, 0, 45},
      {R"(<alpha t1="0" t2="1" val="0.2"/>)", &TTextEff::alpha, 1, 0.6f},
  };
  for (const Case& c : cases) {
    const std::string entry = std::string(R"(<E w="10" h="10">)") + c.effect + "</E>";
    auto e = Make(entry.c_str());
    ASSERT_NE(e, nullptr);
    // The half-way value is start + (val - start) * 0.5, for example alpha 1 + (0.2 - 1) * 0.5 =
    // 0.6.
    e->Update(0.25f);  // starts
    EXPECT_FLOAT_EQ((*e).*c.field, c.atStart) << c.effect;
    e->Update(0.25f);
    EXPECT_NEAR((*e).*c.field, c.atHalf, 1e-5) << c.effect;
    // The last step inside the window is 0.9: the value stays there.
    e->Update(0.4f);
    const float last = (*e).*c.field;
    // At 1.4 the window has passed, and the value keeps its 0.9 level instead of jumping to the
    // target.
    e->Update(0.5f);
    EXPECT_FLOAT_EQ((*e).*c.field, last) << c.effect;
  }
}

TEST_F(TextEffTest, AlphaTowardsOneStartsInvisibleAndFadesIn) {
  // A target of exactly 1 resets the loaded alpha to 0; the start at 1.5 captures 0, and at 2.0
  // the result is 0 + 1 * (2.0 - 1) / (3 - 1) = 0.5.
  auto e = Make(R"(<E w="10" h="10" alpha="1"><alpha t1="1" t2="3" val="1"/></E>)");
  ASSERT_NE(e, nullptr);
  EXPECT_FLOAT_EQ(e->alpha, 0);
  e->Update(0.5f);
  EXPECT_FLOAT_EQ(e->alpha, 0);  // before t1
  e->Update(1.0f);               // 1.5: starts
  EXPECT_FLOAT_EQ(e->alpha, 0);
  e->Update(0.5f);  // 2.0: half way
  EXPECT_NEAR(e->alpha, 0.5f, 1e-5);
  e->Update(1.0f);  // 3.0
  EXPECT_NEAR(e->alpha, 1.0f, 1e-5);
  // A lower target leaves the loaded alpha.
  auto f = Make(R"(<E w="10" h="10" alpha="0.8"><alpha t1="0" t2="1" val="0.999"/></E>)");
  EXPECT_FLOAT_EQ(f->alpha, 0.8f);
}

TEST_F(TextEffTest, UnknownAndBrokenEffectsAreSkipped) {
  // spin is unknown, Size differs in case from size, and move has only one value; only the last
  // size effect is kept.
  auto e = Make(R"(<E w="10" h="10"><spin t1="0" t2="1" val="1"/><Size t1="0" t2="1" val="1"/>
                  <move t1="0" t2="1" val="5"/><size t1="0" t2="1" val="2"/></E>)");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->effects.size(), 1u);
}

TEST_F(TextEffTest, SetTextKeepsTheText) {
  auto e = NewTextEff();
  EXPECT_EQ(e->creationValue, -1);
  e->SetText("abc");  // no block yet: only the stored text
  EXPECT_EQ(e->text, TSharedString("abc"));
  // Once Setup has built the text block, SetText updates both the stored text and what GetText
  // returns.
  ASSERT_TRUE(e->Setup("x", 50, 20, 0, "", 10, TRgbaColor(0, 0, 0, 1)));
  e->SetText("def");
  EXPECT_EQ(e->text, TSharedString("def"));
  EXPECT_EQ(e->GetText(), TSharedString("def"));
}

// Draws text effects on the fake device, with HHH mapped to itself so there are glyphs to draw;
// TearDown also destroys the mini vector drawer and the font cache, so the next test starts
// without them.
class TextEffDrawTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    strings.Set("HHH", "HHH");
    SetGameStringTable(&strings);
  }
  void TearDown() override {
    SetGameStringTable(nullptr);
    GetMainXml().Clear();
    DestroyMiniVecDraw();
    DestroyFontCache();
    DisplayTest::TearDown();
  }
  // The diffuse colours of everything drawn by one Draw (alpha dropped).
  std::set<uint32_t> DrawnColours(TTextEff& e) {
    device()->draws.clear();
    EXPECT_TRUE(renderer->BeginDraw());
    e.Draw();
    renderer->EndDraw(false);
    std::set<uint32_t> colours;
    for (const auto& d : device()->draws) {
      // Reads the raw vertex bytes in strides of one TTLVertex, ignoring any partial tail; memcpy
      // avoids reading through a possibly misaligned pointer.
      for (size_t i = 0; i + sizeof(TTLVertex) <= d.vertices.size(); i += sizeof(TTLVertex)) {
        TTLVertex v;
        std::memcpy(&v, d.vertices.data() + i, sizeof v);
        colours.insert(v.diffuse & 0xFFFFFF);
      }
    }
    return colours;
  }
  std::unique_ptr<TTextEff> Make(const char* attributes) {
    TiXmlDocument& doc = GetMainXml();
    doc.Clear();
    const std::string text = std::string(R"(<Main><TextEffects><E w="200" h="40" fh="20" text="HHH" )") +
                             "color=\"255,0,0,255\" " + attributes + "/></TextEffects></Main>";
    doc.Parse(text.c_str());
    return CreateTextEff("E");
  }

  TStringTable strings;
};

TEST_F(TextEffDrawTest, ShadowNeedsAnOffset) {
  // A shadow needs a colour and at least one non-zero offset; offsets given without a colour are
  // not read.
  struct Case {
    const char* attributes;
    bool shadow;
  } cases[] = {
      {"", false},
      {R"(shadcolor="0,0,255,255")", false},  // colour without offsets
      {R"(shadx="2" shady="2")", false},       // offsets are read only with a colour
      {R"(shadcolor="0,0,255,255" shadx="2" shady="0")", true},
      {R"(shadcolor="0,0,255,255" shadx="0" shady="-3")", true},
  };
  for (const Case& c : cases) {
    auto e = Make(c.attributes);
    ASSERT_NE(e, nullptr);
    const std::set<uint32_t> colours = DrawnColours(*e);
    bool red = false, blue = false;
    for (uint32_t colour : colours) {
      // A colour counts as red when bits 16 to 23 are set and the low byte is zero, and as blue
      // the other way round.
      red = red || ((colour >> 16 & 0xFF) != 0 && (colour & 0xFF) == 0);
      blue = blue || ((colour & 0xFF) != 0 && (colour >> 16 & 0xFF) == 0);
    }
    EXPECT_TRUE(red) << c.attributes;
    EXPECT_EQ(blue, c.shadow) << c.attributes;
    // The text colour is back after the shadow.
    EXPECT_EQ(e->GetTextBlock()->GetColor(), TRgbaColor(1, 0, 0, 1)) << c.attributes;
  }
}

}  // namespace
