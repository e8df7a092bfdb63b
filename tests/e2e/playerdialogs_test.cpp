// The player choice and its dialogs as a player sees them in the real
// program: the new player's name goes into a visible field, which keeps the
// keyboard after an OK with the field still empty; the rename dialog shows
// the old name chosen; the delete question names the player it deletes; and
// back on the main menu the button that opened the player choice is not
// still lit. Places come from the demo's scripts and pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/picturefile.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// "RRGGBB" of a decoded pixel (stored blue first).
std::string PixelHex(const uint8_t* bgra) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", bgra[2], bgra[1], bgra[0]);
  return hex;
}

// " X Y TOL RRGGBB" of a picture's pixel (px, py) where the picture lies at (x, y).
std::string PixelSpec(const TDecodedImage& picture, int x, int y, int px, int py, int tolerance) {
  return " " + std::to_string(x + px) + " " + std::to_string(y + py) + " " + std::to_string(tolerance) + " " +
         PixelHex(picture.Pixel(px, py));
}

// The " X Y TOL COLOURS" of a "waitpixel MS X Y TOL COLOURS;" step.
std::string SpecOf(const std::string& wait) {
  const size_t x = wait.find(' ', wait.find(' ') + 1);
  return x == std::string::npos ? std::string() : wait.substr(x, wait.size() - x - 1);
}

// Presses a button until the pixel shows what the window it opens draws
// there (a click that comes while the screen settles is lost).
std::string PressUntil(const DemoData& demo, const ScreenButton& button, const std::string& comes) {
  std::string steps = demo.Press(button, 0);
  for (int i = 0; i < 3; ++i) steps += "trypixel 4000" + comes + ";" + RetryClick(button.Centre());
  return steps + "waitpixel 30000" + comes + ";";
}

int Matching(const Frame& f, int left, int top, int right, int bottom, int r, int g, int b, int tolerance) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const unsigned char* p = f.At(x, y);
      if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance) ++n;
    }
  return n;
}

int Differing(const Frame& a, const Frame& b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > 40) {
          ++n;
          break;
        }
  return n;
}

