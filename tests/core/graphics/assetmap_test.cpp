/*
 * Tests TAssetMap, which turns asset names into loads through loaders registered for each
 * extension and caches the results in the installed TAssetManager. The fixture registers test
 * loaders that record each load name and cache-key request. ScopedLoaders puts the previous
 * registrations back afterwards. Each test writes files under assets/ and rebuilds the file index
 * before loading. Slashes in names become backslashes in load names and keys, and a name without
 * an extension is searched through a fixed list of standard extensions.
 */
#include "core/graphics/assetmap.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/files/fileindex.h"
#include "core/script/scriptcode.h"
#include "core/script/scriptservices.h"
#include "core/sound/sound.h"
#include "tests/core/files/filesystem_fixture.h"
#include "tests/core/graphics/assettesting.h"

namespace {

// Loaders that make test assets and remember what they were asked.
std::vector<std::string> gLoads;
// This holds one "key|suffix" entry for each cache key requested.
std::vector<std::string> gCacheKeys;
// When set, LoadTest returns null to act as a failing loader.
bool gFailLoads = false;

std::shared_ptr<TAsset> LoadTest(const TSharedString& name) {
  gLoads.push_back(name.CStr());
  if (gFailLoads) return nullptr;
  return std::make_shared<TTestAsset>(name.CStr());
}
std::shared_ptr<TAsset> LoadOther(const TSharedString& name) {
  gLoads.push_back(name.CStr());
  return std::make_shared<TOtherAsset>();
}
TSharedString TestKey(const TSharedString& key, const TSharedString& suffix) {
  gCacheKeys.push_back(std::string(key.CStr()) + "|" + suffix.CStr());
  // The cache key is the key plus its suffix plus ":test", so gfx/sky is cached as
  // "gfx\\sky:test".
  return key + suffix + ":test";
}

// Puts the loaders of the given extensions back as they were.
class ScopedLoaders {
 public:
  // The constructor keeps a copy of each extension's current loader, or nullopt where none is
  // registered.
  explicit ScopedLoaders(std::vector<std::string> extensions) {
    for (const std::string& ext : extensions) {
      const TAssetLoader* old = FindAssetLoader(ext.c_str());
      saved_.emplace_back(ext, old ? std::optional<TAssetLoader>(*old) : std::nullopt);
    }
  }
  ~ScopedLoaders() {
    // An extension that had no loader gets an empty TAssetLoader back.
    for (auto& [ext, loader] : saved_) RegisterAssetLoader(ext.c_str(), loader ? *loader : TAssetLoader());
  }

 private:
  std::vector<std::pair<std::string, std::optional<TAssetLoader>>> saved_;
};

class AssetMapTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    gLoads.clear();
    gCacheKeys.clear();
    gFailLoads = false;
    AssetCalls().clear();
    for (const char* ext : {"png", "jpg", "jp2", "xml", "anm", "mesh"}) {
      RegisterAssetLoader(ext, {TestKey, LoadTest, TTestAsset::ClassId()});
    }
    RegisterAssetLoader("ogg", {TestKey, LoadOther, TOtherAsset::ClassId()});
    // Scripts and the second sound format go to the program's own loaders.
    RegisterScriptAssetLoader();
    RegisterSoundAssetLoader();
    // Registering ogg again after the program's sound loaders makes ogg files go to LoadOther.
    RegisterAssetLoader("ogg", {TestKey, LoadOther, TOtherAsset::ClassId()});
  }
  void Files(std::initializer_list<const char*> names) {
    for (const char* n : names) dir.Write(std::string("assets/") + n, "x");
    BuildFileIndex(Options());
  }
  // Members are destroyed in reverse order, so the map and the manager go before the saved loaders
  // are restored.
  ScopedLoaders loaders{{"png", "jpg", "jp2", "xml", "anm", "lua", "mesh", "ogg", "spx"}};
  ScopedAssetManager assets;
  LogCapture log;
  TAssetMap map;
};

