/*
 * Tests for the card-and-code machine window. The player carries the paper and the card from their
 * icons on the pane, which starts at x 834, onto the field. The card then slides into its slot and
 * leaves only its edge showing, after which the keys take the code from Common's Valid list. A
 * right key lights the green lamp and reveals a part, and a wrong one lights the red lamp. The
 * full code turns the handle, and the win message follows. Every level is opened through
 * OpenLevel, and keys, icons and places are hit by clicks at the coordinates laid out in the level
 * text.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/minigames/mg11window.h"
#include "game/pictures/pictsmall.h"
#include "game/ui/button.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

// The test expects Valid to give the code 1, 3, 2, so blank entries are dropped and spaces
// trimmed.
const char* const kMG11Common =
    "<Common Valid='1, ,3 ,2,' back='mg11/back' LampTime='0.5' CardSpeed='400' CardMaxY='400'"
    " ShHandleX='10' ShHandleY='50' HandleSpeed='2' HandleMaxAngle='1.2' CardDestRect='300,200,100,40'"
    " TextDestRect='100,100,200,150' mainCursor='cur/normal' secondCursor='cur/carry'"
    " pane='pics/pane,834,0,pane' panetextrect='850,300,160,100' strPanelText='mg11panel'/>";

// Key k is named k and sits at x 50 + 60k, y 500, 40 x 40. Key 1 spans 110 to 150 and key 4 spans
// 290 to 330.
std::string Keys() {
  std::string keys;
  for (int k = 1; k <= 4; ++k) {
    keys += "<Butt data='" + std::to_string(k) + ";" + std::to_string(50 + 60 * k) + ",500,40,40;k/n;k/p;k/h'/>";
  }
  return keys;
}

// The two Obl pictures are the only reveal parts. TextPrev and CardPrev are the icons on the pane.
const char* const kPictures =
    "<LampG name='mg11/lampg' x='500' y='50'/><LampR name='mg11/lampr' x='540' y='50'/>"
    "<Text name='mg11/paper' x='100' y='100'/><TextPrev name='mg11/papericon' x='860' y='100'/>"
    "<TextTool name='mg11/paperheld' x='0' y='0'/><CardPrev name='mg11/cardicon' x='860' y='200'/>"
    "<CardTool name='mg11/cardheld' x='0' y='0'/><Stic name='mg11/stic' x='150' y='150'/>"
    "<Handle name='mg11/handle' x='600' y='300'/><Card name='mg11/card' x='300' y='200'/>"
    "<CardIn name='mg11/cardin' x='290' y='210'/>"
    "<Obl name='mg11/o1' x='100' y='600'/><Obl name='mg11/o2' x='200' y='600'/>";

std::string MG11LevelXml(const std::string& common, const std::string& rest) {
  return "<machine>" + common + rest + "<ShadowExit texture='pics/exit'/></machine>";
}

class MG11WindowTest : public GameWindowTest<TMG11Window> {
 protected:
  // The 200 x 150 paper at 100,100 covers 100 to 300 across and 100 to 250 down, which is why
  // LoadMachine drops it at 200,175.
  MG11WindowTest() {
    shelf.Add("mg11/back", 834, 768);
    for (const char* name : {"k/n", "k/p", "k/h"}) shelf.Add(name, 40, 40);
    for (const char* name : {"mg11/lampg", "mg11/lampr", "mg11/stic", "mg11/o1", "mg11/o2"}) shelf.Add(name, 30, 30);
    shelf.Add("mg11/paper", 200, 150);
    shelf.Add("mg11/paperheld", 200, 150);
    shelf.Add("mg11/papericon", 60, 40);
    shelf.Add("mg11/cardicon", 60, 40);
    shelf.Add("mg11/cardheld", 100, 40);
    shelf.Add("mg11/card", 100, 40);
    shelf.Add("mg11/cardin", 120, 20);
    shelf.Add("mg11/handle", 20, 100);
    tutorShown = false;
  }
  TMG11Window& Open(const std::string& level) { return OpenLevel("assets/minigame11_1.xml", level); }
  // Clicks the centre of key k, 20 pixels into the 40-pixel button.
  void Key(int k) { Click(50 + 60 * k + 20, 520); }
  // Carries the paper and the card from the pane into the machine.
  void LoadMachine() {
    // The 60 x 40 icons at 860,100 and 860,200 contain 890,120 and 890,220. CardDestRect
    // 300,200,100,40 contains 350,220.
    Click(890, 120);  // the paper icon
    Click(200, 175);  // over the field, onto its place
    Click(890, 220);  // the card icon
    Click(350, 220);  // into the slot
  }
  bool Visible(const char* element) { return window->GetPicture(element)->visible; }
};

TEST_F(MG11WindowTest, PaperCardAndTheKeysInOrderTurnTheHandleToTheWin) {
  TMG11Window& w = Open(MG11LevelXml(kMG11Common, Keys() + kPictures));
  EXPECT_EQ(w.GetCode(), (std::vector<std::string>{"1", "3", "2"}));
  EXPECT_TRUE(w.IsStarted());
  // Keys do nothing before the machine is loaded: the button-down never reaches them.
  Key(1);
  EXPECT_EQ(w.GetCodeIndex(), 0u);
  EXPECT_FALSE(Visible("LampG"));

  LoadMachine();
  EXPECT_FALSE(Visible("CardIn"));
  EXPECT_TRUE(w.IsPaperPlaced());
  EXPECT_TRUE(Visible("Text"));
  EXPECT_TRUE(Visible("Stic"));
  EXPECT_TRUE(w.IsCardInserted());
  EXPECT_EQ(w.GetCarried(), nullptr);
  // The card speeds up by 40 every update and vanishes below CardMaxY.
  window->Update();
  EXPECT_FLOAT_EQ(w.GetCardSpeed(), 40);
  window->Update();
  EXPECT_FLOAT_EQ(w.GetCardSpeed(), 80);
  Pump([&] { return w.IsCardGone(); }, 200);
  EXPECT_FALSE(Visible("Card"));
  // Its edge stays in the slot: the player sees the card went in.
  EXPECT_TRUE(Visible("CardIn"));
  window->Update();
  EXPECT_EQ(w.GetMachineState(), TMG11Window::kKeys);

  struct Press {
    int key;
    size_t index;
    bool green, red;
    size_t revealed;
  };
  // With the code 1, 3, 2, key 4 lights the red lamp and leaves the index at 1. The last right key
  // reveals nothing new because there are only two Obl parts.
  const Press presses[] = {{1, 1, true, false, 1}, {4, 1, false, true, 1}, {3, 2, true, false, 2}, {2, 3, true, false, 2}};
  for (const Press& p : presses) {
    Key(p.key);
    EXPECT_EQ(w.GetCodeIndex(), p.index) << p.key;
    EXPECT_EQ(Visible("LampG"), p.green) << p.key;
    EXPECT_EQ(Visible("LampR"), p.red) << p.key;
    size_t revealed = 0;
    for (const auto& part : w.GetRevealParts()) revealed += part->visible;
    EXPECT_EQ(revealed, p.revealed) << p.key;
  }
  EXPECT_EQ(w.GetMachineState(), TMG11Window::kHandleTurning);
  Key(1);  // the code is complete: keys do nothing more
  EXPECT_EQ(w.GetCodeIndex(), 3u);

  Pump([&] { return w.IsHandleDone(); });
  // The angle ends past HandleMaxAngle, 1.2.
  EXPECT_GT(w.GetPicture("Handle")->angle, 1.2f);
  // With win_counter 1.0 the message is asked for 63 updates after the handle's end.
  const int updates = Pump([&] { return Has("win minigameWinMsg11_1"); });
  // 63 updates of 0.016 s cover one second, since 62.5 rounds up.
  EXPECT_EQ(updates, 63);
  window->Update();
  EXPECT_EQ(events.back(), "location MG11Window [pics/exit]");
}

TEST_F(MG11WindowTest, CarryingSwapsIconAndFullPictureAtThePaneEdge) {
  TMG11Window& w = Open(MG11LevelXml(kMG11Common, Keys() + kPictures));
  Click(890, 120);
  EXPECT_EQ(w.GetCarried(), w.GetPicture("TextPrev"));
  window->OnMouseMove({400, 400});
  EXPECT_EQ(w.GetCarried(), w.GetPicture("TextTool"));
  EXPECT_TRUE(Visible("TextTool"));
  EXPECT_FALSE(Visible("TextPrev"));
  EXPECT_EQ(w.GetCurrentCursorName(), TSharedString("cur/carry"));
  // The 200 x 150 held paper centred on 400,400 spans 300 to 500 across and 325 to 475 down.
  EXPECT_EQ(w.GetCarried()->screenRect, TPixelRect(300, 325, 500, 475));  // centred on the pointer
  // A click on the field outside the drop places keeps it carried.
  Click(600, 600);
  EXPECT_EQ(w.GetCarried(), w.GetPicture("TextTool"));
  // Back over the pane: the icon and the normal cursor again.
  window->OnMouseMove({900, 400});
  EXPECT_EQ(w.GetCarried(), w.GetPicture("TextPrev"));
  EXPECT_EQ(w.GetCurrentCursorName(), TSharedString("cur/normal"));
  // A click on the card icon puts the paper back home and takes the card.
  window->OnMouseMove({890, 220});
  // Taking the card sends the paper icon back to its home corner, 860,100.
  window->OnMouseDown({890, 220});
  EXPECT_EQ(w.GetCarried(), w.GetPicture("CardPrev"));
  EXPECT_EQ(w.GetPicture("TextPrev")->screenRect.left, 860);
  EXPECT_EQ(w.GetPicture("TextPrev")->screenRect.top, 100);
  // A click over the pane elsewhere puts the card back.
  window->OnMouseDown({950, 700});
  EXPECT_EQ(w.GetCarried(), nullptr);
  EXPECT_EQ(w.GetPicture("CardPrev")->screenRect.top, 200);
}

TEST_F(MG11WindowTest, AClickOnSkipWhileCarryingPutsThePictureBackAndAsksToSkip) {
  // The pointer over the pane first (the card shows as its icon), or the click comes straight.
  for (bool movedOverPane : {true, false}) {
    TMG11Window& w = Open(MG11LevelXml(kMG11Common, Keys() + kPictures));
    Click(890, 220);
    window->OnMouseMove({350, 220});
    ASSERT_EQ(w.GetCarried(), w.GetPicture("CardTool"));
    ASSERT_FALSE(w.GetOverlay()->IsShown());
    // The point is where the skip button is clicked in both runs.
    if (movedOverPane) window->OnMouseMove({920, 610});
    window->OnMouseDown({920, 610});
    window->OnMouseUp({920, 610});
    EXPECT_EQ(w.GetCarried(), nullptr) << movedOverPane;
    EXPECT_FALSE(Visible("CardTool")) << movedOverPane;
    EXPECT_TRUE(Visible("CardPrev")) << movedOverPane;
    EXPECT_EQ(w.GetPicture("CardPrev")->screenRect.top, 200) << movedOverPane;
    EXPECT_TRUE(w.GetOverlay()->IsShown()) << movedOverPane << ": the skip question did not come";
  }
}

TEST_F(MG11WindowTest, LampsGoDarkAfterLampTimeAndLongNamesAreNoWrongKeys) {
  struct Case {
    const char* lampTime;
    int darkAfter;  // updates; -1 stays lit
  };
  // LampTime 0.5 darkens after 32 updates, because 0.5 / 0.016 is 31.25 and rounds up. LampTime 0
  // never darkens, so Pump runs its full 100.
  const Case cases[] = {{"0.5", 32}, {"0.016", 1}, {"0", -1}};
  for (const Case& c : cases) {
    std::string common = kMG11Common;
    // 14 is the length of "LampTime='0.5'".
    common.replace(common.find("LampTime='0.5'"), 14, std::string("LampTime='") + c.lampTime + "'");
    TMG11Window& w = Open(MG11LevelXml(common, Keys() + kPictures));
    // The message is sent straight to OnMessage, so the lamp reacts before the machine is loaded.
    TMessage wrong(kButtonPress, "4");
    w.OnMessage(&wrong);
    EXPECT_TRUE(Visible("LampR"));
    const int updates = Pump([&] { return !Visible("LampR"); }, 100);
    EXPECT_EQ(updates, c.darkAfter < 0 ? 100 : c.darkAfter) << c.lampTime;
  }
  TMG11Window& w = Open(MG11LevelXml(kMG11Common, Keys() + kPictures));
  // A name longer than one character is not taken as a key: the red lamp stays dark and
  // GetLampLeft still reports 0.5.
  TMessage longName(kButtonPress, "key");
  w.OnMessage(&longName);
  EXPECT_FALSE(Visible("LampR"));
  EXPECT_FLOAT_EQ(w.GetLampLeft(), 0.5f);
}

TEST_F(MG11WindowTest, SkipTurnsTheHandleWithoutTheCodeAndAReloadKeepsTheCode) {
  TMG11Window& w = Open(MG11LevelXml(kMG11Common, Keys() + kPictures));
  // The reload rebuilds the code, the four keys and the two reveal parts.
  ASSERT_EQ(qxlua::lua_dostring(L, "RestartGame(true)"), 0);
  EXPECT_EQ(w.GetCode().size(), 3u);
  EXPECT_EQ(w.GetKeys().size(), 4u);
  EXPECT_EQ(w.GetRevealParts().size(), 2u);
  Click(890, 120);  // carrying the paper icon
  Press("butskip");
  Answer("YesNo", 1);
  window->Update();
  EXPECT_TRUE(w.IsWinRequested());
  EXPECT_EQ(w.GetCarried(), nullptr);
  EXPECT_FALSE(Visible("Card"));
  Click(890, 220);
  EXPECT_EQ(w.GetCarried(), nullptr);  // input is ignored now
  Pump([&] { return Has("win minigameWinMsg11_1"); });
  EXPECT_TRUE(Has("win minigameWinMsg11_1"));
  // The skip wins without any key entered, so the code index stays 0.
  EXPECT_EQ(w.GetCodeIndex(), 0u);
}

TEST_F(MG11WindowTest, MissingPartsAreLoggedAndTheMachineStillWorks) {
  struct Case {
    std::string level;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {MG11LevelXml("<Common back='mg11/back'/>", kPictures),
       {"Common has no key code", "Common has no LampTime; 0.5 is used", "Common has no CardSpeed; 400 is used",
        "Common has no HandleMaxAngle; 1.2 is used", "Common has no CardDestRect"}},
      {MG11LevelXml(kMG11Common, Keys() + "<Text name='mg11/paper' x='100' y='100'/>"),
       {"the level has no \"Handle\" picture", "the level has no \"CardPrev\" picture"}},
      {MG11LevelXml("", ""), {"has no \"Common\" element"}},
  };
  // Every faulty level is still won through SetGameWin.
  for (const Case& c : cases) {
    LogCapture log;
    TMG11Window& w = Open(c.level);
    for (const std::string& line : c.logged) EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
    events.clear();
    w.SetGameWin();
    Pump([&] { return Has("win minigameWinMsg11_1"); });
    EXPECT_TRUE(Has("win minigameWinMsg11_1")) << c.level;
  }
  // Without any code, loading the machine is all it takes.
  TMG11Window& w = Open(MG11LevelXml(
      std::string(kMG11Common).replace(std::string(kMG11Common).find("Valid='1, ,3 ,2,'"), 17, "Valid=' , '"),
      Keys() + kPictures));
  LoadMachine();
  Pump([&] { return w.IsHandleDone(); }, 500);
  EXPECT_TRUE(w.IsHandleDone());
}

}  // namespace
