// The demo's cursor pictures as the cursor slot they are set in sees them:
// the game sets every cursor in slot 0, which keys magenta and draws every
// other pixel opaque, so what lies outside a picture's shape (where the
// picture is transparent) must be keyed, and the shape itself drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphics/devicecontext.h"
#include "core/graphics/imagedecode.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(QX_BINARY_DIR) / "demo" / "assets";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every picture in a "cursor" folder, and every picture the data names as a
// cursor ("...cursor/name" in a script, level or settings file).
std::set<fs::path> DemoCursorPictures() {
  std::set<fs::path> pictures;
  const std::regex named("\"([A-Za-z0-9_/]*cursor/[A-Za-z0-9_]+)\"");
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(kAssets)) {
    const fs::path& p = e.path();
    if (!e.is_regular_file()) continue;
    if (p.extension() == ".png" && p.parent_path().filename() == "cursor") pictures.insert(p);
    if (p.extension() != ".xml" && p.extension() != ".lua" && p.extension() != ".ini") continue;
    const std::string text = ReadBytes(p);
    for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m)
      pictures.insert(kAssets / ((*m)[1].str() + ".png"));
  }
  return pictures;
}

TEST(DemoCursors, OutsideEachShapeIsTransparentInTheSlotTheCursorIsSetIn) {
  const std::set<fs::path> pictures = DemoCursorPictures();
  // The demo's pointer, tools, penalty and shooting sight at least.
  ASSERT_GE(pictures.size(), 8u) << "the demo data is not built under " << kAssets;
  for (const fs::path& path : pictures) {
    SCOPED_TRACE(path.lexically_relative(kAssets).string());
    ASSERT_TRUE(fs::exists(path)) << "named as a cursor but missing";
    const std::string bytes = ReadBytes(path);
    TMemoryImageSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    TDecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodePng(source, image, kMaxDecodeSide, &error)) << error;
    // The decoder's blue, green, red, alpha bytes are the texture's 32-bit pixels.
    const std::vector<TCursorRun> runs = BuildCursorRuns(image.pixels.data(), image.side * 4, GfxFormat::A8R8G8B8,
                                                         image.width, image.height, 0);
    std::vector<bool> drawn(static_cast<size_t>(image.width) * image.height, false);
    for (const TCursorRun& run : runs)
      for (size_t i = 0; i < run.pixels.size(); ++i) drawn[static_cast<size_t>(run.y) * image.width + run.x + i] = true;
    int outsideDrawn = 0, insideLost = 0, outside = 0;
    std::string first;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const bool inShape = image.Pixel(x, y)[3] != 0;
        const bool shown = drawn[static_cast<size_t>(y) * image.width + x];
        outside += !inShape;
        if (inShape == shown) continue;
        (inShape ? insideLost : outsideDrawn)++;
        if (first.empty()) first = " first at " + std::to_string(x) + "," + std::to_string(y);
      }
    EXPECT_EQ(outsideDrawn, 0) << "pixels outside the shape drawn as a box" << first;
    EXPECT_EQ(insideLost, 0) << "pixels of the shape keyed away" << first;
    // A picture that fills its square whole would be drawn as one.
    EXPECT_GT(outside, 0);
  }
}

}  // namespace
