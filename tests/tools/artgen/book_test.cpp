// artgen's diary book: the pages painted alone match the open book where
// they lie on it, and the right page is see-through just in its photo
// window, where the diary pastes the photo of the page that turns away.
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

const std::string kLayout = " --left 10,10,60,80 --right 74,10,60,80 --window 84,30,40,30 --seed 3";

uint32_t Pixel(const TDecodedImage& image, int x, int y) {
  const uint8_t* p = image.Pixel(x, y);
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(ArtgenBook, PagesMatchTheOpenBookAndOnlyThePhotoWindowIsSeeThrough) {
  TempFolder dir;
  const std::string spread = dir / "spread.png", left = dir / "left.png", right = dir / "right.png";
  ASSERT_EQ(Artgen("'" + spread + "' 150x110 book --part spread" + kLayout), 0);
  ASSERT_EQ(Artgen("'" + left + "' 60x80 book --part left" + kLayout), 0);
  ASSERT_EQ(Artgen("'" + right + "' 60x80 book --part right" + kLayout), 0);
  TDecodedImage book, leftPage, rightPage;
  ASSERT_TRUE(LoadPng(spread, book));
  ASSERT_TRUE(LoadPng(left, leftPage));
  ASSERT_TRUE(LoadPng(right, rightPage));

  const struct {
    const TDecodedImage* page;
    int x, y;
  } pages[] = {{&leftPage, 10, 10}, {&rightPage, 74, 10}};
  for (const auto& p : pages) {
    int differing = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 60; ++x) differing += Pixel(*p.page, x, y) != Pixel(book, p.x + x, p.y + y);
    EXPECT_EQ(differing, 0) << "the page at " << p.x << " differs from the book";
  }
  // The window (84,30 40x30 in the book, 10,20 on the right page): see-through
  // but for the corners that hold the photo; the paper round it is opaque.
  int seeThrough = 0, window = 0, paperHoles = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool inWindow = x >= 10 && x < 50 && y >= 20 && y < 50;
      const uint8_t alpha = rightPage.Pixel(x, y)[3];
      if (inWindow) {
        ++window;
        seeThrough += alpha < 100;
      } else {
        paperHoles += alpha < 255;
      }
    }
  EXPECT_GT(seeThrough, window * 7 / 10);
  EXPECT_EQ(paperHoles, 0);
  EXPECT_EQ(leftPage.Pixel(30, 40)[3], 255);
  EXPECT_LT(book.Pixel(104, 45)[3], 100);  // through the book too
}

TEST(ArtgenBook, APhotoComesFromAPictureAndBadInputWritesNothing) {
  TempFolder dir;
  const std::string scene = dir / "scene.png", photo = dir / "photo.png";
  ASSERT_EQ(Artgen("'" + scene + "' 200x100 panel --color 3070C0"), 0);
  ASSERT_EQ(Artgen("'" + photo + "' 80x60 photo --from '" + scene + "' --tone colour"), 0);
  TDecodedImage image;
  ASSERT_TRUE(LoadPng(photo, image));
  EXPECT_EQ(image.width, 80);
  EXPECT_EQ(image.height, 60);
  // The middle is the picture's blue, on the print's pale margin.
  const uint8_t* middle = image.Pixel(40, 30);
  EXPECT_GT(middle[0], middle[2] + 40);
  const uint8_t* margin = image.Pixel(0, 0);
  EXPECT_GT(margin[0] + margin[1] + margin[2], 650);

  struct Case {
    const char* arguments;
  } const bad[] = {
      {"photo --from '/nonexistent/picture.png'"},
      {"photo --tone purple --from 'SCENE'"},
      {"book --part cover"},
      {"book --part right --window 1,2,0,4"},
      {"letter --sketch boat"},
  };
  for (const Case& c : bad) {
    std::string arguments = c.arguments;
    const size_t at = arguments.find("SCENE");
    if (at != std::string::npos) arguments.replace(at, 5, scene);
    const std::string out = dir / "bad.png";
    std::filesystem::remove(out);
    EXPECT_NE(Artgen("'" + out + "' 40x40 " + arguments), 0) << c.arguments;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
  }
}

}  // namespace
