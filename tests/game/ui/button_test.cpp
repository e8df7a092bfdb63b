/*
 * Tests the base button, the animated button and the framework button class against recording
 * helpers. The fixture installs a window manager, an ogg sound builder, a picture shelf holding
 * four 40x20 pictures and a game string table. Each test builds buttons from semicolon-separated
 * descriptor strings and drives them with mouse, state and Update calls. It then checks which
 * pictures the shelf recorded as drawn, what the owner probe logged and how many instances the
 * shared click sound gained. Table-driven tests loop over cases and stream each case's label into
 * every expectation, so a failure names its row.
 */
#include <gtest/gtest.h>

#include "core/files/stringtable.h"
#include "game/ui/animbutton.h"
#include "game/ui/button.h"
#include "game/data/gametext.h"
#include "game/ui/mbutton.h"
#include "tests/core/windows/windowtesting.h"
#include "tests/game/sound/soundfixture.h"
#include "tests/game/ui/gamewindowtesting.h"

namespace {

class ButtonTest : public WindowTest {
 protected:
  // The global hooks are set before any button is created. The owner probe covers the whole
  // 800x600 screen and takes messages, so clicks reach the log. The four pictures are the ones the
  // render cases refer to by the letters n, p, h and d.
  ButtonTest() {
    SetWindowManager(&manager);
    RegisterSoundDataSourceBuilder("ogg", &sounds);
    owner = AddProbe(screen, "owner", {0, 0, 800, 600});
    owner->takeMessages = true;
    shelf.Add("b/n", 40, 20);
    shelf.Add("b/p", 40, 20);
    shelf.Add("b/h", 40, 20);
    shelf.Add("b/d", 40, 20);
    SetGameStringTable(&strings);
  }
  // Clears the global registrations in the reverse order of the constructor, so a later test
  // starts with no manager, sound builders or string table.
  ~ButtonTest() override {
    SetGameStringTable(nullptr);
    ClearSoundDataSourceBuilders();
    SetWindowManager(nullptr);
  }
  // Yields 0 when the button has no click sound, so callers can always subtract a before-count
  // from an after-count.
  size_t ClickCopies(const Button_t& b) { return b.GetClickSound() ? b.GetClickSound()->GetInstanceCount() : 0; }

