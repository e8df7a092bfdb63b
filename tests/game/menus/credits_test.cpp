/*
 * Tests the credits window and its two line helpers. ConvertCreditsLine turns [ and ] into an
 * opening and a closing coloured font tag and trims the line. SplitCreditsLines breaks content at
 * LF, CR LF or a lone CR. The fixture opens a TCredits dialog from a style that names an in-memory
 * file. The window builds a full text and a left and a right column text from that file; a | in a
 * line splits it between the columns. Each text is padded and doubled, and the window scrolls them
 * together by one loop height per loop time, after an optional intro pause. The scroll clock
 * starts only with the first frame drawn with the credits on top; OK, Enter and Escape close the
 * window.
 */
#include "game/menus/credits.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/filepath.h"
#include "core/text/fontcache.h"
#include "tests/core/files/tempfolder.h"
#include "tests/core/text/layoutfonts.h"
#include "tests/game/menus/menutesting.h"

namespace {

TEST(CreditsLines, Conversion) {
  const struct {
    const char* line;
    const char* markup;
  } cases[] = {
      {"Programming", "Programming\n"},
      {"[Art]", "<font color='ff8000ff'>Art</font>\n"},
      {"By [Ann] and Bob", "By <font color='ff8000ff'>Ann</font> and Bob\n"},
      {"stray] close", "stray</font> close\n"},  // a tag that was never opened
      {"", "\n"},
      {" \t  ", "\n"},
      {"\t  Centre  \t", "Centre\n"},
      {"a | b", "a | b\n"},  // the split is the reader's: the line itself is copied
  };
  // Spaces and tabs around a line are trimmed, a blank line becomes a lone line feed, and a
  // closing bracket without an opening one still gives a closing font tag.
  for (const auto& c : cases) EXPECT_EQ(ConvertCreditsLine(c.line, "ff8000ff"), c.markup) << c.line;
}

TEST(CreditsLines, LineEnds) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* content;
    Lines lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},  // a last line without its line feed keeps every character
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"\n\n", {"", ""}},
      {"", {}},
      {"x\r\n\r\ny", {"x", "", "y"}},
  };
  // A CR LF pair is one line end and a lone CR is another; a final line end adds no empty line,
  // and empty content gives no lines.
  for (const auto& c : cases) EXPECT_EQ(SplitCreditsLines(c.content), c.lines) << c.content;
}

class CreditsTest : public MenuTest {
 protected:
  void SetUp() override {
    // Each test gets file roots in a fresh temporary folder; only its user folder is created.
    ResetFileSystemForTests();
    std::filesystem::create_directories(dir / "user");
    SetFileRoots(dir / "user", dir / "common", dir / "desktop");
    InstallTestFonts();
  }
  void TearDown() override {
    // MenuTest tears down its windows first, while the fonts and the file system are still in
    // place.
    MenuTest::TearDown();
    DestroyFontCache();
    ResetFileSystemForTests();
  }
  // The text rectangle is x,y,w,h. The loop time and the pause are in milliseconds, and the font
  // size of 20 also sets the padding: 600 / 20 gives 30 lines.
  MapStyle Style(const std::string& file, double loopTime = 10000, double pause = 0) {
    MapStyle s{{"time", loopTime},       {"intropause", pause}, {"columngap", 10.0},
               {"columnwidth", 300.0},   {"fontsize", 20.0},    {"file", file},
               {"textrect", std::string("50,40,700,500")},      {"butok", Button("b_ok", 100)}};
    return s;
  }
  // Each content is held in files for the whole test and gets the next name by count:
  // credits1.txt, credits2.txt and so on.
  std::string Write(const std::string& content) {
    files.push_back(std::make_unique<std::string>(content));
    const std::string name = "credits" + std::to_string(files.size()) + ".txt";
    RegisterMemoryFile(name.c_str(), files.back()->data(), files.back()->size());
    return name;
  }
  static int Count(const std::string& s, char c) { return int(std::count(s.begin(), s.end(), c)); }

  TempFolder dir;
  std::vector<std::unique_ptr<std::string>> files;
};

