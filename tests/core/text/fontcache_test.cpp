// The font cache: loading once per name, the fallback chain, options.
#include "core/text/fontcache.h"

#include <gtest/gtest.h>

#include "core/files/filepath.h"
#include "core/files/packfile.h"
#include "tests/core/text/fonttesting.h"

namespace {

// Tests use the fixture's own cache, except the options test, which goes through GetFontCache.
// TearDown calls DestroyFontCache besides resetting the file layer.
class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFileSystemForTests(); }
  void TearDown() override {
    ResetFileSystemForTests();
    DestroyFontCache();
  }
  void Register(const std::string& name, const std::vector<uint8_t>& bytes) {
    RegisterMemoryFile(name, bytes.data(), bytes.size());
  }
  TFontCache cache;
  LogCapture log;
};

TEST_F(FontCacheTest, BuiltinAndMissingFontsAreSeparateEntries) {
  TVecFont* builtin = cache.GetFont("__DEFAULT");
  TVecFont* missing = cache.GetFont("fonts/nothere.mvec");
  ASSERT_NE(builtin, nullptr);
  ASSERT_NE(missing, nullptr);
  EXPECT_NE(builtin, missing);
  // Both entries hold 468 glyphs: a missing file yields the built-in glyphs, but under its own
  // entry. Only the missing file logs a not-found line.
  EXPECT_EQ(builtin->GetCount(), 468);
  EXPECT_EQ(missing->GetCount(), 468);
  EXPECT_EQ(cache.GetCount(), 2u);
  EXPECT_TRUE(log.Contains("Font not found: fonts/nothere.mvec"));
  EXPECT_FALSE(log.Contains("Font not found: __DEFAULT"));
}

TEST_F(FontCacheTest, ANameIsLoadedOnceAndKeepsItsFont) {
  const std::vector<uint8_t> small = SmallFont();
  Register("fonts/small.mvec", small);
  TVecFont* first = cache.GetFont("fonts/small.mvec");
  ASSERT_EQ(first->GetCount(), 3);
  // Gone from the file layer: the cache does not look again.
  RegisterMemoryFile("fonts/small.mvec", nullptr, 0);
  EXPECT_EQ(cache.GetFont("fonts/small.mvec"), first);
  // FindFont only looks up what GetFont already loaded. It returns nullptr for a name never
  // requested, as below.
  EXPECT_EQ(cache.FindFont("fonts/small.mvec"), first);
  // Names compare byte for byte, so another spelling is another load.
  EXPECT_NE(cache.GetFont("fonts/SMALL.mvec"), first);
  EXPECT_EQ(cache.FindFont("fonts/other.mvec"), nullptr);
}

TEST_F(FontCacheTest, UnusableFilesFallBackToTheDefaultFileThenTheBuiltinFont) {
  const std::vector<uint8_t> fallback = BuildFont({BoxGlyph('W', 70, 100, 0, 80), BoxGlyph('x', 50, 50, 0, 60)});
  std::vector<uint8_t> wrongMagic = SmallFont();
  // Index 3 is the '4' of the MVC4 magic, so this image fails the magic check.
  wrongMagic[3] = '5';
  std::vector<uint8_t> truncated = SmallFont();
  // Three bytes short, so the last glyph's program runs past the end of the image.
  truncated.resize(truncated.size() - 3);
  const std::vector<uint8_t> flat = BuildFont({BoxGlyph('-', 50, 0, 0, 60)});  // no height
  Register("fonts/wrong.mvec", wrongMagic);
  Register("fonts/cut.mvec", truncated);
  Register("fonts/flat.mvec", flat);

  // Without "fonts/default.mvec": the built-in font.
  EXPECT_EQ(cache.GetFont("fonts/wrong.mvec")->GetCount(), 468);
  EXPECT_TRUE(log.Contains("ERROR: Font file fonts/wrong.mvec is not a usable MVC4 font"));

  // With the default file present, each unusable or missing name yields that file's two-glyph font
  // instead of the 468-glyph built-in one.
  Register(kDefaultFontFile, fallback);
  for (const char* name : {"fonts/cut.mvec", "fonts/flat.mvec", "fonts/missing.mvec"}) {
    TVecFont* font = cache.GetFont(name);
    EXPECT_EQ(font->GetCount(), 2) << name;
    EXPECT_EQ(cache.FindFont(name), font) << name;  // under the requested name
  }
  // The default file is read for the fallback but is not cached under its own name.
  EXPECT_EQ(cache.FindFont(kDefaultFontFile), nullptr);
  EXPECT_TRUE(log.Contains("fonts/cut.mvec is not a usable"));
  EXPECT_TRUE(log.Contains("fonts/flat.mvec is not a usable"));
}

TEST_F(FontCacheTest, SetFontOptionsReachesTheSharedFont) {
  const std::vector<uint8_t> small = SmallFont();
  Register("fonts/arialBold.mvec", small);
  // The options are set before the font is ever loaded, yet still show on the font that
  // GetFontCache loads afterwards.
  SetFontOptions("fonts/arialBold.mvec", true, 1.5f);
  TVecFont* font = GetFontCache().GetFont("fonts/arialBold.mvec");
  EXPECT_EQ(font->GetCount(), 3);
  EXPECT_TRUE(font->GetEmbolden());
  EXPECT_FLOAT_EQ(font->GetEmboldenFactor(), 1.5f);
  // GetFontCache returns one shared object on every call.
  EXPECT_EQ(&GetFontCache(), &GetFontCache());
}

}  // namespace
