// "More games" from the main menu, played as a person does: the screen fills
// its rows from xsell/xsell.xml, a game's picture and the site button open
// their pages in the web browser (a stand-in that writes down what it was
// given), and "Back" leaves the main menu as it was. The games' pictures are
// JPEG-2000 files, shown as they decode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

constexpr char kScript[] = "scripts/xsell.lua";

// A row of the screen: its picture button, placed by its centre.
struct GameRow {
  std::string picture;
  ScreenButton button;
};

struct Game {
  std::string link;
};

// The rows of scripts/xsell.lua: GamePicture( n, "picture", top ) with the
// button's centre at (x, top + dy) as the function places it.
std::vector<GameRow> ReadRows(const DemoData& demo) {
  const std::string text = demo.Read(kScript);
  std::smatch place;
  if (!std::regex_search(text, place,
                         std::regex("name = \"xsellbutton\" \\.\\. n, x = (\\d+), y = y \\+ (\\d+), w = (\\d+), h = (\\d+)"))) {
    ADD_FAILURE() << kScript << " places no game picture";
    return {};
  }
  const int x = std::stoi(place[1]), dy = std::stoi(place[2]), w = std::stoi(place[3]), h = std::stoi(place[4]);
  std::vector<GameRow> rows;
  const std::regex call("GamePicture\\( (\\d+), \"([^\"]+)\", (\\d+) \\)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    EXPECT_EQ(std::stoi(m[1]), int(rows.size()) + 1);
    rows.push_back({m[2].str(), {x - w / 2, std::stoi(m[3]) + dy - h / 2, w, h, {m[2].str()}}});
  }
  return rows;
}

std::vector<Game> ReadGames(const DemoData& demo) {
  const std::string text = demo.Read("xsell/xsell.xml");
  std::vector<Game> games;
  const std::regex entry("<gameinfo[^>]*link=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
    games.push_back({(*it)[1].str()});
  return games;
}

std::string SiteLink(const DemoData& demo) {
  std::smatch m;
  const std::string text = demo.Read("xsell/xsell.xml");
  return std::regex_search(text, m, std::regex("<sitelink link=\"([^\"]+)\"")) ? m[1].str() : std::string();
}

bool DecodeJp2(const fs::path& file, TDecodedImage& image) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  TMemoryImageSource source(bytes.data(), bytes.size());
  return DecodeJpeg2000(source, image);
}

// How far a frame's pixel is from a decoded picture's (stored blue first).
int PixelDistance(const Frame& frame, int x, int y, const uint8_t* bgra) {
  const unsigned char* p = frame.At(x, y);
  return std::abs(p[0] - bgra[2]) + std::abs(p[1] - bgra[1]) + std::abs(p[2] - bgra[0]);
}

class ProgramMoreGames : public ::testing::Test {
 protected:
  ProgramMoreGames() : data(fs::path(sandbox.folder().path()) / "demo"), demo(data / "assets") {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
    // The program opens pages through the desktop's opener, found on the
    // path: here one that writes down each address it is given.
    const fs::path bin = fs::path(sandbox.folder().path()) / "bin";
    fs::create_directories(bin);
    browserLog = (fs::path(sandbox.folder().path()) / "opened.txt").string();
    const fs::path opener = bin / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << browserLog << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  }
  ~ProgramMoreGames() override { setenv("PATH", oldPath.c_str(), 1); }

  ProgramResult Start(const std::string& events) {
    ProgramResult result = sandbox.Play(data.string(), "window;" + events);
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
    return result;
  }
  // On a first start the name, then the main menu's "More games" once it is settled.
  std::string ToMoreGames(bool firstStart = true) const {
    const std::string name = Settled("FirstEnterName") + "type Robin;" +
                             demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok"));
    return (firstStart ? name : std::string()) + Settled("MainMenu") +
           demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "moregames")) + Settled("XSell");
  }
  std::string Opened() const {
    std::ifstream in(browserLog);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ProgramSandbox sandbox;
  fs::path data;
  DemoData demo;
  std::string browserLog, oldPath;
};

