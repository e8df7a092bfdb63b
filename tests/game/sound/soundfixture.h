#pragma once
// A sound manager on the fake device with virtual time, an asset manager, and
// ramp sounds for names ending in ".tst" (1 s; "long" in the name: 30 s).

#include <map>
#include <string>

#include "core/graphics/assetmanager.h"
#include "core/sound/sound.h"
#include "core/sound/soundinstance.h"
#include "core/sound/soundstream.h"
#include "tests/core/sound/soundtestutil.h"

struct GameTestSoundBuilder : TSoundDataSourceBuilder {
  std::shared_ptr<TSoundDataSource> Create(const std::string& name, bool) override {
    ++created[name];
    if (name.find("missing") != std::string::npos) return nullptr;
    const uint32_t seconds = name.find("long") != std::string::npos ? 30 : 1;
    return std::make_shared<RampSource>(22050, 1, 22050 * seconds);
  }
  std::map<std::string, int> created;
};

struct GameSoundFixture : ::testing::Test {
  GameSoundFixture() {
    SetAssetManager(&assets);
    RegisterSoundDataSourceBuilder("tst", &builder);
    RegisterSoundDataSourceBuilder("ogg", &builder);
  }
  ~GameSoundFixture() override {
    ClearSoundDataSourceBuilders();
    SetAssetManager(nullptr);
  }
  static bool IsPlaying(const std::shared_ptr<TSoundInstance>& instance) {
    return instance && instance->GetStream() && !instance->GetStream()->IsStopped();
  }
  TAssetManager assets;
  GameTestSoundBuilder builder;
  FakeSoundSystem sys;
};
