/*
 * Checks how TXSellWindow fills a dialog from an XML config: the fixture puts the window in an 800
 * x 600 modal, gives it eight description texts, eight plain windows named as its buttons and two
 * centre texts, and writes the XML to a temporary folder. Setup then reads the file and fills,
 * hides and moves those children by name, so they must all exist before it runs. Link tests swap
 * in a platform whose app object only records the addresses it is asked to open. The last tests
 * check which window GetNewest reports and the defaults a new window starts with.
 */
#include "core/script/xsellwindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/appobject.h"
#include "core/runtime/platform.h"
#include "core/runtime/services.h"
#include "core/script/xsellconfig.h"
#include "core/text/fontcache.h"
#include "core/windows/text.h"
#include "tests/core/shell/hostfixture.h"
#include "tests/core/windows/windowtesting.h"

namespace {

// Each address UrlApp::OpenUrl receives, in call order; the link test clears it first and reads it
// after the platform is gone.
std::vector<std::string> g_opened;

// Every folder is empty and the time is always 0; only OpenUrl does anything, and it always
// succeeds, so a false LaunchGameLink comes from the window itself.
class UrlApp : public TAppObject {
 public:
  TSharedString GetProductName() const override { return "XSell"; }
  TSharedString GetVersionText() const override { return ""; }
  TSharedString GetBuildTag() const override { return ""; }
  void SetUpFolders(bool) override {}
  std::string GetUserDataFolder() const override { return ""; }
  std::string GetCommonDataFolder() const override { return ""; }
  std::string GetDesktopFolder() const override { return ""; }
  std::string GetProgramFolder() const override { return ""; }
  bool CreateMainWindow() override { return true; }
  uint32_t GetTime() const override { return 0; }
  bool OpenUrl(const TSharedString& address) override {
    g_opened.emplace_back(address.CStr());
    return true;
  }
  void Sleep(uint32_t) override {}
  void Quit(int) override {}
};

// The second game has no linktext and gets no link markup. The centertext sits between games but
// takes no slot, so the third game still lands in slot 3.
const char* kThreeGames =
    "<xsell>\n"
    "  <gameinfo description=\"First game\" linktext=\"Get it\" link=\"http://one.example/\"/>\n"
    "  <gameinfo description=\"Second game\" link=\"http://two.example/\"/>\n"
    "  <centertext text1=\"Top\" text2=\"Bottom\"/>\n"
    "  <gameinfo description=\"Third game\" linktext=\"More\" link=\"https://three.example/\"/>\n"
    "</xsell>\n";

class XSellWindowTest : public WindowTest {
 protected:
  // Every test builds its windows under this 800 x 600 modal.
  XSellWindowTest() { dialog = PushModal("dialog", 800, 600); }
  ~XSellWindowTest() override { DestroyFontCache(); }

  // An empty xml gives a path to a file that is never written, for the missing-file case. The
  // config path is passed with "::" in front of it.
  TXSellWindow* Make(const std::string& xml, bool autoExpand = false) {
    const std::string path = xml.empty() ? folder.Path() + "/missing.xml" : folder.Write("xsell.xml", xml);
    auto* xsell = new TXSellWindow;
    dialog->AddChild(xsell, true);
    xsell->Init(MapStyle{{"name", std::string("xsell")}, {"config", "::" + path}, {"autoexpand", autoExpand},
                         {"w", 800.0}, {"h", 600.0}});
    // Each description starts as "#old", so one that Setup never touched can be told from one it
    // filled. Button n sits at x 100, y 50n with size 31 x 21, and is kept in order, so buttons[0]
    // is xsellbutton1.
    for (int n = 1; n <= 8; ++n) {
      auto* text = new TText;
      xsell->AddChild(text, true);
      text->Init(MapStyle{{"name", "descrip" + std::to_string(n)}, {"label", std::string("#old")},
                          {"w", 300.0}, {"h", 40.0}});
      buttons.push_back(Child(xsell, "xsellbutton" + std::to_string(n), 100, 50 * n, 31, 21));
    }
    for (const char* name : {"centertext1", "centertext2"}) {
      auto* text = new TText;
      xsell->AddChild(text, true);
      text->Init(MapStyle{{"name", std::string(name)}, {"label", std::string("#old")}, {"w", 300.0}, {"h", 40.0}});
    }
    return xsell;
  }
  static TWindow* Child(TWindow* parent, const std::string& name, int x, int y, int w, int h) {
    auto* window = new TWindow;
    parent->AddChild(window, true);
    window->SetName(name.c_str());
    window->SetPosition(x, y);
    window->SetSize(w, h);
    return window;
  }
  static std::string TextOf(TXSellWindow* xsell, const std::string& name) {
    TText* text = TText::Cast(xsell->FindChild(name.c_str(), -1));
    return text ? text->GetText().CStr() : "<none>";
  }
  // The named child must exist, because the result of FindChild is used without a check.
  static bool Visible(TXSellWindow* xsell, const std::string& name) {
    return xsell->FindChild(name.c_str(), -1)->IsVisible();
  }