TEST_F(CreditsTest, TheThreeTextsKeepTheirLinesTogether) {
  // The file has five lines: a header, a blank line, a split line, a line of spaces only, and a
  // last line without a line feed.
  TCredits* credits = OpenDialog<TCredits>(Style(Write("[Title]\n\nArt|Shapes\n  \nEnd")));
  EXPECT_EQ(credits->GetHeaderColour(), "ffffffff");
  // One leading line, five of the file, 600 / 20 of padding; then doubled.
  const std::string copyOfFull = "\n<font color='ffffffff'>Title</font>\n\n\n\nEnd\n" + std::string(30, '\n');
  // The split line and the blank lines stay as empty lines in the full text, and the header takes
  // the header colour.
  EXPECT_EQ(credits->GetFullText(), copyOfFull + copyOfFull);
  // The left text keeps the same line count as the full text, with only Art on the split line's
  // place, so the three texts scroll line for line.
  const std::string copyOfLeft = "\n\n\nArt\n\n\n" + std::string(30, '\n');
  EXPECT_EQ(credits->GetLeftText(), copyOfLeft + copyOfLeft);
  EXPECT_EQ(credits->GetRightText(), "\n\n\nShapes\n\n\n" + std::string(30, '\n') + "\n\n\nShapes\n\n\n" +
                                         std::string(30, '\n'));
  EXPECT_EQ(Count(credits->GetLeftText(), '\n'), Count(credits->GetFullText(), '\n'));
  // As x,y,w,h, the rectangle 50,40,700,500 ends at 750,540.
  EXPECT_EQ(credits->GetTextRect(), TPixelRect(50, 40, 750, 540));
  ASSERT_NE(credits->GetLeftBlock(), nullptr);
  // The loop height is half the laid-out height: one copy of the doubled text.
  EXPECT_EQ(credits->GetLoopHeight(), credits->GetLeftBlock()->GetBounds(1.0f).bottom / 2);
  EXPECT_GT(credits->GetLoopHeight(), 0);
  manager.Draw();
}

TEST_F(CreditsTest, TheIntroPauseHoldsTheTextThenItLoopsWithoutAJump) {
  TCredits* credits = OpenDialog<TCredits>(Style(Write("[A]\nB\nC\n"), 10000, 2000));
  const int32_t h = credits->GetLoopHeight();
  ASSERT_GT(h, 0);
  const uint32_t start = 5000;
  const struct {
    uint32_t at;
    int32_t offset;
  } steps[] = {
      {0, 0},
      {1000, 0},
      {2000, 0},  // the pause ends
      {2000 + 2500, h / 4},
      {2000 + 5000, h / 2},
      {2000 + 9999, int32_t(int64_t(9999) * h / 10000)},
      {2000 + 10000, 0},  // one copy scrolled: back to the start
      {2000 + 15000, h / 2},
      {2000 + 30000, 0},
  };
  // After the pause, the offset is the elapsed time times h divided by the loop time, rounded
  // down. For example, 2500 ms gives h/4 and 9999 ms stops just short of h. The offset wraps to 0
  // after each full loop.
  for (const auto& s : steps) EXPECT_EQ(credits->ScrollOffsetAt(start + s.at), s.offset) << s.at;
}

TEST_F(CreditsTest, TheClockStartsWithTheFirstDraw) {
  TCredits* credits = OpenDialog<TCredits>(Style(Write("A\nB\n"), 4000, 0));
  time.Advance(3000);  // before the first draw nothing moves
  manager.Draw();
  ASSERT_NE(credits->GetFullBlock(), nullptr);
  // Three seconds passed before the first draw, yet the scroll is still 0.
  EXPECT_FLOAT_EQ(credits->GetFullBlock()->GetScroll(), 0.0f);
  time.Advance(2000);
  manager.Invalidate();
  manager.Draw();
  // 2000 ms of a 4000 ms loop is half the loop height. The block's scroll is that many pixels
  // divided by the font size of 20.
  EXPECT_FLOAT_EQ(credits->GetFullBlock()->GetScroll(), float(credits->GetLoopHeight() / 2) / 20.0f);
}

