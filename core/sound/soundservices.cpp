/*
 * Connects the sound system to the rest of the program. It keeps the process's current sound
 * manager in a plain global pointer, set and read without any locking. It forwards video-memory
 * exhaustion to the platform and installs the hooks that create, start and delete a manager. It
 * also adapts the file layer's TFile to the TSoundFile interface that sound loaders read through.
 */
#include "core/sound/soundservices.h"

#include "core/files/file.h"
#include "core/runtime/platform.h"
#include "core/runtime/services.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/sound.h"
#include "core/sound/soundmanager.h"

#include <algorithm>
#include <mutex>

namespace {

TSoundManager* g_manager = nullptr;

// The file layer's handle: folders, pack entries and memory files alike.
class LayerSoundFile final : public TSoundFile {
 public:
  uint32_t Read(void* buffer, uint32_t bytes) override {
    // TFile reads take a signed 32-bit count, so a request is capped at 0x7FFFFFFF bytes. A zero
    // or negative result becomes 0, which callers read as end or error.
    const int32_t got = file.Read(buffer, static_cast<int32_t>(std::min<uint32_t>(bytes, 0x7FFFFFFF)));
    return got > 0 ? static_cast<uint32_t>(got) : 0;
  }
  bool Seek(int64_t offset, int origin) override {
    // Origin 0 is relative to the current position and 2 to the end; any other origin counts from
    // the start. For example, Seek(-16, 2) on a 1000-byte file targets 984.
    const int64_t base = origin == 0 ? file.Tell() : origin == 2 ? file.GetLength() : 0;
    const int64_t target = base + offset;
    // The target must fit the file layer's signed 32-bit seek. A negative base, from a failed Tell
    // or GetLength, is rejected too.
    if (base < 0 || target < 0 || target > 0x7FFFFFFF) return false;
    file.Seek(static_cast<int32_t>(target), kSeekStart);
    return true;
  }
  int64_t Tell() override { return file.Tell(); }
  int64_t GetLength() override { return file.GetLength(); }

  TFile file;
};

}  // namespace

TSoundManager* GetCurrentSoundManager() { return g_manager; }
void SetCurrentSoundManager(TSoundManager* manager) { g_manager = manager; }

void SoundOutOfVideoMemory() {
  if (TPlatform* platform = TPlatform::Get()) platform->OutOfVideoMemory();
}

void InstallSoundServices(TPlatformServices& services) {
  services.createSoundManager = [] { return new TSoundManager(); };
  services.initializeSound = [](TSoundManager* manager) { return manager->Initialize(); };
  // Deletes exactly what createSoundManager made with new.
  services.destroySoundManager = [](TSoundManager* manager) { delete manager; };
  services.registerOggDataSource = [] {
    RegisterOggDataSourceBuilder();
    RegisterSoundAssetLoader();
  };
}

std::unique_ptr<TSoundFile> OpenSoundFile(const std::string& path) {
  auto f = std::make_unique<LayerSoundFile>();
  // On failure the wrapper and its unopened TFile are freed and null is returned.
  if (!f->file.Open(path, kFileReadBinary)) return nullptr;
  return f;
}

bool SoundFileExists(const std::string& path) { return FileExists(path); }

