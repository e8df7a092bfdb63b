// artgen's painted objects and fixtures: the doors keep the arch's shape
// (clear corners above, solid below), the close-ups' frame has its window, the hover rim lies round the plank
// where the plain plank is clear, a shelf paints just where it is placed, the
// close-ups' insides are whole pictures, and bad input writes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/core/files/tempfolder.h"
#include "tests/tools/artgen/artgenrun.h"

namespace {

// The fourth byte of a decoded pixel, read as alpha: 0 is clear and 255 solid.
uint8_t Alpha(const TDecodedImage& image, int x, int y) { return image.Pixel(x, y)[3]; }

// True when all four channels of pixel (x, y) match in both images; the caller keeps x and y
// inside both.
bool Same(const TDecodedImage& a, const TDecodedImage& b, int x, int y) {
  for (int k = 0; k < 4; ++k)
    if (a.Pixel(x, y)[k] != b.Pixel(x, y)[k]) return false;
  return true;
}

TEST(ArtgenObjects, DoorsAreArchedAndTheHoverRimLiesRoundThePlank) {
  TempFolder dir;
  // The three door shapes share one arch outline, so each is checked at the same four points of a
  // 90x150 image.
  for (const char* door : {"door_locked", "door_open", "door_glow"}) {
    const std::string file = dir / (std::string(door) + ".png");
    ASSERT_EQ(Artgen("'" + file + "' 90x150 object --shape " + door), 0) << door;
    TDecodedImage image;
    ASSERT_TRUE(LoadPng(file, image)) << door;
    EXPECT_EQ(Alpha(image, 1, 1), 0) << door << ": the arch leaves its top corners clear";
    EXPECT_EQ(Alpha(image, 88, 2), 0) << door;
    EXPECT_EQ(Alpha(image, 45, 3), 255) << door << ": the arch's crown is solid";
    EXPECT_EQ(Alpha(image, 2, 148), 255) << door << ": so is its foot";
  }

  // The close-ups' frame: boards round a see-through round window.
  const std::string frame = dir / "frame.png";
  ASSERT_EQ(Artgen("'" + frame + "' 100x100 object --shape frame"), 0);
  TDecodedImage framed;
  ASSERT_TRUE(LoadPng(frame, framed));
  // At 100x100 the window is clear at the centre and still clear at 50,6, six pixels from the top
  // edge, while the corners at 2,2 and 97,97 are board.
  EXPECT_EQ(Alpha(framed, 50, 50), 0);
  EXPECT_EQ(Alpha(framed, 50, 6), 0) << "the window reaches near the frame's edge";
  EXPECT_EQ(Alpha(framed, 2, 2), 255);
  EXPECT_EQ(Alpha(framed, 97, 97), 255);

  const std::string plain = dir / "plank.png", hover = dir / "plank_h.png";
  ASSERT_EQ(Artgen("'" + plain + "' 64x64 object --shape plank"), 0);
  ASSERT_EQ(Artgen("'" + hover + "' 64x64 object --shape plank --outline FFE066"), 0);
  TDecodedImage board, rimmed;
  ASSERT_TRUE(LoadPng(plain, board));
  ASSERT_TRUE(LoadPng(hover, rimmed));
  int rim = 0, changedInside = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // A rim pixel is clear on the plain plank but more than half opaque with the outline; at
      // 64x64 more than 60 of them are expected.
      if (Alpha(board, x, y) == 0 && Alpha(rimmed, x, y) > 128) ++rim;
      // Only fully solid board pixels are compared, so partly clear edge pixels are left out of
      // the unchanged check.
      if (Alpha(board, x, y) == 255 && !Same(board, rimmed, x, y)) ++changedInside;
    }
  EXPECT_GT(rim, 60) << "the rim shows round the board";
  EXPECT_EQ(changedInside, 0) << "the board itself is drawn over the rim unchanged";
  // The board lies slantwise: solid in the middle, clear in two opposite corners.
  EXPECT_EQ(Alpha(board, 32, 32), 255);
  EXPECT_EQ(Alpha(board, 2, 2), 0);
  EXPECT_EQ(Alpha(board, 61, 61), 0);
}

TEST(ArtgenObjects, AShelfPaintsWhereItIsPlacedAndTheInsidesAreWholePictures) {
  TempFolder dir;
  const std::string bare = dir / "bare.png", shelf = dir / "shelf.png";
  ASSERT_EQ(Artgen("'" + bare + "' 200x160 scene --palette attic --seed 4"), 0);
  // Both scenes use the same palette and seed, so any pixel that differs was painted by the
  // fixtures.
  ASSERT_EQ(Artgen("'" + shelf + "' 200x160 scene --palette attic --seed 4 --fixtures 'shelf:40,60,100 peg:170,20'"), 0);
  TDecodedImage without, with;
  ASSERT_TRUE(LoadPng(bare, without));
  ASSERT_TRUE(LoadPng(shelf, with));
  int onPlank = 0, plank = 0, elsewhere = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) {
      // For shelf:40,60,100 the plank is expected in x 44..135 and y 61..68. near and nearPeg are
      // margins around the shelf and the peg at 170,20 that may change, and every pixel outside
      // them must stay the same.
      const bool inPlank = x >= 44 && x < 136 && y >= 61 && y < 69;
      const bool near = x >= 30 && x < 150 && y >= 50 && y < 100;
      const bool nearPeg = x >= 160 && x < 180 && y >= 10 && y < 34;
      if (inPlank) ++plank, onPlank += !Same(without, with, x, y);
      else if (!near && !nearPeg) elsewhere += !Same(without, with, x, y);
    }
  // At least nine tenths of the plank box must differ, which allows for plank pixels that happen
  // to match the bare scene.
  EXPECT_GT(onPlank, plank * 9 / 10);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_FALSE(Same(without, with, 170, 20)) << "the peg's nail";

  for (const char* inside : {"chest", "eaves"}) {
    const std::string file = dir / (std::string(inside) + ".png");
    // The chest and eaves palettes are painted with a peg as well, and no pixel may be below full
    // alpha.
    ASSERT_EQ(Artgen("'" + file + "' 120x120 scene --palette " + inside + " --fixtures 'peg:60,40'"), 0) << inside;
    TDecodedImage image;
    ASSERT_TRUE(LoadPng(file, image)) << inside;
    int holes = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) holes += Alpha(image, x, y) != 255;
    EXPECT_EQ(holes, 0) << inside;
  }

  // Refused inputs: an unknown shape, no shape, a shelf with two numbers instead of three, a post
  // with a zero among its numbers, a table fixture and the cellar palette.
  struct Case {
    const char* arguments;
  } const bad[] = {
      {"object --shape anvil"},
      {"object"},
      {"scene --palette attic --fixtures 'shelf:10,20'"},
      {"scene --palette attic --fixtures 'post:10,20,0,40'"},
      {"scene --palette attic --fixtures 'table:10,20,30,40'"},
      {"scene --palette cellar"},
  };
  // The old output is deleted first, so the existence check shows that artgen wrote nothing and
  // does not see a leftover file.
  for (const Case& c : bad) {
    const std::string out = dir / "bad.png";
    std::filesystem::remove(out);
    EXPECT_NE(Artgen("'" + out + "' 60x60 " + c.arguments), 0) << c.arguments;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
  }
}

}  // namespace