TEST_F(AssetMapTest, FindsTheFileByTheExtensionSearchAndKeysWithBackslashes) {
  Files({"gfx/sky.png"});
  map.AddAsset("gfx/sky");
  // The search found the png. The load name uses backslashes, and the cache key was asked for with
  // an empty suffix.
  EXPECT_EQ(gLoads, (std::vector<std::string>{"gfx\\sky.png"}));
  EXPECT_EQ(gCacheKeys, (std::vector<std::string>{"gfx\\sky|"}));
  auto sky = map.GetTexture<TTestAsset>("gfx/sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(map.GetTexture<TTestAsset>("gfx\\sky"), sky);
  EXPECT_EQ(assets.manager.FindAsset("gfx\\sky:test"), sky);
  EXPECT_TRUE(map.HasAsset("gfx/sky"));
}

TEST_F(AssetMapTest, JpegIsTriedBeforePngAndAGivenExtensionIsUsedAsIs) {
  Files({"pic.png", "pic.jpg", "b.png"});
  map.AddAsset("pic");
  map.AddAsset("b.png");
  // With both pic.jpg and pic.png present, only the jpg is loaded; b.png is loaded as named.
  EXPECT_EQ(gLoads, (std::vector<std::string>{"pic.jpg", "b.png"}));
}

TEST_F(AssetMapTest, OptionSuffixRidesOnTheLoadNameAndStaysInTheKey) {
  Files({"sound/click.ogg"});
  // The option "?group=3" follows the extension in the load name and stays in the key, so the name
  // without it is not found.
  map.AddAsset("sound/click?group=3");
  EXPECT_EQ(gLoads, (std::vector<std::string>{"sound\\click.ogg?group=3"}));
  EXPECT_EQ(gCacheKeys, (std::vector<std::string>{"sound\\click?group=3|?group=3"}));
  EXPECT_TRUE(map.HasAsset("sound/click?group=3"));
  EXPECT_NE(map.GetSound<TOtherAsset>("sound/click?group=3"), nullptr);
  EXPECT_FALSE(map.HasAsset("sound/click"));
}

// bad.mesh has a failing loader, .txt has none, and voice.spx goes to the sound loader, which logs
// its own line too. The name missing matches no standard extension.
TEST_F(AssetMapTest, LoadFailuresAreLoggedUnlessQuiet) {
  Files({"bad.mesh", "notes.txt", "voice.spx"});
  gFailLoads = true;
  map.AddAsset("bad.mesh");
  map.AddAsset("notes.txt");
  map.AddAsset("voice");
  map.AddAsset("missing");
  EXPECT_TRUE(log.HasLine("TAssetMap::AddAsset: Error loading bad.mesh"));
  EXPECT_TRUE(log.HasLine("TAssetMap::AddAsset: Error loading notes.txt"));
  EXPECT_TRUE(log.HasLine("TAssetMap::AddAsset: Error loading voice.spx"));
  EXPECT_TRUE(log.HasLine("TSound::Get: No valid sound file found: voice.spx"));
  EXPECT_TRUE(log.HasLine(
      "TAssetMap::AddAsset: Failed to find asset missing with any standard extension (jpg/jp2/png/anm/xml/ogg/mesh)"));
  const std::string before = log.Text();
  // The third argument makes the map quiet: neither failure adds to the log, and the failed name
  // still has no asset.
  map.AddAsset("bad.mesh", nullptr, true);
  map.AddAsset("missing", nullptr, true);
  EXPECT_EQ(log.Text(), before);
  EXPECT_FALSE(map.HasAsset("bad.mesh"));
}

// The asset is a TTestAsset, so getters asking for TOtherAsset return null without logging.
TEST_F(AssetMapTest, GettersOfAnotherClassGiveNullSilently) {
  Files({"a.png"});
  map.AddAsset("a");
  const std::string before = log.Text();
  EXPECT_EQ(map.GetSound<TOtherAsset>("a"), nullptr);
  EXPECT_EQ(map.GetAnimatedTexture<TOtherAsset>("a"), nullptr);
  EXPECT_EQ(log.Text(), before);
}

// With autoLoad off, nothing is searched. With it on, the failed search is logged before the
// not-found line, and no loader runs.
TEST_F(AssetMapTest, NotFoundMessagesFollowTheAutoLoadFlag) {
  EXPECT_EQ(map.GetTexture<TTestAsset>("gfx/none"), nullptr);
  EXPECT_TRUE(log.HasLine("Texture asset not found: gfx\\none (auto load set to false)"));
  EXPECT_EQ(map.GetSound<TOtherAsset>("none"), nullptr);
  EXPECT_TRUE(log.HasLine("Sound asset not found: none"));
  map.autoLoad = true;
  EXPECT_EQ(map.GetAnimatedTexture<TTestAsset>("anim"), nullptr);
  const std::string text = log.Text();
  const size_t search = text.find("Failed to find asset anim with any standard extension");
  const size_t notFound = text.find("Animated texture asset not found: anim (auto load set to true)");
  ASSERT_NE(search, std::string::npos);
  ASSERT_NE(notFound, std::string::npos);
  EXPECT_LT(search, notFound);
  EXPECT_TRUE(gLoads.empty());
}

// HasAsset's miss leaves an entry. The automatic load fills that entry, so the count stays the
// same.
TEST_F(AssetMapTest, AutoLoadFillsTheEntryAMissLeft) {
  Files({"late.png"});
  EXPECT_FALSE(map.HasAsset("late"));
  const int entries = map.GetCount();
  map.autoLoad = true;
  EXPECT_NE(map.GetTexture<TTestAsset>("late"), nullptr);
  EXPECT_EQ(map.GetCount(), entries);
}

// The second map finds the asset in the shared manager, so there is only one load.
TEST_F(AssetMapTest, SecondMapFindsTheLoadedAssetInTheManager) {
  Files({"shared.png"});
  map.AddAsset("shared");
  TAssetMap other;
  other.AddAsset("shared");
  EXPECT_EQ(gLoads.size(), 1u);
  EXPECT_EQ(other.GetTexture<TTestAsset>("shared"), map.GetTexture<TTestAsset>("shared"));
}

// A given asset skips the manager, and the map alone keeps it alive until another asset replaces
// it.
TEST_F(AssetMapTest, AddingAgainReplacesTheEntry) {
  auto given = std::make_shared<TTestAsset>("given");
  std::weak_ptr<TAsset> watch = given;
  map.AddAsset("x", given);
  EXPECT_EQ(assets.manager.GetCount(), 0);  // a given asset is not cached
  given.reset();
  EXPECT_FALSE(watch.expired());
  map.AddAsset("x", std::make_shared<TTestAsset>("other"));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(map.GetTexture<TTestAsset>("x")->tag, "other");
}

TEST_F(AssetMapTest, AddAssetsTakesANullEndedList) {
  Files({"one.png", "two.ogg"});
  // The list ends at the first null pointer.
  const char* names[] = {"one", "two", nullptr};
  map.AddAssets(names);
  EXPECT_EQ(gLoads, (std::vector<std::string>{"one.png", "two.ogg"}));
}

// Scripts go to the script loader rather than the test loaders, so gLoads stays empty. The
// compiled chunk is cached under the plain backslash key, and a script that fails to compile is
// refused and logged.
TEST_F(AssetMapTest, ScriptsBecomeCompiledChunksAndABrokenOneIsRefused) {
  dir.Write("assets/scripts/hello.lua", "return 1 + 1\n");
  dir.Write("assets/scripts/broken.lua", "return (\n");
  BuildFileIndex(Options());
  map.AddAsset("scripts/hello");
  map.AddAsset("scripts/broken.lua");
  ASSERT_TRUE(map.HasAsset("scripts/hello"));
  auto code = std::dynamic_pointer_cast<TScriptCode>(assets.manager.FindAsset("scripts\\hello"));
  ASSERT_NE(code, nullptr);
  EXPECT_GT(code->GetSize(), 0);
  EXPECT_FALSE(map.HasAsset("scripts/broken.lua"));
  EXPECT_TRUE(log.HasLine("TAssetMap::AddAsset: Error loading scripts\\broken.lua"));
  EXPECT_TRUE(gLoads.empty());
}

}  // namespace
