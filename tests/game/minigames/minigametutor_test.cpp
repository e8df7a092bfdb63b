// A mini-game window's tutor is the location tutorial unless a test installs another.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "game/data/gameprogress.h"
#include "game/minigames/minigamehooks.h"

namespace {

// Counts how many times the tutor reports that it ended.
struct StartOnEnd : MiniGameTutorListener_t {
  void OnTutorFinished() override { ++finished; }
  int finished = 0;
};

TEST(MiniGameTutorTest, TheDefaultIsTheLocationTutorial) {
  // A null factory restores the default tutor, and removing the location info makes it start with
  // no saved progress.
  SetMiniGameTutorFactory(nullptr);
  GetGameProgress().RemoveLocInfo("MG02Window");
  TiXmlDocument doc;
  doc.Parse(R"(<GameTutor>
    <item id="a" NeedCallBackListenerAfterHide="1"><text name="mg_tutor"/></item>
    <item id="b" OnAllItemsFound="1"><text name="mg_tutor"/></item>
  </GameTutor>)");
  StartOnEnd listener;
  std::unique_ptr<MiniGameTutor_t> tutor = CreateMiniGameTutor(nullptr, &listener, doc.RootElement(), "MG02Window");
  // Advancing by 2 lets the first item appear.
  tutor->Update(2);
  EXPECT_TRUE(tutor->IsWindowShown());
  EXPECT_TRUE(tutor->IsStepWaitingFor("OnAllItemsFound"));
  // Closed outside its buttons: no step follows, the window hears that the tutor ended.
  EXPECT_FALSE(tutor->CloseWindow());
  EXPECT_EQ(listener.finished, 1);
  tutor->Update(0.1f);
  EXPECT_FALSE(tutor->IsWindowShown());
  // Saving after the tutor ended writes tutorialMark 0 for MG02Window.
  tutor->SaveProgress();
  EXPECT_EQ(GetGameProgress().GetLocInfo("MG02Window").tutorialMark, 0);
  EXPECT_TRUE(tutor->OnGameEvent({"OnAllItemsFound", "", 1, false, false}));

  // With no GameTutor element the tutor never shows and claims no event.
  std::unique_ptr<MiniGameTutor_t> none = CreateMiniGameTutor(nullptr, &listener, nullptr, "MG02Window");
  none->Update(2);
  EXPECT_FALSE(none->IsWindowShown());
  EXPECT_FALSE(none->OnGameEvent({"OnAllItemsFound", "", 1, false, false}));
  // Removes the progress this test wrote, so it does not reach other tests.
  GetGameProgress().RemoveLocInfo("MG02Window");
}

}  // namespace