TEST_F(ProgramMoreGames, TheScreenFillsFromItsFileAndItsButtonsOpenThePagesAndGoBack) {
  const std::vector<GameRow> rows = ReadRows(demo);
  const std::vector<Game> games = ReadGames(demo);
  const std::string site = SiteLink(demo);
  ASSERT_GE(games.size(), 2u);
  ASSERT_GT(rows.size(), games.size()) << "a row is left for the window to hide";
  ASSERT_FALSE(site.empty());
  // The site button is placed by its centre too.
  ScreenButton siteButton = demo.WindowButton(kScript, "gamesite");
  siteButton.x -= siteButton.w / 2;
  siteButton.y -= siteButton.h / 2;
  const ScreenButton back = demo.WindowButton(kScript, "back");
  const std::string shots = sandbox.folder() / "shot";
  // The menu's buttons, which nothing animates, looked at with the pointer
  // away in a corner where it lights none.
  const ScreenBox still{392, 360, 632, 672};
  const std::string pointerAway = "move 1000 750;" + Settled("MainMenu");

  const std::string events =
      Settled("FirstEnterName") + "type Robin;" +
      demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) + pointerAway +
      Mark("menu", still) + demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "moregames")) +
      Logged("TXSellWindow: " + std::to_string(games.size()) + " games from xsell/xsell.xml") + Settled("XSell") +
      "shot " + shots + "xsell;" + demo.PressOn("XSell", rows[1].button) +
      Logged("opening web address " + games[1].link) + demo.PressOn("XSell", siteButton) +
      Logged("opening web address " + site) + demo.PressOn("XSell", back) + pointerAway +
      Unchanged("menu", 2) + "shot " + shots + "back;quit";
  const ProgramResult run = Start(events);
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Lua"), std::string::npos) << run.log;
  // The stand-in browser was handed exactly the two pages, in order.
  EXPECT_EQ(Opened(), games[1].link + "\n" + site + "\n");

  const Frame frame = ReadFrame(shots + "xsell");
  ASSERT_EQ(frame.width, 1024);
  // Each filled row shows its text (dark ink on the light panel, right of
  // the picture); the rows the file leaves empty show neither picture nor text.
  auto inkIn = [&frame](int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const unsigned char* p = frame.At(x, y);
        if (p[0] + p[1] + p[2] < 330) ++ink;
      }
    return ink;
  };
  // How much of a row's picture box shows the bare panel (the screen's
  // first picture) through it.
  const ScreenButton panel = demo.Picture(kScript);
  TDecodedImage panelPicture;
  ASSERT_TRUE(DecodePicture(demo, panel.pictures[0], panelPicture));
  auto bareShare = [&](const ScreenButton& b) {
    int bare = 0, points = 0;
    for (int y = b.y + 3; y < b.y + b.h - 3; y += 7)
      for (int x = b.x + 3; x < b.x + b.w - 3; x += 7, ++points)
        if (PixelDistance(frame, x, y, panelPicture.Pixel(x - panel.x, y - panel.y)) < 24) ++bare;
    return points > 0 ? double(bare) / points : 0.0;
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const ScreenButton& b = rows[i].button;
    const int textInk = inkIn(b.x + b.w + 20, b.y, b.x + b.w + 440, b.y + b.h);
    if (i < games.size()) {
      EXPECT_GT(textInk, 200) << "row " << i + 1;
      EXPECT_LT(bareShare(b), 0.1) << "row " << i + 1;
    } else {
      EXPECT_EQ(textInk, 0) << "row " << i + 1;
      EXPECT_GT(bareShare(b), 0.95) << "row " << i + 1;
    }
  }

  // A description's link, where a person sees it (its blue ink in the last
  // game's text), opens that game's page as its picture does.
  const ScreenButton& last = rows[games.size() - 1].button;
  ScreenPoint link{-1, -1};
  for (int y = last.y; y < last.y + last.h && link.x < 0; ++y)
    for (int x = last.x + last.w + 20; x < last.x + last.w + 440 && link.x < 0; ++x) {
      const unsigned char* p = frame.At(x, y);
      if (p[0] < 60 && p[1] < 110 && p[2] > 200) link = {x + 3, y + 3};
    }
  ASSERT_GE(link.x, 0) << "no link in the last game's text";
  const ProgramResult linked = Start(ToMoreGames(false) + ClickWhenSettled("XSell", link) +
                                     Logged("opening web address " + games.back().link) + "quit");
  ASSERT_EQ(linked.exitCode, 0) << linked.log << linked.output;
  EXPECT_EQ(Opened(), games[1].link + "\n" + site + "\n" + games.back().link + "\n");
}

TEST_F(ProgramMoreGames, TheGamesPicturesAreJpeg2000FilesShownAsTheyDecode) {
  const std::vector<GameRow> rows = ReadRows(demo);
  const size_t games = ReadGames(demo).size();
  ASSERT_GT(games, 0u);
  const std::string shots = sandbox.folder() / "shot";
  const ProgramResult run = Start(ToMoreGames() + "shot " + shots + "xsell;quit");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_EQ(run.log.find("cannot decode"), std::string::npos) << run.log;
  const Frame frame = ReadFrame(shots + "xsell");
  ASSERT_EQ(frame.width, 1024);
  for (size_t i = 0; i < games; ++i) {
    const GameRow& row = rows[i];
    ASSERT_EQ(fs::path(row.picture).extension(), ".jp2");
    TDecodedImage picture;
    ASSERT_TRUE(DecodeJp2(demo.Assets() / row.picture, picture)) << row.picture;
    ASSERT_EQ(picture.width, row.button.w);
    ASSERT_EQ(picture.height, row.button.h);
    // A grid of points inside the picture, clear of its edges (filtering).
    int far = 0, points = 0;
    for (int y = 4; y < picture.height - 4; y += 9)
      for (int x = 4; x < picture.width - 4; x += 11, ++points)
        if (PixelDistance(frame, row.button.x + x, row.button.y + y, picture.Pixel(x, y)) > 30) ++far;
    EXPECT_LE(far * 20, points) << row.picture << ": " << far << " of " << points << " points differ";
  }
}

}  // namespace