  FakeSoundSystem sys;
  GameTestSoundBuilder sounds;
  PictureShelf shelf;  // after the window test's members: its asset manager is the current one
  TStringTable strings;
  // Messages it receives appear in the fixture's log; a click from a button named ok is logged as
  // "owner:msg:3:ok".
  ProbeWindow* owner;
};

// The expected pictures set this order. Checked or highlighted draws the pressed picture, even
// when disabled. Disabled draws the disabled picture, or else falls back to the hover or normal
// picture. Pressed with the pointer inside draws pressed, then hover, then normal. Pressed with
// the pointer away draws hover. Exactly one picture is drawn, at the rectangle's top-left with
// alpha 1.
TEST_F(ButtonTest, RenderDrawsOnePictureByState) {
  struct Case {
    const char* what;
    const char* pictures;  // which of n, p, h, d exist
    bool hovered, pressed, disabled, checked, highlighted;
    const char* drawn;  // "" for nothing
  } cases[] = {
      {"normal", "nphd", false, false, false, false, false, "b/n"},
      {"hovered", "nphd", true, false, false, false, false, "b/h"},
      {"hovered without hover picture", "npd", true, false, false, false, false, "b/n"},
      {"pressed under the pointer", "nphd", true, true, false, false, false, "b/p"},
      {"pressed without pressed picture", "nhd", true, true, false, false, false, "b/h"},
      {"pressed, only normal", "n", true, true, false, false, false, "b/n"},
      {"pressed, pointer moved away", "nphd", false, true, false, false, false, "b/h"},
      {"disabled", "nphd", false, false, true, false, false, "b/d"},
      {"disabled without disabled picture", "nph", false, false, true, false, false, "b/n"},
      {"disabled without disabled picture, hovered", "nph", true, false, true, false, false, "b/h"},
      {"checked", "nphd", false, false, false, true, false, "b/p"},
      {"checked wins over disabled", "nphd", false, false, true, true, false, "b/p"},
      {"highlighted", "nphd", false, false, false, false, true, "b/p"},
      {"no pictures", "", true, true, false, false, false, ""},
  };
  for (const Case& c : cases) {
    // A missing picture is written as "none", so later pictures keep their positions; for example
    // "npd" gives "x;10,20,40,20;b/n;b/p;none;b/d".
    std::string d = std::string("x;10,20,40,20;") + (strchr(c.pictures, 'n') ? "b/n;" : "none;") +
                    (strchr(c.pictures, 'p') ? "b/p;" : "none;") + (strchr(c.pictures, 'h') ? "b/h;" : "none;") +
                    (strchr(c.pictures, 'd') ? "b/d" : "none");
    std::unique_ptr<Button_t> b(CreateButton(d, owner));
    if (c.highlighted) {
      b->SetCanHighlight(true);
      b->SetHighlight(true);
    }
    // The point (15,25) lies inside the rectangle spanning x 10..50 and y 20..40, so this move
    // makes the button hovered.
    if (c.hovered) b->OnMouseMove(15, 25);
    // Sets the pressed state without a mouse down, so the earlier move alone decides whether the
    // pointer counts as inside or away.
    if (c.pressed) b->SetPressedFlag(true);
    b->SetChecked(c.checked);
    b->SetDisabled(c.disabled);
    // Cleared so the check sees only what this Render draws.
    shelf.draws.clear();
    b->Render();
    // An empty expected name means no picture may be drawn at all.
    if (!*c.drawn) {
      EXPECT_TRUE(shelf.draws.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(shelf.draws.size(), 1u) << c.what;
    EXPECT_EQ(shelf.draws[0].name, c.drawn) << c.what;
    EXPECT_EQ(shelf.draws[0].x, 10) << c.what;
    EXPECT_EQ(shelf.draws[0].y, 20) << c.what;
    EXPECT_EQ(shelf.draws[0].alpha, 1.0f) << c.what;
    EXPECT_EQ(shelf.draws[0].flags, 8) << c.what;
  }
}

// A hidden button returns false from all three mouse handlers, even at a point inside its
// rectangle.
TEST_F(ButtonTest, AnInvisibleButtonNeitherDrawsNorTakesTheMouse) {
  std::unique_ptr<Button_t> b(CreateButton("x;0,0,40,20;b/n;b/p;b/h", owner));
  b->SetVisible(false);
  b->Render();
  EXPECT_TRUE(shelf.draws.empty());
  EXPECT_FALSE(b->OnMouseMove(5, 5));
  EXPECT_FALSE(b->OnMouseDown(5, 5));
  EXPECT_FALSE(b->OnMouseUp(5, 5));
}

// A click needs both the press and the release inside the rectangle, with an owner present and the
// button enabled. A click produces one owner message and exactly one new click sound instance.
// Without an owner, neither happens even though both handlers return true. The rectangle 0,0,40,20
// covers x 0..39 and y 0..19, so x 40 and y 20 are outside.
TEST_F(ButtonTest, MouseSequences) {
  enum Step { kMove, kDown, kUp };
  struct Action {
    Step step;
    int x, y;
    bool result;
  };
  struct Case {
    const char* what;
    bool withOwner, disabled;
    std::vector<Action> actions;
    bool clicked;
  } cases[] = {
      {"press and release inside", true, false, {{kMove, 5, 5, true}, {kDown, 5, 5, true}, {kUp, 6, 6, true}}, true},
      {"press inside without a move first", true, false, {{kDown, 5, 5, true}, {kUp, 5, 5, true}}, true},
      {"press in, move out, release out",
       true,
       false,
       {{kDown, 5, 5, true}, {kMove, 100, 100, false}, {kUp, 100, 100, false}},
       false},
      {"press in, move out and back, release in",
       true,
       false,
       {{kDown, 5, 5, true}, {kMove, 100, 5, false}, {kMove, 5, 5, true}, {kUp, 5, 5, true}},
       true},
      {"press outside, release inside", true, false, {{kDown, 50, 5, false}, {kUp, 5, 5, false}}, false},
      {"release inside without an owner", false, false, {{kDown, 5, 5, true}, {kUp, 5, 5, true}}, false},
      {"disabled", true, true, {{kMove, 5, 5, false}, {kDown, 5, 5, false}, {kUp, 5, 5, false}}, false},
      {"right edge is outside", true, false, {{kDown, 40, 5, false}, {kDown, 39, 19, true}, {kUp, 39, 20, false}},
       false},
  };
  for (const Case& c : cases) {
    // Cleared per case so the search below sees only this case's messages.
    log.clear();
    std::unique_ptr<Button_t> b(CreateButton("ok;0,0,40,20;b/n;b/p;b/h", c.withOwner ? owner : nullptr));
    b->SetDisabled(c.disabled);
    // The click sound is shared between buttons and earlier cases may already have played it, so
    // only the difference is compared.
    const size_t copiesBefore = ClickCopies(*b);
    for (const Action& a : c.actions) {
      manager.Draw();  // clears the redraw request
      bool r = a.step == kMove ? b->OnMouseMove(a.x, a.y) : a.step == kDown ? b->OnMouseDown(a.x, a.y)
                                                                            : b->OnMouseUp(a.x, a.y);
      EXPECT_EQ(r, a.result) << c.what << " step " << a.step << " at " << a.x << "," << a.y;
    }
    // Looks for the owner's entry for the click message from the button named ok.
    const bool messaged = std::find(log.begin(), log.end(), "owner:msg:3:ok") != log.end();
    EXPECT_EQ(messaged, c.clicked) << c.what;
    EXPECT_EQ(ClickCopies(*b) - copiesBefore, c.clicked ? 1u : 0u) << c.what;
    // Whatever the sequence, the button ends up not pressed.
    EXPECT_FALSE(b->GetPressedFlag()) << c.what;
  }
}

// The release outside is not handled and returns false. It still ends the pressed state, and the
// test expects that to request a redraw.
TEST_F(ButtonTest, AReleaseOutsideAsksForARedraw) {
  std::unique_ptr<Button_t> b(CreateButton("ok;0,0,40,20;b/n;b/p;b/h", owner));
  b->OnMouseDown(5, 5);
  b->OnMouseMove(100, 100);
  manager.Draw();
  EXPECT_FALSE(manager.IsRedrawNeeded());
  EXPECT_FALSE(b->OnMouseUp(100, 100));
  EXPECT_TRUE(manager.IsRedrawNeeded());
}

// An owner that closes the button's panel when the button is clicked.
class DeletingOwner : public TWindow {
 public:
  // On a button press message the owner deletes the button and returns true. The button's
  // OnMouseUp is still running at that point.
  bool OnMessage(TMessage* m) override {
    if (m->GetType() == kButtonPress) {
      delete button;
      button = nullptr;
    }
    return true;
  }
  // Set to null after deletion so the test can see the delete happened.
  Button_t* button = nullptr;
};

// OnMouseUp must still return true and play the click sound once even though the owner deletes the
// button while handling the click.
TEST_F(ButtonTest, AnOwnerMayDeleteTheButtonWhileHandlingItsClick) {
  DeletingOwner panel;
  panel.button = CreateButton("close;0,0,40,20;b/n;b/p;b/h", &panel);
  // Fetched before the click, because the button no longer exists afterwards.
  auto sound = panel.button->GetClickSound();
  ASSERT_TRUE(panel.button->OnMouseDown(5, 5));
  EXPECT_TRUE(panel.button->OnMouseUp(5, 5));
  EXPECT_EQ(panel.button, nullptr);
  EXPECT_EQ(sound->GetInstanceCount(), 1u);
}

// Both buttons point at the same sound object, in group 1000. The builder's count of 1 shows the
// file was built once and not per button.
TEST_F(ButtonTest, ClickSoundIsTheSharedPreloadedEffect) {
  std::unique_ptr<Button_t> a(CreateButton("a;0,0,1,1;b/n;b/p;b/h", owner));
  std::unique_ptr<Button_t> b(CreateButton("b;0,0,1,1;b/n;b/p;b/h", owner));
  ASSERT_TRUE(a->GetClickSound());
  EXPECT_EQ(a->GetClickSound(), b->GetClickSound());
  EXPECT_EQ(a->GetClickSound()->GetGroup(), 1000);
  EXPECT_EQ(a->GetClickSound()->GetName(), "audio/sfx/button_click.ogg");
  EXPECT_EQ(sounds.created["audio/sfx/button_click.ogg"], 1);
}

// Fields are trimmed of spaces. The rectangle is given as x,y,width,height and stored as
// left,top,right,bottom, so 10,20,30,40 becomes 10,20,40,60. Empty or blank pieces are dropped and
// later pieces move up. A trailing word after the disabled picture disables the button. With too
// few pieces the name is kept but the rectangle and pictures stay empty.
TEST_F(ButtonTest, ButtonDescriptors) {
  struct Case {
    const char* descriptor;
    const char* name;
    TPixelRect rect;
    const char* normal;
    const char* disabledPicture;
    bool disabled;
  } cases[] = {
      {"ok;10,20,30,40;b/n;b/p;b/h", "ok", {10, 20, 40, 60}, "b/n", "", false},
      {" ok ; 10,20,30,40 ; b/n ; b/p ; b/h ; b/d", "ok", {10, 20, 40, 60}, "b/n", "b/d", false},
      {"ok;10,20,30,40;b/n;b/p;b/h;b/d;yes", "ok", {10, 20, 40, 60}, "b/n", "b/d", true},
      // An empty piece is dropped and the later ones move up: no disabled picture.
      {"ok;10,20,30,40;b/n;;b/h;b/d", "ok", {10, 20, 40, 60}, "b/n", "", false},
      {"ok;;10,20,30,40;b/n;b/p;b/h", "ok", {10, 20, 40, 60}, "b/n", "", false},
      {"ok;10,20,30,40;b/n; ;b/p;b/h;b/d;yes", "ok", {10, 20, 40, 60}, "b/n", "b/d", true},
      {"ok;1,2", "ok", {}, "", "", false},
      {"", "", {}, "", "", false},
      {";;;", "", {}, "", "", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Button_t> b(CreateButton(c.descriptor, owner));
    EXPECT_STREQ(b->GetName().CStr(), c.name) << c.descriptor;
    EXPECT_EQ(b->GetRect(), c.rect) << c.descriptor;
    EXPECT_EQ(b->GetDrawRect(), c.rect) << c.descriptor;
    auto normal = b->GetPicture(Button_t::kNormal);
    // A missing picture compares as an empty name; otherwise the cast reads the name the shelf
    // recorded.
    EXPECT_EQ(normal ? std::static_pointer_cast<RecordingTexture>(normal)->name : "", c.normal) << c.descriptor;
    auto dis = b->GetPicture(Button_t::kDisabled);
    EXPECT_EQ(dis ? std::static_pointer_cast<RecordingTexture>(dis)->name : "", c.disabledPicture) << c.descriptor;
    EXPECT_EQ(b->IsDisabled(), c.disabled) << c.descriptor;
  }
}

// The 60x40 hover and pressed pictures are 20 larger each way than the 40x20 normal picture, so
// they start 10 pixels up and left: (0,0,60,40). Offset(5,-3) moves that to (5,-3,65,37).
TEST_F(ButtonTest, OffsetMovesEveryRectangle) {
  shelf.Add("b/big", 60, 40);
  std::unique_ptr<AnimButton_t> b(
      CreateAnimButton("x;10,10,40,20;font;0,0,0,255;0,0,0,255;12;b/n;b/big;b/big", owner, 5));
  b->Offset(5, -3);
  EXPECT_EQ(b->GetRect(), TPixelRect(15, 7, 55, 27));
  EXPECT_EQ(b->GetDrawRect(), TPixelRect(15, 7, 55, 27));
  EXPECT_EQ(b->GetHoverRect(), TPixelRect(5, -3, 65, 37));
  EXPECT_EQ(b->GetPressedRect(), TPixelRect(5, -3, 65, 37));
}

// ---------------------------------------------------------------- AnimButton_t

TEST_F(ButtonTest, AnimButtonDescriptorsCaptionAndRectangles) {
  // The caption is looked up by the button's name, so "play" shows "Play" and "quit", which has no
  // entry, shows an empty caption. Hover and pressed rectangles are centred on the normal picture,
  // not the button rectangle. With a 40x20 picture at 100,50, the 50x30 hover picture starts 5 up
  // and left at (95,45). The 41x21 pressed picture's difference of 1 halves to 0. Without
  // pictures, both rectangles equal the draw rectangle. With flags 9 and a normal picture,
  // alignment becomes 4 and the caption x offset is the picture width plus 3 (40 to 43, 16 to 19).
  strings.Set("play", "Play");
  shelf.Add("a/narrow", 16, 16);
  shelf.Add("a/hover", 50, 30);   // 10 wider, 10 taller than b/n
  shelf.Add("a/press", 41, 21);   // odd differences truncate toward zero
  struct Case {
    const char* descriptor;
    int32_t flags;
    const char* caption;
    int32_t align, offsetX;
    TPixelRect hoverRect, pressedRect;
    bool disabled;
  } cases[] = {
      {"play;100,50,200,40;arial;10,20,30,255;200,200,200,255;18", 9, "Play", 9, 0, {100, 50, 300, 90},
       {100, 50, 300, 90}, false},
      {"play;100,50,200,40;arial;10,20,30,255;200,200,200,255;18;b/n;a/press;a/hover", 9, "Play", 4, 43,
       {95, 45, 145, 75}, {100, 50, 141, 71}, false},
      {"play;100,50,200,40;arial;10,20,30,255;200,200,200,255;18;a/narrow;a/narrow;a/narrow", 9, "Play", 4, 19,
       {100, 50, 116, 66}, {100, 50, 116, 66}, false},
      {"quit;0,0,10,10;arial;0,0,0,255;0,0,0,255;12;b/n;b/p;b/h;b/d;off", 1, "", 5, 0, {0, 0, 40, 20},
       {0, 0, 40, 20}, true},
      {"play;1,1", 5, "Play", 5, 0, {}, {}, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AnimButton_t> b(CreateAnimButton(c.descriptor, owner, c.flags));
    EXPECT_STREQ(b->GetCaptionText().CStr(), c.caption) << c.descriptor;
    EXPECT_EQ(b->GetCaptionAlign(), c.align) << c.descriptor;
    EXPECT_EQ(b->GetCaptionOffsetX(), c.offsetX) << c.descriptor;
    EXPECT_EQ(b->GetHoverRect(), c.hoverRect) << c.descriptor;
    EXPECT_EQ(b->GetPressedRect(), c.pressedRect) << c.descriptor;
    EXPECT_EQ(b->IsDisabled(), c.disabled) << c.descriptor;
  }
  // Colour bytes are scaled by 255, so 10 becomes 10/255 and an alpha of 255 becomes 1.
  std::unique_ptr<AnimButton_t> b(
      CreateAnimButton("play;100,50,200,40;arial;10,20,30,255;200,200,200,255;18", owner, 9));
  EXPECT_STREQ(b->GetCaptionFont().CStr(), "arial");
  EXPECT_EQ(b->GetCaptionSize(), 18);
  EXPECT_FLOAT_EQ(b->GetCaptionColour().r, 10 / 255.0f);
  EXPECT_FLOAT_EQ(b->GetCaptionColour().a, 1.0f);
}

// The first colour is used at rest and the second while hovered. Disabling switches to a grey
// whose red is 165/255 and keeps it while hovered. Re-enabling with the pointer away restores the
// first colour.
TEST_F(ButtonTest, AnimButtonCaptionColoursFollowHoverAndDisabling) {
  std::unique_ptr<AnimButton_t> b(
      CreateAnimButton("x;0,0,40,20;f;255,0,0,255;0,255,0,255;12;b/n;b/p;b/h", owner, 5));
  EXPECT_FLOAT_EQ(b->GetCaptionColour().r, 1.0f);
  b->OnMouseMove(5, 5);
  EXPECT_FLOAT_EQ(b->GetCaptionColour().g, 1.0f);
  b->OnMouseMove(100, 5);
  EXPECT_FLOAT_EQ(b->GetCaptionColour().r, 1.0f);
  b->SetDisabled(true);
  EXPECT_FLOAT_EQ(b->GetCaptionColour().r, 165 / 255.0f);
  EXPECT_FLOAT_EQ(b->GetCaptionColour().a, 1.0f);
  b->OnHoverEnter();  // disabled: keeps the disabled colour
  EXPECT_FLOAT_EQ(b->GetCaptionColour().r, 165 / 255.0f);
  b->SetDisabled(false);
  EXPECT_FLOAT_EQ(b->GetCaptionColour().r, 1.0f);
}

// Each Update while hovered adds 0.15, and the seventh step's 1.05 is clamped to 1. After leaving,
// each Update subtracts 0.15, so 1 becomes 0.85, and after ten more steps the fade is clamped at
// 0.
TEST_F(ButtonTest, AnimButtonFadesBetweenNormalAndHover) {
  std::unique_ptr<AnimButton_t> b(
      CreateAnimButton("x;0,0,40,20;f;0,0,0,255;0,0,0,255;12;b/n;b/p;b/h", owner, 5));
  b->OnMouseMove(5, 5);
  const float in[] = {0.15f, 0.30f, 0.45f, 0.60f, 0.75f, 0.90f, 1.0f, 1.0f};
  for (float f : in) {
    b->Update();
    EXPECT_NEAR(b->GetFade(), f, 1e-5);
  }
  b->OnMouseMove(100, 5);
  b->Update();
  EXPECT_NEAR(b->GetFade(), 0.85f, 1e-5);
  for (int i = 0; i < 10; ++i) b->Update();
  EXPECT_EQ(b->GetFade(), 0.0f);

  // Leaving at rest with a fade-out step starts from the hover picture.
  b->OnMouseMove(5, 5);
  b->OnMouseMove(100, 5);
  EXPECT_EQ(b->GetFade(), 1.0f);

  // Steps of 0: no fading; leaving drops the fade at once.
  b->SetFadeSteps(0, 0);
  b->SetFade(0.5f);
  b->OnMouseMove(100, 5);
  b->OnMouseMove(5, 5);
  EXPECT_EQ(b->GetFade(), 0.0f);
  b->Update();
  EXPECT_EQ(b->GetFade(), 0.0f);
  b->SetFade(0.5f);
  b->OnMouseMove(100, 5);
  EXPECT_EQ(b->GetFade(), 0.0f);

  // Held down but pointer away: the fade stays.
  b->SetFadeSteps(0.15f, 0.15f);
  b->OnMouseDown(5, 5);
  b->OnMouseMove(100, 5);
  b->SetFade(0.5f);
  b->Update();
  // With the button held and the pointer away, Update leaves a set fade of 0.5 unchanged.
  EXPECT_EQ(b->GetFade(), 0.5f);
}

// When the normal and hover names match, hovering never raises the fade, and Update does not lower
// a fade of 0.5 after leaving.
TEST_F(ButtonTest, AnimButtonWithTheSameNormalAndHoverPictureNeverFades) {
  std::unique_ptr<AnimButton_t> b(
      CreateAnimButton("x;0,0,40,20;f;0,0,0,255;0,0,0,255;12;b/n;b/p;b/n", owner, 5));
  b->OnMouseMove(5, 5);
  for (int i = 0; i < 3; ++i) b->Update();
  EXPECT_EQ(b->GetFade(), 0.0f);
  b->SetFade(0.5f);
  b->OnMouseMove(100, 5);
  b->Update();
  EXPECT_EQ(b->GetFade(), 0.5f);
}

// With fade 0 and the pointer inside, only the hover picture is drawn, at its centred position. A
// fade of 0.25 draws the normal picture at alpha 0.75, then the hover picture at 0.25. A fade of 1
// draws only the hover picture, even with the pointer away. Pressed and disabled ignore the fade
// and draw their picture at full alpha at the rectangle's origin.
TEST_F(ButtonTest, AnimButtonRenderByStateAndFade) {
  shelf.Add("a/hover", 50, 30);
  struct Case {
    const char* what;
    float fade;
    bool hovered, pressed, disabled;
    std::vector<std::tuple<std::string, float, float, float>> draws;  // name, x, y, alpha
  } cases[] = {
      {"at rest", 0, false, false, false, {{"b/n", 100, 50, 1}}},
      {"hovered, no fade yet", 0, true, false, false, {{"a/hover", 95, 45, 1}}},
      {"cross-fade", 0.25f, true, false, false, {{"b/n", 100, 50, 0.75f}, {"a/hover", 95, 45, 0.25f}}},
      {"faded in", 1, false, false, false, {{"a/hover", 95, 45, 1}}},
      {"pressed", 0.5f, true, true, false, {{"b/p", 100, 50, 1}}},
      {"disabled", 0.5f, false, false, true, {{"b/d", 100, 50, 1}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AnimButton_t> b(
        CreateAnimButton("x;100,50,40,20;f;0,0,0,255;0,0,0,255;12;b/n;b/p;a/hover;b/d", owner, 5));
    if (c.hovered) b->OnMouseMove(105, 55);
    if (c.pressed) b->OnMouseDown(105, 55);
    b->SetDisabled(c.disabled);
    b->SetFade(c.fade);
    shelf.draws.clear();
    b->Render();
    ASSERT_EQ(shelf.draws.size(), c.draws.size()) << c.what;
    for (size_t i = 0; i < c.draws.size(); ++i) {
      EXPECT_EQ(shelf.draws[i].name, std::get<0>(c.draws[i])) << c.what;
      EXPECT_EQ(shelf.draws[i].x, std::get<1>(c.draws[i])) << c.what;
      EXPECT_EQ(shelf.draws[i].y, std::get<2>(c.draws[i])) << c.what;
      EXPECT_NEAR(shelf.draws[i].alpha, std::get<3>(c.draws[i]), 1e-6) << c.what;
    }
  }
}

// Logs each call as a string with its arguments, so the test can compare the exact order and
// values.
class RecordingCaption : public ButtonCaption_t {
 public:
  explicit RecordingCaption(std::vector<std::string>* log) : log(log) {}
  void Setup(const TSharedString& text, int32_t w, int32_t h, int32_t flags, const TSharedString& font, int32_t size,
             const TRgbaColor&) override {
    log->push_back("setup " + std::string(text.CStr()) + " " + std::to_string(w) + "x" + std::to_string(h) + " " +
                   std::to_string(flags) + " " + font.CStr() + " " + std::to_string(size));
  }
  void SetColor(const TRgbaColor&) override { log->push_back("colour"); }
  void Draw(int32_t x, int32_t y, int32_t width) override {
    log->push_back("draw " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width));
  }
  std::vector<std::string>* log;
};

// Setup receives the looked-up text "OK" and the 100x30 rectangle size, plus flags 4 where the
// button was created with flags 5. The caption is drawn at x 10+16+3=29, after the one picture. No
// SetColor call is expected during Render.
TEST_F(ButtonTest, TheCaptionIsSetUpAndDrawnAfterThePicture) {
  strings.Set("ok", "OK");
  std::vector<std::string> calls;
  SetButtonCaptionFactory([&] { return std::make_unique<RecordingCaption>(&calls); });
  shelf.Add("a/narrow", 16, 16);
  std::unique_ptr<AnimButton_t> b(
      CreateAnimButton("ok;10,20,100,30;arial;0,0,0,255;0,0,0,255;14;a/narrow;a/narrow;a/narrow", owner, 5));
  // The factory is cleared right after creation so it does not reach other tests; the button keeps
  // the caption it already made.
  SetButtonCaptionFactory(nullptr);
  b->Render();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "setup OK 100x30 4 arial 14");
  EXPECT_EQ(calls[1], "draw 29,20 100");
  EXPECT_EQ(shelf.TakeNames(), std::vector<std::string>{"a/narrow"});
}

// ---------------------------------------------------------------- TMButton

TEST(MButtonTest, IsAFrameworkButtonUnderItsOwnName) {
  // A plain test without the fixture. The window is created from the class id and must report
  // TMButton as its name. It must count as a kind of TButton, TLayeredWindow and TWindow but not
  // TModalWindow, and cast to TButton.
  std::unique_ptr<TWindow> w(CreateFromClassId<TWindow>(TMButton::ClassId()));
  ASSERT_TRUE(w);
  EXPECT_STREQ(w->GetClassName(), "TMButton");
  EXPECT_STREQ(ClassNameOf(TMButton::ClassId()), "TMButton");
  const struct {
    TClassId id;
    bool kind;
  } cases[] = {{TMButton::ClassId(), true},
               {TButton::ClassId(), true},
               {TLayeredWindow::ClassId(), true},
               {TWindow::ClassId(), true},
               {TModalWindow::ClassId(), false}};
  for (const auto& c : cases) EXPECT_EQ(w->IsKindOf(c.id), c.kind) << ClassNameOf(c.id);
  EXPECT_TRUE(TButton::Cast(w.get()));
}

}  // namespace