TEST(PlayerDialogs, FieldFocusChosenNameTheQuestionsPlayerAndNoStaleHighlight) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.CopyDemoData();
  const DemoData demo(data / "assets");
  const auto shot = [&sandbox](const std::string& name) {
    return (fs::path(sandbox.folder().path()) / (name + ".ppm")).string();
  };

  const ScreenButton firstOk = demo.DialogButton("scripts/firstentername.lua", "ok");
  const ScreenButton profile = demo.MenuButton("scripts/mainmenu.lua", "profile");
  const ScreenButton create = demo.DialogButton("scripts/chooseplayer.lua", "create");
  const ScreenButton rename = demo.DialogButton("scripts/chooseplayer.lua", "rename");
  const ScreenButton remove = demo.DialogButton("scripts/chooseplayer.lua", "delete");
  const ScreenButton chosen = demo.DialogButton("scripts/chooseplayer.lua", "ok");
  const ScreenButton addOk = demo.DialogButton("scripts/addname.lua", "ok");
  const ScreenButton renameCancel = demo.DialogButton("scripts/editname.lua", "cancel");
  const ScreenButton no = demo.DialogButton("scripts/yesno.lua", "no");
  const ScreenButton field = demo.Picture("scripts/addname.lua");
  ASSERT_EQ(field.pictures, std::vector<std::string>{"menu/field.png"}) << "the name dialog shows no field";
  const ScreenButton panel = demo.Picture("scripts/menustyle.lua");  // under every dialog
  ASSERT_EQ(panel.pictures.size(), 1u);
  TDecodedImage fieldPicture, panelPicture, normal, lit;
  ASSERT_TRUE(DecodePngFile(demo.Assets() / field.pictures[0], fieldPicture));
  ASSERT_TRUE(DecodePngFile(demo.Assets() / panel.pictures[0], panelPicture));
  ASSERT_EQ(profile.pictures.size(), 2u);  // plain and lit
  ASSERT_TRUE(DecodePngFile(demo.Assets() / profile.pictures[0], normal));
  ASSERT_TRUE(DecodePngFile(demo.Assets() / profile.pictures[1], lit));
  // The field's rim (a name dialog is open) and the panel's left edge (a
  // question is open): neither colour lies under them on the player choice.
  const std::string fieldRim = PixelSpec(fieldPicture, field.x, field.y, field.w / 2, 1, 24);
  int edge = 0;
  while (edge < panel.w / 4 && panelPicture.Pixel(edge, panel.h / 2)[3] < 255) ++edge;
  const std::string panelEdge = PixelSpec(panelPicture, panel.x, panel.y, edge, panel.h / 2, 24);
  // A pixel of the menu button's left part where its plain and lit pictures differ most.
  int px = 0, py = profile.h / 2, most = -1;
  for (int x = 4; x < profile.w / 4; ++x)
    for (int y = 4; y < profile.h - 4; ++y) {
      const uint8_t *a = normal.Pixel(x, y), *b = lit.Pixel(x, y);
      const int d = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
      if (a[3] == 255 && d > most) most = d, px = x, py = y;
    }
  ASSERT_GT(most, 30) << "the menu button looks the same lit";
  // The Robin row of the list (its first row).
  const ScreenPoint robinRow{512, 190};

  // The menu's profile button shows once the first name's dialog has gone
  // and the menu has brightened again.
  std::string steps = demo.Shown(firstOk) + "type Robin;" + Wait(300) + demo.Press(firstOk, 0) +
                      PressUntil(demo, profile, SpecOf(demo.Shown(create))) +
                      PressUntil(demo, create, fieldRim) + Wait(300) + "shot " + shot("add") + ";" +
                      // OK with the field empty is refused; the typing goes on in the field.
                      demo.Press(addOk, 300) + "type Alex;" + Wait(300) + demo.Press(addOk, 0) +
                      "gonepixel 30000" + fieldRim + ";" +
                      // The new player is the current one: renaming shows that name chosen.
                      PressUntil(demo, rename, fieldRim) + Wait(300) + "shot " + shot("rename") + ";" +
                      demo.Press(renameCancel, 0) + "gonepixel 30000" + fieldRim + ";" +
                      // The delete question for each player, answered no.
                      PressUntil(demo, remove, panelEdge) + Wait(300) + "shot " + shot("deleteAlex") + ";" +
                      demo.Press(no, 0) + "gonepixel 30000" + panelEdge + ";" + Click(robinRow, 300) +
                      PressUntil(demo, remove, panelEdge) + Wait(300) + "shot " + shot("deleteRobin") + ";" +
                      demo.Press(no, 0) + "gonepixel 30000" + panelEdge + ";" + demo.Press(chosen, 0) +
                      // The menu button pressed before the player choice shows plain again.
                      "waitpixel 30000" + PixelSpec(normal, profile.x, profile.y, px, py, most / 6) + ";quit";
  const ProgramResult result = sandbox.Play(data.string(), "window;" + steps, 300000);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;

  // The new player was typed after the refused OK.
  const std::string prefs = ReadPrefs(sandbox.UserFolder() + "/prefs.dat");
  EXPECT_NE(prefs.find("Alex"), std::string::npos) << prefs;

  // The field's box shows in the new player's dialog.
  const Frame add = ReadFrame(shot("add"));
  ASSERT_EQ(add.width, 1024) << result.output;
  int rim = 0;
  for (int x = 6; x < field.w - 6; ++x) {
    const uint8_t* p = fieldPicture.Pixel(x, 1);
    const unsigned char* f = add.At(field.x + x, field.y + 1);
    rim += std::abs(f[0] - p[2]) + std::abs(f[1] - p[1]) + std::abs(f[2] - p[0]) < 24 ? 1 : 0;
  }
  EXPECT_GT(rim, field.w * 3 / 4) << "no field box";

  // The old name lies on the warm mark of a chosen text.
  const Frame renamed = ReadFrame(shot("rename"));
  ASSERT_EQ(renamed.width, 1024);
  EXPECT_GT(Matching(renamed, field.x, field.y, field.x + field.w, field.y + field.h, 255, 214, 136, 24), 150)
      << "the old name is not shown chosen";

  // The two questions differ where the names stand.
  const Frame askAlex = ReadFrame(shot("deleteAlex")), askRobin = ReadFrame(shot("deleteRobin"));
  ASSERT_EQ(askAlex.width, 1024);
  ASSERT_EQ(askRobin.width, 1024);
  EXPECT_GT(Differing(askAlex, askRobin, 262, 284, 762, 414), 40) << "the question does not name the player";
}

}  // namespace