  TTempFolder folder;
  TModalWindow* dialog;
  std::vector<TWindow*> buttons;
};

// A linked description ends in an underlined, coloured anchor whose id is its slot's button. Slots
// 4 to 8 and gamesite are hidden. GetGameLink counts from 1, so 2 gives the second game and 4
// gives nothing.
TEST_F(XSellWindowTest, ThreeGamesFillThreeSlotsAndHideTheRest) {
  TXSellWindow* xsell = Make(kThreeGames);
  Child(xsell, "gamesite", 0, 0, 10, 10);
  xsell->Setup();
  EXPECT_EQ(TextOf(xsell, "descrip1"),
            "First game <u><font color=\"003cff\"><a id='xsellbutton1'>Get it</a></font></u>");
  EXPECT_EQ(TextOf(xsell, "descrip2"), "Second game");
  EXPECT_EQ(TextOf(xsell, "descrip3"),
            "Third game <u><font color=\"003cff\"><a id='xsellbutton3'>More</a></font></u>");
  EXPECT_EQ(TextOf(xsell, "centertext1"), "Top");
  EXPECT_EQ(TextOf(xsell, "centertext2"), "Bottom");
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Visible(xsell, "descrip" + std::to_string(n)), n <= 3);
    EXPECT_EQ(Visible(xsell, "xsellbutton" + std::to_string(n)), n <= 3);
  }
  EXPECT_FALSE(Visible(xsell, "gamesite"));  // no site link
  EXPECT_STREQ(xsell->GetGameLink(2).CStr(), "http://two.example/");
  EXPECT_TRUE(xsell->GetGameLink(4).IsEmpty());
}

// With no file, every description is hidden and the centre texts keep "#old".
TEST_F(XSellWindowTest, MissingFileHidesEveryDescription) {
  TXSellWindow* xsell = Make("");
  xsell->Setup();
  for (int n = 1; n <= 8; ++n) EXPECT_FALSE(Visible(xsell, "descrip" + std::to_string(n)));
  EXPECT_EQ(TextOf(xsell, "centertext1"), "#old");  // left as it was
}

// Nine games but only eight slots: slot 8 is filled and shown, and the ninth game has nowhere to
// go.
TEST_F(XSellWindowTest, ExtraGamesFillWindowsButNoLinkSlots) {
  std::string xml = "<xsell>";
  for (int n = 1; n <= 9; ++n)
    xml += "<gameinfo description=\"g" + std::to_string(n) + "\" link=\"http://g" + std::to_string(n) + "/\"/>";
  xml += "<sitelink link=\"http://site/\"/></xsell>";
  TXSellWindow* xsell = Make(xml);
  xsell->Setup();
  EXPECT_EQ(TextOf(xsell, "descrip8"), "g8");
  EXPECT_TRUE(Visible(xsell, "xsellbutton8"));
  EXPECT_STREQ(xsell->GetGameLink(7).CStr(), "http://g7/");
  EXPECT_STREQ(xsell->GetSiteLink().CStr(), "http://site/");
}

