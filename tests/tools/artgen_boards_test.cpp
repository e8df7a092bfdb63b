// artgen's mini-game boards: a frame keeps its pale face (so its whole face
// takes clicks and still shows what lies under it), the mosaic's tiles are
// the parts of one picture, a card hides its ink under a picture of its
// colour, and bad arguments are refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/core/files/tempfolder.h"

namespace {

int RunArtgen(const std::string& args) {
  const std::string cmd = std::string(QX_BINARY_DIR) + "/bin/artgen " + args + " 2>/dev/null";
  const int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool Load(const std::string& path, TDecodedImage& image) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMemoryImageSource source(bytes.data(), bytes.size());
  return !bytes.empty() && DecodePng(source, image);
}

int Brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

TEST(ArtgenBoards, AFrameKeepsItsPaleFaceInsideAnOpaqueRim) {
  TempFolder dir;
  const std::string out = dir / "frame.png";
  ASSERT_EQ(RunArtgen(out + " 40x40 frame --color FFFFFF30 --border 000000 --width 4 --radius 0"), 0);
  TDecodedImage image;
  ASSERT_TRUE(Load(out, image));
  EXPECT_NEAR(image.Pixel(20, 20)[3], 0x30, 2);  // clickable yet see-through
  EXPECT_EQ(image.Pixel(1, 20)[3], 255);
  EXPECT_EQ(image.Pixel(20, 38)[3], 255);
}

TEST(ArtgenBoards, MosaicTilesAreThePartsOfOnePicture) {
  TempFolder dir;
  const std::string cut = " mosaic --picture 80x40 --grid 2x1 --palette garden --seed 3";
  struct Part {
    const char* name;
    const char* args;
  } const parts[] = {{"set1", "40x40 --part set --index 1"},
                     {"set2", "40x40 --part set --index 2"},
                     {"piece1", "40x40 --part piece --index 1"},
                     {"preview1", "20x20 --part preview --index 1"},
                     {"back", "100x60 --part back --at 10,10"}};
  std::map<std::string, TDecodedImage> images;
  for (const Part& p : parts) {
    const std::string out = dir / (std::string(p.name) + ".png");
    const std::string size = std::string(p.args).substr(0, std::string(p.args).find(' '));
    const std::string rest = std::string(p.args).substr(size.size());
    ASSERT_EQ(RunArtgen(out + " " + size + cut + rest), 0) << p.name;
    ASSERT_TRUE(Load(out, images[p.name])) << p.name;
  }
  // The two tiles come from different places of the picture.
  bool differ = false;
  for (int y = 0; y < 40; y += 4)
    for (int x = 0; x < 40; x += 4)
      differ = differ || Brightness(images["set1"].Pixel(x, y)) != Brightness(images["set2"].Pixel(x, y));
  EXPECT_TRUE(differ);
  // A loose tile is the laid one with an edge.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(images["piece1"].Pixel(20, 20)[i], images["set1"].Pixel(20, 20)[i]);
  EXPECT_NE(Brightness(images["piece1"].Pixel(0, 20)), Brightness(images["set1"].Pixel(0, 20)));
  // The tray's copy is the tile made small: its pixel is the mean of a 2 x 2 block.
  int mean = 0;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) mean += Brightness(images["set1"].Pixel(20 + dx, 20 + dy));
  EXPECT_NEAR(Brightness(images["preview1"].Pixel(10, 10)), mean / 4, 6);
  // The field shows a faint copy of the picture where the tiles go: darker.
  EXPECT_LT(Brightness(images["back"].Pixel(10 + 20, 10 + 20)), Brightness(images["set1"].Pixel(20, 20)));
}

// A text picture on a ground of the card's colour covers the card without a
// seam, and the words inked on the card show only where it is gone.
TEST(ArtgenBoards, ACardIsCoveredSeamlesslyByATextPictureOnItsGround) {
  TempFolder dir;
  const std::string board = dir / "board.png", cover = dir / "cover.png";
  ASSERT_EQ(RunArtgen(board + " 120x140 board --color 406080 --items card:10,10,90,110,F6EAD0/ink:15,15,80,100,84,"
                              "6A3A14,F4E2B8,L"),
            0);
  ASSERT_EQ(RunArtgen(cover + " 90x110 text --text L --size 96 --color C9B89A --ground F6EAD0"), 0);
  TDecodedImage b, c;
  ASSERT_TRUE(Load(board, b));
  ASSERT_TRUE(Load(cover, c));
  const uint8_t card[] = {0xD0, 0xEA, 0xF6};  // blue, green, red
  for (const auto& [x, y] : {std::pair{0, 0}, {89, 0}, {0, 109}, {89, 109}}) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.Pixel(x, y)[i], card[i]) << x << "," << y;
      EXPECT_EQ(b.Pixel(10 + x, 10 + y)[i], card[i]) << x << "," << y;
    }
    EXPECT_EQ(c.Pixel(x, y)[3], 255);
  }
  // The ink: somewhere in the card the board is dark where the cover is light.
  int inked = 0;
  for (int y = 0; y < 110; ++y)
    for (int x = 0; x < 90; ++x)
      if (Brightness(b.Pixel(10 + x, 10 + y)) < 300 && Brightness(c.Pixel(x, y)) > 400) ++inked;
  EXPECT_GT(inked, 100);
  // Outside the card lies its dark rim.
  EXPECT_LT(Brightness(b.Pixel(8, 60)), Brightness(b.Pixel(12, 60)));
}

TEST(ArtgenBoards, BadArgumentsAreRefused) {
  TempFolder dir;
  const std::string out = dir / "bad.png";
  const char* const cases[] = {
      "40x40 frame --width 20",                                           // no inside left
      "80x40 mosaic --picture 81x40 --grid 2x1 --part set --index 1",     // grid does not divide
      "40x40 mosaic --picture 80x40 --grid 2x1 --part set --index 3",     // no such tile
      "40x40 mosaic --picture 80x40 --grid 2x1 --part corner --index 1",  // no such part
      "100x60 mosaic --picture 80x40 --grid 2x1 --part back",             // no place
      "40x40 board --items tray:1,2,3,4",                                 // no such item
      "40x40 board --items recess:1,2,3",                                 // too few numbers
      "40x40 board --items mark:1,2,3,4,X",                               // not a code point
      "40x40 board --items card:1,2,3,4",                                 // no colour
      "40x40 board --items card:1,2,0,4,FFFFFF",                          // no width
      "40x40 board --items ink:1,2,30,30,20,GGGGGG,000000,A",             // not a colour
      "40x40 board --items ink:1,2,30,30,20,FFFFFF,000000",               // no words
      "40x40 text --text A --ground white",                               // not a colour
      "40x40 panel --alpha 200",                                          // a byte, not a fraction
      "40x40 panel --alpha -0.5",                                         // below clear
  };
  for (const char* args : cases) {
    std::filesystem::remove(out);
    EXPECT_EQ(RunArtgen(out + " " + args), 2) << args;
    EXPECT_FALSE(std::filesystem::exists(out)) << args;
  }
}

}  // namespace
