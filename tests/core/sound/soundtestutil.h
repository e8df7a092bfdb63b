#pragma once
// Shared pieces of the sound tests: a temporary folder, Ogg files made by
// ogggen, a synthetic PCM source, virtual time and a manager on the fake device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "backend/fake/fakeaudiodevice.h"
#include "core/runtime/timesource.h"
#include "core/sound/sounddatasource.h"
#include "core/sound/soundmanager.h"
#include "tests/core/files/logcapture.h"

class SoundTempFolder {
 public:
  SoundTempFolder() {
    static int counter = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("qxsound_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
                .string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~SoundTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs ogggen with args, writing path.
inline void MakeOgg(const std::string& path, const std::string& args) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::string cmd =
      std::string(QX_BINARY_DIR) + "/bin/ogggen " + args + " '" + path + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// PCM whose frame n holds the value (n % 30000) in every channel.
class RampSource : public TSoundDataSource {
 public:
  RampSource(int32_t rate, int32_t channels, uint32_t frames)
      : rate_(rate), channels_(channels), frames_(frames) {}
  uint32_t Read(void* buffer, uint32_t offset, uint32_t length) override {
    ++reads;
    const int64_t size = GetDataSize();
    if (offset >= size) return 0;
    const auto n = static_cast<uint32_t>(std::min<int64_t>(length, size - offset));
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < n; ++i) out[i] = ByteAt(offset + i);
    return n;
  }
  uint8_t ByteAt(uint64_t at) const {
    const uint64_t frame = at / (2 * channels_);
    const auto v = static_cast<uint16_t>(frame % 30000);
    return at % 2 == 0 ? static_cast<uint8_t>(v & 0xFF) : static_cast<uint8_t>(v >> 8);
  }
  int64_t GetDataSize() const override { return int64_t{frames_} * channels_ * 2; }
  int32_t GetSampleRate() const override { return rate_; }
  int32_t GetChannels() const override { return channels_; }
  double GetDuration() const override { return double(frames_) / rate_; }

  int reads = 0;

 private:
  int32_t rate_, channels_;
  uint32_t frames_;
};

// A manager without its thread, on the fake device, with time the test moves.
struct FakeSoundSystem {
  explicit FakeSoundSystem(bool deviceWorks = true) {
    auto d = std::make_unique<FakeAudioDevice>();
    device = d.get();
    device->failOpen = !deviceWorks;
    TSoundManager::Options o;
    o.device = std::move(d);
    o.startThread = false;
    SetFrameworkTimeSource([this] { return now; });
    manager = std::make_unique<TSoundManager>(std::move(o));
    initialised = manager->Initialize();
  }

  // Moves time by ms in steps of 50 ms, as the sound thread would: the device
  // plays, then a pass runs.
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 50) {
      device->Advance(50);
      now += 50;
      manager->Update(1);
    }
  }

  ~FakeSoundSystem() {
    manager.reset();
    SetFrameworkTimeSource(nullptr);
  }

  uint32_t now = 1000;
  FakeAudioDevice* device = nullptr;
  std::unique_ptr<TSoundManager> manager;
  bool initialised = false;
};
