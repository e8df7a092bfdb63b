/*
 * Exercises the text window inside a modal dialog that the fixture pushes. The tests cover how its
 * style map sets the text block's font, size, colour, flags and line gap, and how labels are
 * translated. They also cover when a change asks for a redraw, how links under the mouse press the
 * button they name, and how a scroll position from 0 to 1 maps onto the block's scroll limit. Each
 * window is added to its parent before Init reads its style, and the font cache filled while
 * laying out is destroyed as each fixture ends.
 */
#include "core/windows/text.h"

#include <gtest/gtest.h>

#include "core/text/fontcache.h"
#include "core/windows/button.h"
#include "tests/core/files/logcapture.h"
#include "tests/core/text/fonttesting.h"
#include "tests/core/windows/windowtesting.h"

namespace {

class TextWindowTest : public WindowTest {
 protected:
  TextWindowTest() { dialog = PushModal("dialog", 400, 300); }
  // Destroys the font cache that the text windows fill, so no cached font carries over into the
  // next test.
  ~TextWindowTest() override { DestroyFontCache(); }

  template <class T = TText>
  T* Make(TWindow* parent, MapStyle style) {
    auto* window = new T;
    parent->AddChild(window, true);
    window->Init(style);
    return window;
  }
  // Builds the smallest style a text window needs: the name 'text', the label, and a 200 by 50
  // size unless one is given. That name is what the log lines quote, as in "window 'text'".
  static MapStyle Style(const char* label, double w = 200, double h = 50) {
    return MapStyle{{"name", std::string("text")}, {"label", std::string(label)}, {"w", w}, {"h", h}};
  }
  // Advances the fake clock and draws, so the redraw flag starts clear and a later IsRedrawNeeded
  // shows only what the step under test caused.
  void ClearRedraw() {
    time.Advance(1000);
    manager.Draw();
    ASSERT_FALSE(manager.IsRedrawNeeded());
  }
  // A point (text coordinates) on the first run of the first line whose link is `link`.
  static TPixelPoint PointOnLink(TText* text, const char* link) {
    // Scans row 5 from the left edge. The first x whose link matches is where the run starts, and
    // 2 is added so the point lies inside the run rather than on its edge.
    for (int x = 0; x < text->GetWidth(); ++x) {
      if (text->GetTextBlock()->GetLinkAt({x, 5}, 0) == TSharedString(link)) return {x + 2, 5};
    }
    // Reaching here means no x on row 5 carried the link; the test is marked failed but goes on
    // with a default point.
    ADD_FAILURE() << "no link " << link;
    return {};
  }

