/*
 * Tests TAssetManager, which maps keys to assets without keeping them alive. A miss leaves an
 * empty entry. ReleaseAll and RestoreAll walk the entries in key order and call each live asset's
 * hook, which AssetCalls records; ReleaseAll also purges expired and empty entries. The last tests
 * cover kind checks, casts and installing the global manager.
 */
#include "core/graphics/assetmanager.h"

#include <gtest/gtest.h>

#include "tests/core/graphics/assettesting.h"

namespace {

class AssetManagerTest : public ::testing::Test {
 protected:
  // AssetCalls is one static list shared by all tests, so each test clears it first.
  void SetUp() override { AssetCalls().clear(); }
  TAssetManager assets;
};

TEST_F(AssetManagerTest, MissLeavesAnEntryThatReleaseAllPurges) {
  EXPECT_EQ(assets.FindAsset("nothing"), nullptr);
  // The miss adds an empty entry. ReleaseAll then purges it without calling any hook.
  EXPECT_EQ(assets.GetCount(), 1);
  assets.ReleaseAll();
  EXPECT_EQ(assets.GetCount(), 0);
  EXPECT_TRUE(AssetCalls().empty());
}

TEST_F(AssetManagerTest, AddReplacesWithoutKeepingTheOlderAlive) {
  auto first = std::make_shared<TTestAsset>("1");
  auto second = std::make_shared<TTestAsset>("2");
  assets.AddAsset("a", first);
  EXPECT_EQ(assets.FindAsset("a"), first);
  assets.AddAsset("a", second);
  EXPECT_EQ(assets.FindAsset("a"), second);
  EXPECT_EQ(assets.GetCount(), 1);
  // After the replacement, the local first is the only holder of the old asset.
  EXPECT_EQ(first.use_count(), 1);
  // Adding null keeps the key with an empty asset. RemoveAsset of a key that was never added does
  // nothing.
  assets.AddAsset("a", nullptr);
  EXPECT_EQ(assets.FindAsset("a"), nullptr);
  assets.RemoveAsset("a");
  assets.RemoveAsset("never");
  EXPECT_EQ(assets.GetCount(), 0);
}

TEST_F(AssetManagerTest, ExpiredEntriesAreSkippedByRestoreAndPurgedByRelease) {
  auto kept = std::make_shared<TTestAsset>("kept");
  assets.AddAsset("kept", kept);
  // Nothing but the cache points to the new asset, so it expires at once, yet its entry still
  // counts.
  assets.AddAsset("gone", std::make_shared<TTestAsset>("gone"));  // only the cache: dies at once
  EXPECT_EQ(assets.FindAsset("gone"), nullptr);
  EXPECT_EQ(assets.GetCount(), 2);
  assets.RestoreAll();
  // RestoreAll skips the expired entry but keeps it; only ReleaseAll purges it.
  EXPECT_EQ(assets.GetCount(), 2);
  assets.ReleaseAll();
  EXPECT_EQ(assets.GetCount(), 1);
  EXPECT_EQ(AssetCalls(), (std::vector<std::string>{"restore kept", "release kept"}));
}

TEST_F(AssetManagerTest, WalksInKeyOrder) {
  std::vector<std::shared_ptr<TAsset>> holders;
  for (const char* key : {"b", "c", "A", "a"}) {
    holders.push_back(std::make_shared<TTestAsset>(key));
    assets.AddAsset(key, holders.back());
  }
  assets.ReleaseAll();
  assets.RestoreAll();
  // The keys are ordered byte by byte, so "A" comes before "a".
  EXPECT_EQ(AssetCalls(), (std::vector<std::string>{"release A", "release a", "release b", "release c", "restore A",
                                                    "restore a", "restore b", "restore c"}));
}

// An asset whose hook lets go of the last holder of another asset, which
// removes its own entry as it dies (as render targets do).
class TChainAsset : public TTestAsset {
 public:
  using TTestAsset::TTestAsset;
  ~TChainAsset() override {
    if (manager) manager->RemoveAsset(tag.c_str());
  }
  void Release() override {
    TTestAsset::Release();
    next.reset();
  }
  void Restore() override {
    TTestAsset::Restore();
    next.reset();
  }
  TAssetManager* manager = nullptr;
  std::shared_ptr<TAsset> next;
};

// Asset a is stored under both "a" and "c", so its hook runs twice. Its first hook drops the last
// holder of b, whose destructor removes "b" during the walk, so b's hook never runs.
TEST_F(AssetManagerTest, HooksMayDropAndRemoveOtherEntries) {
  for (bool restore : {false, true}) {
    AssetCalls().clear();
    auto a = std::make_shared<TChainAsset>("a");
    auto b = std::make_shared<TChainAsset>("b");
    b->manager = &assets;
    a->next = b;
    assets.AddAsset("a", a);
    assets.AddAsset("b", b);
    assets.AddAsset("c", a);
    // From here on, a->next is b's only holder.
    b.reset();
    if (restore) {
      assets.RestoreAll();
      EXPECT_EQ(AssetCalls(), (std::vector<std::string>{"restore a", "restore a"}));
    } else {
      assets.ReleaseAll();
      EXPECT_EQ(AssetCalls(), (std::vector<std::string>{"release a", "release a"}));
    }
    EXPECT_EQ(assets.FindAsset("b"), nullptr);
    // Removing every key, including the already gone "b", leaves the manager empty for the second
    // pass.
    assets.RemoveAsset("a");
    assets.RemoveAsset("b");
    assets.RemoveAsset("c");
  }
}

// IsKindOf follows the chain of parent classes, so a TTestAsset is also a TAsset but not a
// TOtherAsset. CastAsset gives null for the wrong kind or for null input.
TEST(AssetTest, KindTestsAndCasts) {
  std::shared_ptr<TAsset> plain = std::make_shared<TAsset>();
  std::shared_ptr<TAsset> test = std::make_shared<TTestAsset>();
  EXPECT_STREQ(plain->GetClassName(), "TAsset");
  EXPECT_TRUE(plain->IsKindOf(TAsset::ClassId()));
  EXPECT_FALSE(plain->IsKindOf(TTestAsset::ClassId()));
  EXPECT_TRUE(test->IsKindOf(TAsset::ClassId()));
  EXPECT_TRUE(test->IsKindOf(TTestAsset::ClassId()));
  EXPECT_FALSE(test->IsKindOf(TOtherAsset::ClassId()));
  EXPECT_EQ(CastAsset<TTestAsset>(test).get(), test.get());
  EXPECT_EQ(CastAsset<TTestAsset>(plain), nullptr);
  EXPECT_EQ(CastAsset<TOtherAsset>(test), nullptr);
  EXPECT_EQ(CastAsset<TTestAsset>(nullptr), nullptr);
  EXPECT_EQ(CastAsset<TAsset>(test), test);
  // A plain pointer gives back a shared pointer to the same asset.
  EXPECT_EQ(test.get()->shared_from_this(), test);
}

TEST(AssetTest, ThePlatformManagerExistsOnlyWhileInstalled) {
  // GetAssetManager is null except while a ScopedAssetManager is in scope.
  EXPECT_EQ(GetAssetManager(), nullptr);
  {
    ScopedAssetManager scoped;
    EXPECT_EQ(GetAssetManager(), &scoped.manager);
  }
  EXPECT_EQ(GetAssetManager(), nullptr);
}

}  // namespace