// A name in use is told in a message over the new player's dialog, also
// when the two differ only in spaces at their ends, which do not show (the
// first name is kept without them); once the message is closed, the keys go
// to the name field again: Backspace clears the name, the new one is typed
// and Enter accepts it, all without a click on the field.
TEST(PlayerDialogs, TheFieldKeepsTheKeysAfterTheNameInUseMessage) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.CopyDemoData();
  const DemoData demo(data / "assets");

  const ScreenButton firstOk = demo.DialogButton("scripts/firstentername.lua", "ok");
  const ScreenButton profile = demo.MenuButton("scripts/mainmenu.lua", "profile");
  const ScreenButton create = demo.DialogButton("scripts/chooseplayer.lua", "create");
  const ScreenButton addOk = demo.DialogButton("scripts/addname.lua", "ok");
  const ScreenButton infoOk = demo.DialogButton("scripts/infos.lua", "b_ok");
  const ScreenButton field = demo.Picture("scripts/addname.lua");
  TDecodedImage fieldPicture;
  ASSERT_TRUE(DecodePngFile(demo.Assets() / field.pictures[0], fieldPicture));
  const std::string fieldRim = PixelSpec(fieldPicture, field.x, field.y, field.w / 2, 1, 24);

  std::string steps = demo.Shown(firstOk) + "type \"  Robin \";" + Wait(300) + demo.Press(firstOk, 0) +
                      PressUntil(demo, profile, SpecOf(demo.Shown(create))) + PressUntil(demo, create, fieldRim) +
                      Wait(300) + "type \"ROBIN \";" + Wait(300) + demo.Press(addOk, 0) +
                      // The message over the dialog, closed with its OK; the dialog shows again.
                      Settled("Infos") + demo.PressOn("Infos", infoOk) + Settled("EditName") +
                      "key backspace;key backspace;key backspace;key backspace;key backspace;key backspace;"
                      "type Alex;enter;" +
                      Settled("ChoosePlayerWindow") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), "window;" + steps, 300000);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;

  const std::string prefs = ReadPrefs(sandbox.UserFolder() + "/prefs.dat");
  EXPECT_NE(prefs.find("Alex"), std::string::npos) << prefs;
  EXPECT_EQ(prefs.find("ROBINAlex"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("\"Robin\""), std::string::npos) << prefs;
}

// The first name with spaces and accented letters, as a player types them,
// is kept whole; a character that no font draws (a Chinese one, an emoji) is
// refused with a flash of the field and leaves the name as it was.
TEST(PlayerDialogs, ANameTakesSpacesAndAccentedLettersAndAnUndrawableCharacterFlashesTheField) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.CopyDemoData();
  const DemoData demo(data / "assets");
  const ScreenButton firstOk = demo.DialogButton("scripts/firstentername.lua", "ok");
  const ScreenButton field = demo.Picture("scripts/firstentername.lua");
  const ScreenBox box{field.x + 12, field.y + 6, field.x + field.w - 12, field.y + field.h - 6};

  const std::string steps = demo.Shown(firstOk) + Settled("FirstEnterName") + Mark("field", box) + Watch("field") +
                            "type 中;" + Watched("field", 30, 60000) + Unchanged("field", 8, 60000) +
                            Watch("field") + "type 😀;" + Watched("field", 30, 60000) + Unchanged("field", 8, 60000) +
                            "type Zoë Ångström ñ;" + Wait(300) + demo.PressOn("FirstEnterName", firstOk) +
                            Settled("MainMenu") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), "window;" + steps, 300000);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << "no flash of the refused character\n"
                                                                 << result.output;
  const std::string prefs = ReadPrefs(sandbox.UserFolder() + "/prefs.dat");
  EXPECT_NE(prefs.find("\"Zoë Ångström ñ\""), std::string::npos) << prefs;
}

// A character of four UTF-8 bytes that no font draws (an emoji), typed
// between two letters into each name field, flashes the field as any refused
// character does; the letters around it make the name.
struct EmojiField {
  const char* name;
  // From the first start to the dialog with its field, and the dialog's OK
  // and the screen it leads back to.
  std::string (*reach)(const DemoData& demo);
  const char* script;
  const char* dialog;
  const char* after;
  const char* otherPlayer;  // a player who must be in the saved players too; null for none
};

std::ostream& operator<<(std::ostream& out, const EmojiField& c) { return out << c.name; }

