/*
 * Tests info windows: reading an info's fragments by exact name with LoadInfoDesc, drawing and
 * closing Infos_t, the one-shot replacement text that ShowInfo sets, the window class registry,
 * and how InfoSchedule_t splits names. The fixture adds the menus' fixture files and strings to
 * the player menu test, loads the infos table, and shelves three 30 x 30 pictures. Open pushes an
 * opener board as a modal and then opens the requested dialog with a single b_ok button at x 700.
 */
#include "game/story/infowin.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/data/gametext.h"

#include "tests/game/menus/menufixture.h"

namespace {

class InfoWindowTest : public PlayerMenuTest {
 protected:
  void SetUp() override {
    PlayerMenuTest::SetUp();
    const std::string fixtures = std::string(QX_TEST_DATA_DIR) + "/game/fixtures/menus";
    RegisterFolderFiles(fixtures, "");
    ASSERT_TRUE(host.strings.AddFile("::" + fixtures + "/strings.xml"));
    // The infos are loaded after the strings file is added, since their texts are checked as
    // resolved strings.
    LoadInfosXml();
    for (const char* name : {"pics/frame", "pics/key", "pics/other"}) shelf.Add(name, 30, 30);
  }
  template <class T>
  T* Open() {
    opener = AddOpener(false);
    GetModalStack()->Add(opener, 0);
    // The button at x 700 is the one that Click(710, 10) hits.
    return OpenDialog<T>(MapStyle{{"b_ok", Button("b_ok", 700)}});
  }
  // Gives the first fragment's text, or "-" when that fragment carries no text.
  std::string FirstText(const MiniTutor_t* window) {
    const auto& f = window->GetDesc()->fragments.front();
    return f->text ? f->text->GetText().CStr() : "-";
  }