  TModalWindow* dialog;
};

// Counts presses itself and returns true, so a link's effect can be read straight from presses.
class CountingButton : public TButton {
 public:
  bool Press() override {
    ++presses;
    return true;
  }
  int presses = 0;
};

TEST_F(TextWindowTest, StyleFontDefaultsAndOverrides) {
  TText* plain = Make(dialog, Style("#Hi"));
  ASSERT_NE(plain->GetTextBlock(), nullptr);
  EXPECT_EQ(plain->GetTextBlock()->GetFontName(), TSharedString("__DEFAULT"));
  EXPECT_EQ(plain->GetTextBlock()->GetSize(), 16);
  EXPECT_EQ(plain->GetTextBlock()->GetColor(), TRgbaColor(0, 1, 0, 1));

  MapStyle style = Style("#Hi");
  style.tables["font"] = {std::string("fonts/other.mvec"), 0.0, TVec4(1, 0, 0, 0.5f)};
  // Flags come back from GetFlags unchanged, and padding becomes the line gap.
  style.values["flags"] = 2.0;
  style.values["padding"] = 4.0;
  TText* styled = Make(dialog, style);
  EXPECT_EQ(styled->GetTextBlock()->GetFontName(), TSharedString("fonts/other.mvec"));
  EXPECT_EQ(styled->GetTextBlock()->GetSize(), 12);  // 0 becomes 12
  EXPECT_EQ(styled->GetTextBlock()->GetColor(), TRgbaColor(1, 0, 0, 0.5f));
  EXPECT_EQ(styled->GetTextBlock()->GetFlags(), 2);
  EXPECT_EQ(styled->GetLineGap(), 4);

  MapStyle defaults = Style("#Hi");
  // With no flags value, defflags supplies the flags: 5 here.
  defaults.values["defflags"] = 5.0;
  EXPECT_EQ(Make(dialog, defaults)->GetTextBlock()->GetFlags(), 5);
}

// A damaged script's type size and line gap at the ends of 32 bits, or more
// than an int holds, are bounded with a log line naming the window; the
// text still lays out (the sanitizer build ends at an overflow in it).
TEST_F(TextWindowTest, TypeSizeAndLineGapPastAnyTextAreBounded) {
  LogCapture captured;
  // The largest and smallest 32-bit ints and a double far past any int. Positive values bound the
  // size to 1000 and the gap to 100000, negative ones to -1000 and -100000.
  for (const double value : {2147483647.0, -2147483648.0, 1e300}) {
    SCOPED_TRACE(value);
    MapStyle style = Style("#Two lines\nof text");
    style.tables["font"] = {std::string("__DEFAULT"), value, TVec4(1, 1, 1, 1)};
    style.values["padding"] = value;
    TText* text = Make(dialog, style);
    ASSERT_NE(text->GetTextBlock(), nullptr);
    const int32_t bound = value > 0 ? 1000 : -1000;
    EXPECT_EQ(text->GetTextBlock()->GetSize(), bound);
    EXPECT_EQ(text->GetLineGap(), value > 0 ? 100000 : -100000);
    // The capture spans the whole loop, so these checks only show that some pass logged each line.
    EXPECT_TRUE(captured.Contains("window 'text': its font size")) << captured.Text();
    EXPECT_TRUE(captured.Contains("window 'text': its padding")) << captured.Text();
  }
}

TEST_F(TextWindowTest, LabelTranslation) {
  // With translation on, a label starting with # is shown without the #, a number is kept as it
  // is, and a plain word is looked up in the platform strings. With translation off the label is
  // shown verbatim.
  platform.strings["greeting"] = "Hello there";
  const struct {
    bool translate;
    const char* label;
    const char* shown;
  } cases[] = {
      {true, "#word", "word"},   {true, "12.50", "12.50"}, {true, "greeting", "Hello there"},
      {false, "#word", "#word"}, {false, "greeting", "greeting"}, {true, "", ""},
  };
  for (const auto& c : cases) {
    script.translateLabels = c.translate;
    TText* text = Make(dialog, Style(c.label));
    EXPECT_EQ(text->GetText(), TSharedString(c.shown)) << c.label;
    EXPECT_EQ(script.translateLabels, c.translate) << "the flag is put back";
  }
}

TEST_F(TextWindowTest, ZeroSizedWindowLogsAndIgnoresText) {
  LogCapture log;
  TText* text = Make(dialog, Style("#Hi", 0, 0));
  EXPECT_TRUE(log.Contains("ERROR: Attempting to create text window of size(0,0): named 'text', label '#Hi'"));
  EXPECT_EQ(text->GetTextBlock(), nullptr);
  // Without a text block every later call is dropped: the text stays empty, the line count is 0,
  // and scrolling and drawing do nothing.
  text->SetText("x");
  EXPECT_TRUE(text->GetText().IsEmpty());
  EXPECT_EQ(text->GetLineCount(), 0);
  text->SetScrollPosition(1);
  text->Draw();
}

TEST_F(TextWindowTest, SetTextRedrawsOnlyOnRealChanges) {
  TText* text = Make(dialog, Style(""));
  ClearRedraw();
  // Setting an empty text to empty, setting the same text again, and setting the colour already in
  // use (the default green from the first test) all leave the redraw flag clear.
  text->SetText("");
  EXPECT_FALSE(manager.IsRedrawNeeded());
  text->SetText("first");  // also from an empty text
  EXPECT_TRUE(manager.IsRedrawNeeded());
  ClearRedraw();
  text->SetText("first");
  EXPECT_FALSE(manager.IsRedrawNeeded());
  text->SetColor(TRgbaColor(0, 1, 0, 1));
  EXPECT_FALSE(manager.IsRedrawNeeded());
  text->SetColor(TRgbaColor(1, 1, 1, 1));
  EXPECT_TRUE(manager.IsRedrawNeeded());
  EXPECT_EQ(text->GetTextBlock()->GetColor(), TRgbaColor(1, 1, 1, 1));
}

TEST_F(TextWindowTest, LinksPressTheButtonTheyName) {
  auto* ok = new CountingButton;
  ok->SetName("ok");
  dialog->AddChild(ok, true);
  auto* plainWindow = new TWindow;
  plainWindow->SetName("plain");
  dialog->AddChild(plainWindow, true);
  // Made 300 wide so that PointOnLink can find all three links along row 5.
  TText* text = Make(dialog, Style("<a id='ok'>OK</a> text <a id='plain'>P</a> <a id='gone'>G</a>", 300, 50));
  text->SetPosition(10, 10);
  const TPixelPoint onOk = PointOnLink(text, "ok"), onPlain = PointOnLink(text, "plain"),
                    onGone = PointOnLink(text, "gone");
  // 30 pixels right of the OK link's point, a place checked just below to carry no link.
  const TPixelPoint offLink{onOk.x + 30, 5};
  ASSERT_TRUE(text->GetTextBlock()->GetLinkAt(offLink, 0).IsEmpty());
  // Offsets a point in text coordinates by the window's position set just above.
  auto at = [&](TPixelPoint p) { return TPixelPoint{p.x + 10, p.y + 10}; };

  // Down on the link, off and back, up on it: pressed.
  Send(kEventMouseMove, at(onOk).x, at(onOk).y);
  // Hovering alone highlights the link and captures the mouse.
  EXPECT_EQ(text->GetTextBlock()->GetActiveLink(), TSharedString("ok"));
  EXPECT_TRUE(manager.HasCapture(text));
  Send(kEventLeftDown, at(onOk).x, at(onOk).y);
  Send(kEventMouseMove, at(offLink).x, at(offLink).y);
  // Moving off the link clears the highlight even while the button is held; coming back and
  // releasing on it still presses.
  EXPECT_TRUE(text->GetTextBlock()->GetActiveLink().IsEmpty());
  Send(kEventMouseMove, at(onOk).x, at(onOk).y);
  Send(kEventLeftUp, at(onOk).x, at(onOk).y);
  EXPECT_EQ(ok->presses, 1);

  // Up elsewhere presses nothing.
  Send(kEventLeftDown, at(onOk).x, at(onOk).y);
  Send(kEventLeftUp, at(offLink).x, at(offLink).y);
  Send(kEventLeftDown, at(onOk).x, at(onOk).y);
  Send(kEventLeftUp, at(onPlain).x, at(onPlain).y);
  EXPECT_EQ(ok->presses, 1);

  LogCapture log;
  Send(kEventLeftDown, at(onPlain).x, at(onPlain).y);
  Send(kEventLeftUp, at(onPlain).x, at(onPlain).y);
  Send(kEventLeftDown, at(onGone).x, at(onGone).y);
  Send(kEventLeftUp, at(onGone).x, at(onGone).y);
  // A link naming a window that is not a button, and one naming no window, each log an error
  // instead of pressing.
  EXPECT_TRUE(log.Contains("ERROR: Command window plain not a derived class of TButton"));
  EXPECT_TRUE(log.Contains("ERROR: Command window gone not found"));

  // Leaving the window loses the capture and the highlight.
  Send(kEventMouseMove, 390, 290);
  EXPECT_FALSE(manager.HasCapture(text));
  EXPECT_TRUE(text->GetTextBlock()->GetActiveLink().IsEmpty());
}

TEST_F(TextWindowTest, ScrollPositionSpansTheScrollLimit) {
  // Five lines in a 40 pixel window overflow it, so the limit is positive. Position 0 maps to a
  // scroll of 0, and position 1 maps to the limit plus half a unit.
  TText* text = Make(dialog, Style("a<br>b<br>c<br>d<br>e", 200, 40));
  ASSERT_EQ(text->GetLineCount(), 5);
  const int32_t limit = text->GetTextBlock()->GetScrollLimit(1, 0);
  ASSERT_GT(limit, 0);
  text->SetScrollPosition(0);
  EXPECT_EQ(text->GetTextBlock()->GetScroll(), 0.0f);
  text->SetScrollPosition(1);
  EXPECT_EQ(text->GetTextBlock()->GetScroll(), limit + 0.5f);
}

TEST_F(TextWindowTest, ButtonLabelIsItsTextChildNamedLabel) {
  auto* button = new TButton;
  dialog->AddChild(button, true);
  // A button with no child named label reports an empty label and ignores SetLabel.
  EXPECT_TRUE(button->GetLabel().IsEmpty());
  button->SetLabel("ignored");

  // The label window may sit below a plain holder window rather than directly under the button.
  auto* holder = new TWindow;
  button->AddChild(holder, true);
  // With translation on, '#Start' is shown as 'Start'.
  script.translateLabels = true;
  MapStyle style = Style("#Start");
  style.values["name"] = std::string("label");
  Make(holder, style);
  EXPECT_EQ(button->GetLabel(), TSharedString("Start"));
  button->SetLabel("Stop");
  EXPECT_EQ(button->GetLabel(), TSharedString("Stop"));

  // A child named label that is not a text window does not count as the label.
  auto* other = new TButton;
  dialog->AddChild(other, true);
  auto* notText = new TWindow;
  notText->SetName("label");
  other->AddChild(notText, true);
  other->SetLabel("x");
  EXPECT_TRUE(other->GetLabel().IsEmpty());
}

TEST_F(TextWindowTest, FactoryMakesTextWindows) {
  // A TText made from its class id is a TWindow without the overlay flag; the bool constructor
  // argument sets that flag.
  TWindow* made = CreateFromClassId<TWindow>(TText::ClassId());
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetClassName(), "TText");
  EXPECT_TRUE(made->IsKindOf(TWindow::ClassId()));
  EXPECT_FALSE(made->GetFlags() & kWindowOverlay);
  // The window was never given a parent, so the test deletes it itself.
  delete made;
  TText overlay(true);
  EXPECT_TRUE(overlay.GetFlags() & kWindowOverlay);
}

}  // namespace