std::string FirstNameDialog(const DemoData&) { return Settled("FirstEnterName"); }

std::string FromThePlayerList(const DemoData& demo, const char* button) {
  return Settled("FirstEnterName") + "type Robin;" +
         demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
         demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile")) +
         demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", button)) + Settled("EditName");
}
std::string NewPlayerDialog(const DemoData& demo) { return FromThePlayerList(demo, "create"); }
std::string RenameDialog(const DemoData& demo) { return FromThePlayerList(demo, "rename"); }

class PlayerDialogsEmoji : public testing::TestWithParam<EmojiField> {};

TEST_P(PlayerDialogsEmoji, AnEmojiBetweenLettersFlashesTheFieldAndTheLettersMakeTheName) {
  const EmojiField& c = GetParam();
  ProgramSandbox sandbox;
  const fs::path data = sandbox.CopyDemoData();
  const DemoData demo(data / "assets");
  const ScreenButton field = demo.Picture(c.script);
  // The field's right end, which the two letters never reach: only the
  // flash changes it.
  const ScreenBox end{field.x + field.w - 40, field.y + 10, field.x + field.w - 14, field.y + field.h - 10};
  const std::string steps = "window;" + c.reach(demo) + Mark("end", end) + Watch("end") + "type A😀B;" +
                            Watched("end", 60) + demo.PressOn(c.dialog, demo.DialogButton(c.script, "ok")) +
                            Settled(c.after) + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps, 300000);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  const std::string prefs = ReadPrefs(sandbox.UserFolder() + "/prefs.dat");
  EXPECT_NE(prefs.find("name = \"AB\""), std::string::npos) << prefs;
  if (c.otherPlayer) {
    EXPECT_NE(prefs.find(std::string("name = \"") + c.otherPlayer + "\""), std::string::npos) << prefs;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PlayerDialogsEmoji,
    testing::Values(
        EmojiField{"FirstName", FirstNameDialog, "scripts/firstentername.lua", "FirstEnterName", "MainMenu", nullptr},
        EmojiField{"NewPlayer", NewPlayerDialog, "scripts/addname.lua", "EditName", "ChoosePlayerWindow", "Robin"},
        EmojiField{"Rename", RenameDialog, "scripts/editname.lua", "EditName", "ChoosePlayerWindow", nullptr}),
    [](const testing::TestParamInfo<EmojiField>& info) { return std::string(info.param.name); });

// The player list takes its keys as soon as it opens: Page Up, Page Down,
// Up and Down choose, and Enter accepts. A list longer than its rows (two
// rows here, four players) scrolls to the chosen player, so the players
// below the last row are reached too. A name takes the letters and symbols
// the fonts draw (s with a comma below, a star, a sun).
TEST(PlayerDialogs, TheListTakesItsKeysAndScrollsToThePlayersBelowItsRows) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.CopyDemoData();
  const fs::path script = data / "assets" / "scripts" / "chooseplayer.lua";
  std::string text;
  {
    std::ifstream in(script);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string rows = "maxNumUsers = kMaxPlayers";
  ASSERT_NE(text.find(rows), std::string::npos);
  text.replace(text.find(rows), rows.size(), "maxNumUsers = 2");
  fs::remove(script);
  std::ofstream(script) << text;
  const DemoData demo(data / "assets");

  const ScreenButton firstOk = demo.DialogButton("scripts/firstentername.lua", "ok");
  const ScreenButton profile = demo.MenuButton("scripts/mainmenu.lua", "profile");
  const ScreenButton create = demo.DialogButton("scripts/chooseplayer.lua", "create");
  const auto add = [&](const std::string& name) {
    return demo.PressOn("ChoosePlayerWindow", create) + Settled("EditName") + "type " + name + ";" + Wait(300) +
           "enter;" + Settled("ChoosePlayerWindow");
  };
  // The list's first row at 262,170 500 x 40, the next 46 below (scripts/chooseplayer.lua).
  const auto shot = [&sandbox](const std::string& name) {
    return (fs::path(sandbox.folder().path()) / (name + ".ppm")).string();
  };
  const std::string steps =
      demo.Shown(firstOk) + "type Robin;" + Wait(300) + demo.Press(firstOk, 0) + demo.PressOn("MainMenu", profile) +
      Settled("ChoosePlayerWindow") + add("Alex") + add("Blake") + add("Ștefan★☀") +
      // Ștefan, the newest, is chosen; Page Up goes to Robin at the top,
      // Page Down back to Ștefan, then Up, Up, Down: Blake, below the rows
      // that showed Robin and Alex.
      "key pageup;" + Settled("ChoosePlayerWindow") + "shot " + shot("top") + ";key pagedown;key up;key up;key down;" +
      Settled("ChoosePlayerWindow") + "shot " + shot("below") + ";enter;" + Settled("MainMenu") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), "window;" + steps, 300000);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;

  // The chosen row's fill: on the first row with Robin chosen, on the
  // second (the list scrolled by one) with Blake chosen.
  const auto filled = [](const Frame& f, int row) {
    return Matching(f, 262, 170 + 46 * row, 762, 210 + 46 * row, 150, 90, 30, 12);
  };
  const Frame top = ReadFrame(shot("top")), below = ReadFrame(shot("below"));
  ASSERT_EQ(top.width, 1024);
  ASSERT_EQ(below.width, 1024);
  EXPECT_GT(filled(top, 0), 2000);
  EXPECT_LT(filled(top, 1), 200);
  EXPECT_GT(filled(below, 1), 2000);
  EXPECT_LT(filled(below, 0), 200);
  EXPECT_LT(filled(below, 2), 200);

  GameProgress_t progress;
  int players = 0;
  ASSERT_TRUE(LoadSavedProgress(sandbox, demo, progress, &players));
  EXPECT_EQ(players, 4);
  const std::string prefs = ReadPrefs(sandbox.UserFolder() + "/prefs.dat");
  EXPECT_NE(prefs.find("curuser = \"2\""), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("\"Ștefan★☀\""), std::string::npos) << prefs;
}

