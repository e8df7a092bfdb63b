/*
 * Keeps a map from extension to builder and picks a builder for a sound name, by its own extension
 * or by probing which file exists.
 */
#include "core/sound/sounddatasource.h"

#include <map>
#include <mutex>

#include "core/sound/soundservices.h"

namespace {

std::map<std::string, TSoundDataSourceBuilder*>& Registry() {
  // A function-local static, built on first use by any caller.
  static std::map<std::string, TSoundDataSourceBuilder*> registry;
  return registry;
}

}  // namespace

void RegisterSoundDataSourceBuilder(const std::string& extension, TSoundDataSourceBuilder* builder) {
  if (builder) Registry()[extension] = builder;
}

void ClearSoundDataSourceBuilders() { Registry().clear(); }

std::shared_ptr<TSoundDataSource> CreateSoundDataSource(const std::string& name, bool streamed) {
  const auto& registry = Registry();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    // "hit.ogg" goes to the "ogg" builder at once; "hit" probes each key in map order until
    // "hit.<ext>" exists.
    auto it = registry.find(name.substr(dot + 1));
    if (it != registry.end()) return it->second->Create(name, streamed);
  }
  for (const auto& [extension, builder] : registry) {
    if (SoundFileExists(name + "." + extension)) return builder->Create(name, streamed);
  }
  return nullptr;
}
