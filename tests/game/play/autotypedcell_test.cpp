// The auto-typed list cell on a fake clock: typing with its sound, line
// breaks as one unit, puzzle letters, the found wait and the fade.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/windows/text.h"
#include "game/play/autotypedcell.h"
#include "game/play/itemlist.h"

namespace {

// Holds every sound call in order, so tests can compare exact sequences.
struct SoundLog {
  std::vector<std::string> calls;
};

class LoggedSound : public ListCellSound_t {
 public:
  LoggedSound(SoundLog* log, std::string name) : log(log), name(std::move(name)) {}
  // Each call is logged as its action word followed by the sound name, for example "loop typing".
  void Play(bool loop) override { log->calls.push_back(std::string(loop ? "loop " : "play ") + name); }
  void StopAll() override { log->calls.push_back("stop " + name); }
  void PauseAll(bool pause) override { log->calls.push_back(std::string(pause ? "pause " : "resume ") + name); }

 private:
  SoundLog* log;
  std::string name;
};

class ListCellTest : public ::testing::Test {
 protected:
  ListCellTest() {
    // Every sound the cell loads is a LoggedSound writing to this fixture's log; the destructor
    // removes the loader again.
    SetListCellSoundLoader([this](const std::string& name) { return std::make_unique<LoggedSound>(&log, name); });
  }
  ~ListCellTest() override { SetListCellSoundLoader(nullptr); }

  static TText* MakeText(const std::string& value) {
    auto* t = new TText();
    t->Setup(TSharedString(value.c_str()), 300, 60, 0, TSharedString(), 16, TRgbaColor(1, 1, 1, 1));
    return t;
  }
  // A cell showing `value`, its found look being the same object.
  std::unique_ptr<ListCell_t> Make(const std::string& value, bool typed, float interval = 0.12f) {
    auto cell = std::make_unique<ListCell_t>(value);
    cell->text = MakeText(value);
    // Sharing one object lets a test read the fade alpha through foundText.
    cell->foundText = cell->text;
    cell->lineHeight = 20;
    cell->SetTypingSound(interval, "typing");
    cell->SetTyping(typed);
    return cell;
  }

  SoundLog log;
};

TEST_F(ListCellTest, TypesOneCharacterPerIntervalWithALoopingSound) {
  auto cell = Make("Cup", true);
  EXPECT_EQ(cell->ShownText(), "");
  // A character appears on the first update where at least the 0.12 interval has passed since the
  // last one, which is every third step of 0.05 (0.15, 0.30, 0.45); the update after the last
  // character returns false.
  struct Step {
    float at;
    const char* shown;
    bool busy;
  } steps[] = {{0.05f, "", true},   {0.10f, "", true},   {0.15f, "C", true},   {0.20f, "C", true},
               {0.25f, "C", true},  {0.30f, "Cu", true}, {0.35f, "Cu", true}, {0.40f, "Cu", true},
               {0.45f, "Cup", true}, {0.50f, "Cup", false}};
  for (const Step& s : steps) {
    const bool busy = cell->Update(0.05f, false);
    EXPECT_EQ(cell->ShownText(), s.shown) << s.at;
    EXPECT_EQ(busy, s.busy) << s.at;
    // The looping sound starts together with the first character.
    if (s.at == 0.15f) { EXPECT_EQ(log.calls, std::vector<std::string>{"loop typing"}); }
  }
  EXPECT_FALSE(cell->IsTyping());
  EXPECT_EQ(log.calls, (std::vector<std::string>{"loop typing", "stop typing"}));
}

TEST_F(ListCellTest, LineBreakTypesAsOneUnit) {
  // With an interval of zero, each update adds one unit, and "<br>" appears whole rather than one
  // character at a time.
  auto cell = Make("Old<br>map", true, 0.0f);
  std::vector<std::string> seen;
  for (int i = 0; i < 8 && cell->IsTyping(); ++i) {
    cell->Update(0.01f, false);
    if (seen.empty() || seen.back() != cell->ShownText()) seen.push_back(cell->ShownText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"O", "Ol", "Old<br>", "Old<br>m", "Old<br>ma", "Old<br>map"}));
}

TEST_F(ListCellTest, EmptyTextEndsTypingSilently) {
  auto cell = Make("", true);
  EXPECT_FALSE(cell->Update(0.05f, false));
  EXPECT_FALSE(cell->IsTyping());
  EXPECT_EQ(cell->ShownText(), "");
  // No "loop" call may appear, because empty text never starts the typing sound.
  for (const std::string& c : log.calls) EXPECT_EQ(c.rfind("loop", 0), std::string::npos) << c;
}