  OpenerBoard* opener = nullptr;
};

TEST_F(InfoWindowTest, FragmentsOfTheFirstInfoOfThatName) {
  std::unique_ptr<InfoDesc_t> desc = LoadInfoDesc("key");
  ASSERT_TRUE(desc);
  ASSERT_EQ(desc->fragments.size(), 6u);
  const InfoFragment_t& text = *desc->fragments[0];
  ASSERT_TRUE(text.text);
  EXPECT_EQ(text.rect, TPixelRect(10, 60, 210, 100));
  EXPECT_EQ(text.fontHeight, 16);
  EXPECT_EQ(text.text->GetText(), TSharedString("Keys open doors."));
  EXPECT_TRUE(desc->fragments[1]->imgInfo && !desc->fragments[1]->img);
  EXPECT_EQ(desc->fragments[1]->imgInfoPos.x, 5);
  EXPECT_TRUE(desc->fragments[2]->img && !desc->fragments[2]->imgInfo);
  // imgInfo wins over img; a text without a font height is never drawn.
  EXPECT_TRUE(desc->fragments[3]->imgInfo && !desc->fragments[3]->img);
  EXPECT_EQ(desc->fragments[4]->fontHeight, 0);
  EXPECT_FALSE(desc->fragments[5]->text || desc->fragments[5]->img || desc->fragments[5]->imgInfo);
  // The lookup is exact: a name in another case is not found.
  EXPECT_FALSE(LoadInfoDesc("missing"));
  EXPECT_FALSE(LoadInfoDesc("KEY"));
  // An info with no fragments still loads, with an empty list.
  ASSERT_TRUE(LoadInfoDesc("empty"));
  EXPECT_TRUE(LoadInfoDesc("empty")->fragments.empty());
}

TEST_F(InfoWindowTest, TheWindowDrawsItsInfoAndClosesOnOk) {
  SetNameInfosToRun("key");
  Infos_t* window = Open<Infos_t>();
  // The names drawn so far are taken first, so only this Draw's pictures are compared.
  shelf.TakeNames();
  window->Draw();
  EXPECT_EQ(shelf.TakeNames(), (std::vector<std::string>{"pics/frame", "pics/key", "pics/frame", "b/n"}));
  Click(10, 10);  // not a button of the window: swallowed, stays open
  EXPECT_TRUE(notices.empty());
  Click(710, 10);
  EXPECT_EQ(notices, std::vector<std::string>{"Infos 3"});
  Settle();
  // Settle lets the closed window go, leaving the screen on top.
  EXPECT_EQ(manager.GetTopModal(), screen);
}

TEST_F(InfoWindowTest, TheReplacementTextServesOneInfosWindow) {
  const struct {
    const char* what;
    std::function<MiniTutor_t*()> open;
    const char* shown;
  } cases[] = {
      {"shown by ShowInfo",
       [&] {
         Infos_t::ShowInfo(AddOpener(false), "key", "Found it!");
         return Open<Infos_t>();
       },
       "Found it!"},
      {"a later info window", [&] { return Open<Infos_t>(); }, nullptr},
      {"an empty replacement",
       [&] {
         Infos_t::ShowInfo(AddOpener(false), "key", "");
         return Open<Infos_t>();
       },
       nullptr},
      {"a key item never takes it",
       [&] {
         Infos_t::ShowInfo(AddOpener(false), "key", "Found it!");
         KeyItemWin_t::ShowKeyItem(AddOpener(false), "key");
         return Open<KeyItemWin_t>();
       },
       nullptr},
  };
  // Each case resets the info name and clears the scripts, then closes every modal it opened, so
  // no replacement or window leaks into the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetNameInfosToRun("key");
    script.scripts.clear();
    MiniTutor_t* window = c.open();
    EXPECT_EQ(FirstText(window), c.shown ? std::string(c.shown) : std::string(TSharedString("Keys open doors.").CStr()));
    manager.PopModal();
    Settle();
    while (!GetModalStack()->GetEntries().empty()) GetModalStack()->PopModal(nullptr, 0, false);
  }
  // The scripts the openers run.
  script.scripts.clear();
  Infos_t::ShowInfo(AddOpener(false), "picture", "x");
  KeyItemWin_t::ShowKeyItem(AddOpener(false), "picture");
  EXPECT_EQ(script.scripts, (std::vector<std::string>{"DoModal('scripts/infos.lua')", "DoModal('scripts/keyitemwin.lua')"}));
  // The name last set, here by ShowKeyItem, is the one kept.
  EXPECT_EQ(GetNameInfosToRun(), TSharedString("picture"));
  // An info whose first fragment is a picture ignores the replacement.
  MiniTutor_t* window = Open<Infos_t>();
  EXPECT_EQ(FirstText(window), "-");
}

TEST_F(InfoWindowTest, ClassesAndNames) {
  const struct {
    TClassId id;
    const char* className;
    const char* name;
  } cases[] = {{Infos_t::ClassId(), "Infos_t", "Infos"},
               {MiniTutor_t::ClassId(), "MiniTutor_t", "MiniTutor"},
               {KeyItemWin_t::ClassId(), "KeyItemWin_t", "KeyItemWin"}};
  for (const auto& c : cases) {
    // The factory makes a fresh window, which is deleted after its checks.
    TWindow* w = static_cast<TWindow*>(GetFactoryFromClassId(c.id)());
    EXPECT_STREQ(w->GetClassName(), c.className);
    EXPECT_EQ(w->GetName(), TSharedString(c.name));
    EXPECT_TRUE(w->IsKindOf(TWindow::ClassId()));
    EXPECT_FALSE(w->IsKindOf(MiniTutor_t::ClassId()) && c.id != MiniTutor_t::ClassId());
    delete w;
  }
}

TEST_F(InfoWindowTest, ScheduleNamesAreTrimmed) {
  // An empty list yields no schedule at all.
  EXPECT_FALSE(InfoSchedule_t::Create(nullptr, ""));
  // Names are split on commas, and the spaces around each name are trimmed.
  auto schedule = InfoSchedule_t::Create(nullptr, " a , b,c ");
  ASSERT_TRUE(schedule);
  EXPECT_EQ(schedule->names, (std::vector<TSharedString>{"a", "b", "c"}));
}

}  // namespace