// Frames drawn while another window lies over the credits (the message
// before them, a transition's fade) show nothing of the scroll yet: the
// player meets the credits from their start.
TEST_F(CreditsTest, TheClockStartsWithTheFirstDrawOnTop) {
  TCredits* credits = OpenDialog<TCredits>(Style(Write("A\nB\n"), 4000, 0));
  // The credits stay under another modal for three drawn frames and 3 s; none of this may start
  // their clock.
  PushModal("over", 100, 100);
  for (int i = 0; i < 3; ++i) {
    manager.Invalidate();
    manager.Draw();
    time.Advance(1000);
  }
  manager.PopModal();
  Settle();  // the first frame with the credits on top
  manager.Invalidate();
  manager.Draw();
  ASSERT_NE(credits->GetFullBlock(), nullptr);
  EXPECT_FLOAT_EQ(credits->GetFullBlock()->GetScroll(), 0.0f);
  time.Advance(2000);
  manager.Invalidate();
  manager.Draw();
  EXPECT_FLOAT_EQ(credits->GetFullBlock()->GetScroll(), float(credits->GetLoopHeight() / 2) / 20.0f);
}

TEST_F(CreditsTest, AnUnreadableFileScrollsEmptySpaceAndOkStillCloses) {
  OpenerBoard* opener = AddOpener(false);
  GetModalStack()->Add(opener, 3);
  TCredits* credits = OpenDialog<TCredits>(Style("missing.txt"));
  // A missing file still gives one leading line and 30 padding lines, doubled: 62 line feeds. Both
  // columns come out the same.
  EXPECT_EQ(credits->GetFullText(), std::string(2 * 31, '\n'));
  EXPECT_EQ(credits->GetLeftText(), credits->GetFullText());
  manager.Draw();
  // The click at 110,10 hits the OK button, so the opener hears CreditsWindow with its id 3 once.
  // After Settle the screen is on top again.
  Click(110, 10);
  EXPECT_EQ(notices, std::vector<std::string>{"CreditsWindow 3"});
  Settle();
  EXPECT_EQ(manager.GetTopModal(), screen);
}

TEST_F(CreditsTest, MessagesOtherThanOkAreNotTaken) {
  TCredits* credits = OpenDialog<TCredits>(Style(Write("A\n")));
  // Only a button press with the OK button's name is taken; similar names, another message kind
  // and plain keys, backspace included, are passed on.
  for (const char* name : {"cancel", "b_cancel", "okay"}) {
    TMessage m(kButtonPress, name, credits);
    EXPECT_FALSE(credits->OnMessage(&m)) << name;
  }
  TMessage notButton(kButtonPress + 1, "ok", credits);
  EXPECT_FALSE(credits->OnMessage(&notButton));
  for (int key : {int('A'), int(' '), 8}) EXPECT_FALSE(credits->OnKeyDown(uint8_t(key), 0)) << key;
}

// The keys of the OK button: Enter and Escape close the credits as it does.
TEST_F(CreditsTest, EnterAndEscapeCloseAsOkDoes) {
  for (const int key : {13, 27}) {
    notices.clear();
    OpenerBoard* opener = AddOpener(false);
    GetModalStack()->Add(opener, 3);
    OpenDialog<TCredits>(Style(Write("A\n")));
    manager.Draw();
    // As the platform hands a key on: its key code, then its character.
    Key(key);
    Char(key);
    // The key code and the character that follows it must close the credits only once.
    EXPECT_EQ(notices, std::vector<std::string>{"CreditsWindow 3"}) << key;
    Settle();
    EXPECT_EQ(manager.GetTopModal(), screen) << key;
  }
}

TEST_F(CreditsTest, ALoopTimeOrFontSizeOfZeroStandsStill) {
  for (double loop : {0.0, 1000.0}) {
    MapStyle style = Style(Write("A\nB\n"), loop, 0);
    // The first pass has a loop time of 0; the second keeps a 1000 ms loop but has a font size of
    // 0.
    if (loop > 0) style.values["fontsize"] = 0.0;
    TCredits* credits = OpenDialog<TCredits>(style);
    for (uint32_t t : {0u, 500u, 1500u}) EXPECT_EQ(credits->ScrollOffsetAt(9000 + t), 0) << loop << " " << t;
    manager.Draw();
    // Each pass closes its dialog before the next one opens.
    manager.PopModal();
    Settle();
  }
}

}  // namespace