namespace {

// The mean brightness (0-255) of a box of a kept frame; -1 without the frame.
double MeanBrightness(const std::string& shotPath, const ScreenBox& box) {
  return MeanBrightness(ReadFrame(shotPath), box.left, box.top, box.right, box.bottom);
}

}  // namespace

// Every dialog dims what is under it once, as the menu's own dialogs do: the
// close button's question over the main menu, a new player's dialog and the
// delete question over the player list (the list over the dimmed menu), and
// the list itself over the menu, which dimmed itself for it (no second
// shade), buttons its script added included.
TEST(PlayerDialogs, EveryDialogDimsWhatIsUnderItOnce) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.CopyDemoData();
  const DemoData demo(data / "assets");
  const ScreenButton firstOk = demo.DialogButton("scripts/firstentername.lua", "ok");
  const ScreenButton profile = demo.MenuButton("scripts/mainmenu.lua", "profile");
  const ScreenButton create = demo.DialogButton("scripts/chooseplayer.lua", "create");
  const ScreenButton remove = demo.DialogButton("scripts/chooseplayer.lua", "delete");
  const auto shot = [&sandbox](const std::string& name) {
    return (fs::path(sandbox.folder().path()) / (name + ".ppm")).string();
  };
  // The menu's background left of the list's tall panel, and the tall panel
  // left of the dialogs' panel (256, 209, 512 wide).
  const ScreenButton tall = demo.Picture("scripts/chooseplayer.lua");
  ASSERT_GT(tall.x, 140);
  ASSERT_LT(tall.x + 40, 256);
  const ScreenBox menuBox{20, 300, 140, 420}, listBox{tall.x + 16, 300, 250, 420};
  const std::string steps =
      demo.Shown(firstOk) + "type Robin;" + Wait(300) + demo.Press(firstOk, 0) + Settled("MainMenu") + "shot " +
      shot("menu") + ";close;" + Settled("scripts/quitverifywin.lua") + "shot " + shot("closeq") + ";key escape;" +
      Settled("MainMenu") + demo.PressOn("MainMenu", profile) + Settled("ChoosePlayerWindow") + "shot " +
      shot("list") + ";" + demo.PressOn("ChoosePlayerWindow", create) + Settled("EditName") + "shot " + shot("add") +
      ";key escape;" + Settled("ChoosePlayerWindow") + demo.PressOn("ChoosePlayerWindow", remove) +
      Settled("YesNo") + "shot " + shot("delete") + ";key escape;" + Settled("ChoosePlayerWindow") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), "window;" + steps, 300000);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;

  // The script's "More games" button on the menu (scripts/mainmenu.lua), under the menu's own darkening too.
  const ScreenButton more = demo.WindowButton("scripts/mainmenu.lua", "moregames");
  const ScreenBox moreBox{more.x + 8, more.y + 6, more.x + more.w - 8, more.y + more.h - 6};
  const double menu = MeanBrightness(shot("menu"), menuBox), list = MeanBrightness(shot("list"), listBox);
  const double moreLit = MeanBrightness(shot("menu"), moreBox);
  ASSERT_GT(menu, 10);
  ASSERT_GT(list, 10);
  ASSERT_GT(moreLit, 10);
  const struct {
    const char* shot;
    ScreenBox box;
    double lit;
  } dimmed[] = {{"closeq", menuBox, menu}, {"list", menuBox, menu},     {"list", moreBox, moreLit},
                {"add", listBox, list},     {"delete", listBox, list}};
  for (const auto& d : dimmed) {
    SCOPED_TRACE(d.shot);
    const double now = MeanBrightness(shot(d.shot), d.box);
    // The menu's shade lets 45% through; two shades would let 20%.
    EXPECT_LT(now, d.lit * 0.7);
    EXPECT_GT(now, d.lit * 0.3);
  }
}

