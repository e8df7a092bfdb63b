/*
 * Checks that InstallSoundServices fills all four platform hooks. Making a manager registers it as
 * the current one and destroying it clears that. Registering Ogg, with an asset manager set, adds
 * an "ogg" asset loader, so an asset map loads an Ogg name as a preloaded sound in group -1.
 * Builders, asset manager and file system are reset at the end.
 */
#include <gtest/gtest.h>

#include "core/files/filepath.h"
#include "core/graphics/assetmanager.h"
#include "core/graphics/assetmap.h"
#include "core/runtime/services.h"
#include "core/sound/sound.h"
#include "core/sound/soundservices.h"
#include "tests/core/sound/soundtestutil.h"

namespace {

TEST(SoundServices, PlatformHooksMakeTheManagerAndRegisterOgg) {
  TPlatformServices services;
  InstallSoundServices(services);
  ASSERT_TRUE(services.createSoundManager && services.initializeSound && services.destroySoundManager &&
              services.registerOggDataSource);
  TSoundManager* manager = services.createSoundManager();
  EXPECT_EQ(GetCurrentSoundManager(), manager);
  services.destroySoundManager(manager);
  EXPECT_EQ(GetCurrentSoundManager(), nullptr);

  SoundTempFolder dir;
  MakeOgg(dir / "sfx/click.ogg", "--seconds 0.2");
  SetFileRoots(dir.path(), dir.path(), dir.path());
  TAssetManager assets;
  SetAssetManager(&assets);
  services.registerOggDataSource();
  ASSERT_TRUE(FindAssetLoader("ogg"));
  {
    // An asset map loads ".ogg" names as preloaded sounds of group -1.
    TAssetMap map;
    map.AddAsset("user:sfx/click.ogg");
    auto sound = map.GetSound("user:sfx/click.ogg");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetGroup(), -1);
    EXPECT_NEAR(sound->GetDuration(), 0.2, 1e-3);
  }
  ClearSoundDataSourceBuilders();
  SetAssetManager(nullptr);
  ResetFileSystemForTests();
}

}  // namespace