// The xsell window and the dialog sit at 0,0, so screen and xsell coordinates agree. Button 1 at
// 100,50 with size 31 x 21 moves by 31/2 = 15 and 21/2 = 10. The logo's corner is 200+10, 100+20,
// and it moves back by 41/2 = 20 and 9/2 = 4.
TEST_F(XSellWindowTest, ButtonsAndLogosAreCentredOnTheirCorner) {
  TXSellWindow* xsell = Make(kThreeGames);
  TWindow* panel = Child(xsell, "panel", 200, 100, 300, 300);
  TWindow* logo = Child(panel, "sitelogo", 10, 20, 41, 9);
  xsell->SetPosition(0, 0);
  dialog->SetPosition(0, 0);
  xsell->Setup();
  EXPECT_EQ(buttons[0]->GetRect().left, 100 - 15);  // halves truncate
  EXPECT_EQ(buttons[0]->GetRect().top, 50 - 10);
  EXPECT_EQ(buttons[0]->GetWidth(), 31);
  // Only three games are shown, so button 8 keeps its place at 50 * 8.
  EXPECT_EQ(buttons[7]->GetRect().top, 400);  // the eighth button stays
  // Without auto expand the corner is taken in screen coordinates.
  EXPECT_EQ(logo->GetRect().left, 210 - 20);
  EXPECT_EQ(logo->GetRect().top, 120 - 4);
}

// With auto expand the logo's own corner 10,20 is used, giving 10-20 = -10 and 20-4 = 16.
TEST_F(XSellWindowTest, AutoExpandCentresInTheParentsCoordinates) {
  TXSellWindow* xsell = Make(kThreeGames, true);
  TWindow* panel = Child(xsell, "panel", 200, 100, 300, 300);
  TWindow* logo = Child(panel, "kestrunelogo", 10, 20, 41, 9);
  xsell->Setup();
  EXPECT_EQ(logo->GetRect().left, 10 - 20);
  EXPECT_EQ(logo->GetRect().top, 20 - 4);
}

// Platform services are saved and cleared, and a platform holding UrlApp lives only inside the
// braces. Afterwards the services are put back and the platform is reset, so later tests see
// neither.
TEST_F(XSellWindowTest, GameLinksOpenOnlyRealAddresses) {
  TPlatformServices saved = GetPlatformServices();
  GetPlatformServices() = TPlatformServices();
  g_opened.clear();
  {
    TPlatform platform(std::make_unique<UrlApp>(), "");
    TXSellWindow* xsell = Make(kThreeGames);
    xsell->Setup();
    EXPECT_TRUE(xsell->LaunchGameLink(3));
    EXPECT_TRUE(xsell->LaunchGameLink(1));
    EXPECT_FALSE(xsell->LaunchGameLink(0));  // no site link: nothing is opened
    EXPECT_FALSE(xsell->LaunchGameLink(4));
    EXPECT_FALSE(xsell->LaunchGameLink(8));
    EXPECT_FALSE(xsell->LaunchGameLink(-1));
    EXPECT_EQ(TXSellWindow::GetNewest(), xsell);
  }
  // Only links 3 and 1 reached the app, in the order they were launched.
  EXPECT_EQ(g_opened, (std::vector<std::string>{"https://three.example/", "http://one.example/"}));
  GetPlatformServices() = saved;
  TPlatform::ResetForTests();
}

// GetNewest follows the last window constructed. Once that one is deleted it gives null, not the
// older window.
TEST_F(XSellWindowTest, NewestWindowOwnsTheScriptFunctions) {
  TXSellWindow* first = Make(kThreeGames);
  auto* second = new TXSellWindow;
  EXPECT_EQ(TXSellWindow::GetNewest(), second);
  delete second;
  EXPECT_EQ(TXSellWindow::GetNewest(), nullptr);  // never the older one, never a dead one
  EXPECT_NE(first, nullptr);
}

// A window that was never configured.
TEST(XSellConfig, StyleDefaults) {
  TXSellWindow xsell;
  EXPECT_STREQ(xsell.GetConfigName().CStr(), "xsell/xsell.xml");
  EXPECT_FALSE(xsell.IsAutoExpand());
  EXPECT_STREQ(xsell.GetClassName(), "TXSellWindow");
  EXPECT_TRUE(xsell.IsKindOf(TWindow::ClassId()));
}

}  // namespace