namespace {

// The pixels of the menu's name box (scripts/mainmenu.lua's "usernamedef")
// written in the name's ink, one flag each, row by row.
std::vector<bool> NameInkMask(const DemoData& demo, const Frame& frame) {
  std::smatch m;
  const std::string script = demo.Read("scripts/mainmenu.lua");
  const std::regex desc(R"(usernamedef = TextDesc\( *\d+, *(\d+), *(\d+), *(\d+), *(\d+), *"(\d+),(\d+),(\d+))");
  if (!std::regex_search(script, m, desc) || frame.width != 1024) {
    ADD_FAILURE() << "no name box in scripts/mainmenu.lua or no frame";
    return {};
  }
  const int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
  const int ink[3] = {std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7])};
  std::vector<bool> mask;
  for (int py = y; py < y + h; ++py)
    for (int px = x; px < x + w; ++px) {
      const unsigned char* p = frame.At(px, py);
      mask.push_back(std::abs(p[0] - ink[0]) < 40 && std::abs(p[1] - ink[1]) < 40 && std::abs(p[2] - ink[2]) < 40);
    }
  return mask;
}

int InkPixels(const std::vector<bool>& mask) { return int(std::count(mask.begin(), mask.end(), true)); }

int MaskDifference(const std::vector<bool>& a, const std::vector<bool>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

// What is done in the player list and how it is closed, and who plays then.
struct ListClosing {
  const char* what;
  std::string (*inTheList)(const DemoData& demo);
  const char* close;  // "escape", "enter" or "ok"
  const char* plays;
};

std::string NamedInADialog(const DemoData& demo, const char* button, const char* name) {
  return demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", button)) +
         Settled("EditName") + "type " + name + ";" + Wait(300) + "enter;" + Settled("ChoosePlayerWindow");
}
std::string NewPlayerBob(const DemoData& demo) { return NamedInADialog(demo, "create", "Bob"); }
std::string RenamedCy(const DemoData& demo) { return NamedInADialog(demo, "rename", "Cy"); }
// The first row (Ann) clicked.
std::string FirstRowChosen(const DemoData&) { return ClickWhenSettled("ChoosePlayerWindow", {512, 190}); }
std::string DownAKey(const DemoData&) { return Settled("ChoosePlayerWindow") + "key down;"; }
std::string CurrentDeleted(const DemoData& demo) {
  return demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", "delete")) +
         demo.PressOn("YesNo", demo.DialogButton("scripts/yesno.lua", "yes")) + Settled("ChoosePlayerWindow");
}

}  // namespace

