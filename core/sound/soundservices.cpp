#include "core/sound/soundservices.h"

#include <chrono>
#include <map>
#include <cstdio>
#include <mutex>

namespace {

TSoundManager* g_manager = nullptr;

std::map<std::string, std::weak_ptr<TSound>>& SoundAssets() {
  static std::map<std::string, std::weak_ptr<TSound>> assets;
  return assets;
}

std::function<bool(const char*)>& SettingReader() {
  static std::function<bool(const char*)> reader;
  return reader;
}

class StdioSoundFile final : public TSoundFile {
 public:
  explicit StdioSoundFile(std::FILE* f) : f_(f) {}
  ~StdioSoundFile() override { std::fclose(f_); }
  uint32_t Read(void* buffer, uint32_t bytes) override {
    return static_cast<uint32_t>(std::fread(buffer, 1, bytes, f_));
  }
  bool Seek(int64_t offset, int origin) override {
    const int whence = origin == 0 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return std::fseek(f_, static_cast<long>(offset), whence) == 0;
  }
  int64_t Tell() override { return std::ftell(f_); }
  int64_t GetLength() override {
    const long at = std::ftell(f_);
    if (std::fseek(f_, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f_);
    std::fseek(f_, at, SEEK_SET);
    return end;
  }

 private:
  std::FILE* f_;
};

}  // namespace

TSoundManager* GetCurrentSoundManager() { return g_manager; }
void SetCurrentSoundManager(TSoundManager* manager) { g_manager = manager; }

bool GetSoundSettingFlag(const char* name) {
  auto& reader = SettingReader();
  return reader ? reader(name) : false;
}

void SetSoundSettingReader(std::function<bool(const char*)> reader) {
  SettingReader() = std::move(reader);
}

void SoundOutOfVideoMemory() {}

std::unique_ptr<TSoundFile> OpenSoundFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  return std::make_unique<StdioSoundFile>(f);
}

bool SoundFileExists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

uint64_t SoundNowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::shared_ptr<TSound> FindSoundAsset(const std::string& key) {
  auto& assets = SoundAssets();
  auto it = assets.find(key);
  if (it == assets.end()) return nullptr;
  auto sound = it->second.lock();
  if (!sound) assets.erase(it);
  return sound;
}

void AddSoundAsset(const std::string& key, const std::shared_ptr<TSound>& sound) {
  SoundAssets()[key] = sound;
}