TEST_F(ListCellTest, UntypedCellShowsAtOnceAndPausedFreezes) {
  auto cell = Make("Cup", false);
  EXPECT_EQ(cell->ShownText(), "Cup");
  auto typing = Make("Cup", true);
  // A paused update still reports busy but reveals nothing.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(typing->Update(0.05f, true));
  EXPECT_EQ(typing->ShownText(), "");
}

TEST_F(ListCellTest, PuzzleLetters) {
  // The group indexes the runs of the placeholder in the heading ("---- --" has runs 0 and 1);
  // typed letters fill one per ProcessPendingLetters call, untyped letters fill all at once, extra
  // letters are cut at the end of the run, and a group outside the runs places nothing.
  struct Case {
    const char* what;
    std::string heading;
    PendingLetters_t entry;
    std::vector<std::string> steps;
  } cases[] = {
      {"typed letters fill their run one per step", "Word: ---- --", {"OA", 1, true, "-"},
       {"Word: ---- O-", "Word: ---- OA"}},
      {"untyped letters fill the run at once", "Find: ---", {"CAT", 0, false, "-"}, {"Find: CAT"}},
      {"a whole entry stays in its run", "Go: -- --", {"ABC", 0, false, "-"}, {"Go: AB --"}},
      {"a group past the last run places nothing", "Word: ---- --", {"OA", 5, true, "-"}, {"Word: ---- --"}},
      {"a negative group places nothing", "Word: ---- --", {"OA", -1, false, "-"}, {"Word: ---- --"}},
  };
  for (const Case& c : cases) {
    log.calls.clear();
    auto cell = Make(c.heading, false);
    cell->AddPendingLetters(c.entry);
    for (const std::string& want : c.steps) {
      cell->ProcessPendingLetters();
      EXPECT_EQ(cell->ShownText(), want) << c.what;
    }
    EXPECT_FALSE(cell->HasPendingLetters()) << c.what;
    if (c.entry.typed && c.entry.group == 1) {
      // Typed letters play the sound once, without looping, and stop it when done.
      EXPECT_EQ(log.calls, (std::vector<std::string>{"play typing", "stop typing"})) << c.what;
    }
  }
}

TEST_F(ListCellTest, LettersWaitUntilTheHeadingIsTyped) {
  auto cell = Make("Find: ---", true, 0.0f);
  cell->AddPendingLetters({"CAT", 0, true, "-"});
  // While the heading is still being typed, the letters stay pending and nothing is shown.
  cell->ProcessPendingLetters();
  EXPECT_EQ(cell->ShownText(), "");
  for (int i = 0; i < 40; ++i) cell->Update(0.01f, false);
  EXPECT_EQ(cell->ShownText(), "Find: CAT");
  EXPECT_FALSE(cell->HasPendingLetters());
}

TEST_F(ListCellTest, FoundItemWaitsThenFadesOut) {
  ListItem_t item;
  auto cell = Make("Cup", false);
  cell->item = &item;
  // With these times, a found cell stays busy for 1.0 s and then fades over 2.0 s: the first fade
  // step leaves 1 - 0.5 / 2 = 0.75, and three more steps finish the fade.
  cell->SetTimes(0, 2.0f, 1.0f);
  EXPECT_FALSE(cell->Update(0.5f, false));  // not found: idle
  item.done = true;
  EXPECT_TRUE(cell->Update(0.5f, false));
  EXPECT_TRUE(cell->Update(0.5f, false));
  EXPECT_FALSE(cell->Update(0.5f, false));  // the fade starts
  EXPECT_NEAR(cell->FadeAlpha(), 0.75f, 1e-5);
  EXPECT_NEAR(cell->foundText->GetTextBlock()->GetColor().a, 0.75f, 1e-5);
  EXPECT_FALSE(cell->IsFadeDone());
  for (int i = 0; i < 3; ++i) cell->Update(0.5f, false);
  EXPECT_TRUE(cell->IsFadeDone());
}

TEST_F(ListCellTest, WithoutFadeTimeTheFoundLookStays) {
  ListItem_t item;
  item.done = true;
  auto cell = Make("Cup", false);
  cell->item = &item;
  // Without SetTimes, a found cell never fades, however long it updates.
  for (int i = 0; i < 50; ++i) cell->Update(0.5f, false);
  EXPECT_FALSE(cell->IsFadeDone());
}

TEST_F(ListCellTest, HeadingCellFadesWhenItsListIsDone) {
  auto cell = Make("Pairs", false);
  // A cell with no item fades only after listDone is set; four steps of 0.5 then cover its fade
  // time of 1.0.
  cell->SetTimes(0, 1.0f, 0);
  for (int i = 0; i < 4; ++i) cell->Update(0.5f, false);
  EXPECT_FALSE(cell->IsFadeDone());
  cell->listDone = true;
  for (int i = 0; i < 4; ++i) cell->Update(0.5f, false);
  EXPECT_TRUE(cell->IsFadeDone());
}

}  // namespace