// However the player list closes, by its OK, Enter or Escape, the main menu
// names the player who plays now: after a new player, a rename, a choice by
// click or key, and a deletion. Each closing is played in turn from the
// first player Ann; what the menu names after it is what it names once the
// list is opened again and closed with OK.
TEST(PlayerDialogs, TheMenuNamesThePlayerWhoPlaysHoweverTheListCloses) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.CopyDemoData();
  const DemoData demo(data / "assets");
  const ScreenButton profile = demo.MenuButton("scripts/mainmenu.lua", "profile");
  const ScreenButton chosen = demo.DialogButton("scripts/chooseplayer.lua", "ok");
  const auto shot = [&sandbox](const std::string& name) {
    return (fs::path(sandbox.folder().path()) / (name + ".ppm")).string();
  };
  const ListClosing closings[] = {
      {"a new player, Escape", NewPlayerBob, "escape", "Bob"},
      {"a rename, Escape", RenamedCy, "escape", "Cy"},
      {"the first row clicked, OK", FirstRowChosen, "ok", "Ann"},
      {"Down, Enter", DownAKey, "enter", "Cy"},
      {"the current player deleted, Escape", CurrentDeleted, "escape", "Ann"},
  };
  std::string steps = Settled("FirstEnterName") + "type Ann;" + Wait(300) +
                      demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                      Settled("MainMenu") + "shot " + shot("first") + ";";
  for (size_t i = 0; i < std::size(closings); ++i) {
    const ListClosing& c = closings[i];
    const std::string how = c.close;
    const std::string close = how == "ok"    ? demo.PressOn("ChoosePlayerWindow", chosen)
                              : how == "enter" ? Settled("ChoosePlayerWindow") + "enter;"
                                               : Settled("ChoosePlayerWindow") + "key escape;";
    steps += demo.PressOn("MainMenu", profile) + c.inTheList(demo) + close + Settled("MainMenu") + "shot " +
             shot("closed" + std::to_string(i)) + ";" + demo.PressOn("MainMenu", profile) +
             demo.PressOn("ChoosePlayerWindow", chosen) + Settled("MainMenu") +
             Logged(std::string("players: '") + c.plays + "' plays") + "shot " + shot("again" + std::to_string(i)) + ";";
  }
  const ProgramResult result = sandbox.Play(data.string(), "window;" + steps + "quit", 300000);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;

  std::vector<bool> before = NameInkMask(demo, ReadFrame(shot("first")));
  ASSERT_GT(InkPixels(before), 100) << "no name on the menu";
  for (size_t i = 0; i < std::size(closings); ++i) {
    SCOPED_TRACE(closings[i].what);
    const std::vector<bool> closed = NameInkMask(demo, ReadFrame(shot("closed" + std::to_string(i))));
    const std::vector<bool> again = NameInkMask(demo, ReadFrame(shot("again" + std::to_string(i))));
    ASSERT_GT(InkPixels(again), 100);
    // Each closing changes who plays: the name shown changed with it...
    EXPECT_GT(MaskDifference(before, again), InkPixels(again) / 3) << "the same player plays again";
    // ...and is the one the menu shows for the player who plays.
    EXPECT_LT(MaskDifference(closed, again), InkPixels(again) / 10) << "the menu names another player";
    before = again;
  }
}

// Deleting the last player empties the list by the player's own hand: the
// notice that opens over the name dialog says so, then and at the next
// start, and never that the list could not be read.
TEST(PlayerDialogs, TheLastPlayerDeletedIsToldAsADeletionNowAndAtTheNextStart) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.CopyDemoData();
  const DemoData demo(data / "assets");
  const std::string notice = "scripts/CorruptProfilewindow.lua";
  const std::string deleted = "tells: Every player has been deleted.";
  const std::string told = Settled("CorruptProfile") + Logged(deleted) +
                           demo.PressOn("CorruptProfile", demo.WindowButton(notice, "ok")) + Settled("FirstEnterName");
  const std::string steps = Settled("FirstEnterName") + "type Ann;" + Wait(300) +
                            demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                            demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile")) +
                            demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", "delete")) +
                            demo.PressOn("YesNo", demo.DialogButton("scripts/yesno.lua", "yes")) +
                            Settled("ChoosePlayerWindow") + "key escape;" + told + "quit";
  const ProgramResult first = sandbox.Play(data.string(), "window;" + steps, 300000);
  ASSERT_EQ(first.exitCode, 0) << first.log << first.output;
  EXPECT_EQ(first.output.find("timed out"), std::string::npos) << first.output << first.log;

  const ProgramResult again = sandbox.Play(data.string(), "window;" + told + "quit", 300000);
  ASSERT_EQ(again.exitCode, 0) << again.log << again.output;
  EXPECT_EQ(again.output.find("timed out"), std::string::npos) << again.output << again.log;
  for (const ProgramResult* run : {&first, &again}) {
    EXPECT_NE(run->log.find(deleted), std::string::npos) << run->log;
    EXPECT_EQ(run->log.find("could not be read"), std::string::npos) << run->log;
  }
}
