// Sound figures: the cost of mixing 32 looping streams, and Ogg decoding
// against the reference decoder on the same file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/fake/fakeaudiodevice.h"
#include "core/files/filepath.h"
#include "core/runtime/timesource.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/sounddatasource.h"
#include "core/sound/soundmanager.h"
#include "core/sound/soundstream.h"
#include "core/sound/streamspooler.h"

namespace {

// A decoded sound in memory: a 330 Hz-ish sawtooth.
class PcmSource : public TSoundDataSource {
 public:
  // The buffer holds seconds × rate × channels interleaved samples. For example, 3 s of 44100 Hz
  // stereo gives 264600 samples.
  PcmSource(int32_t rate, int32_t channels, double seconds)
      : rate_(rate), channels_(channels),
        pcm_(static_cast<size_t>(seconds * rate) * channels, 0) {
    // Each value climbs by 97 and wraps every 20000, giving -10000 to 9999. The subtraction
    // happens in size_t and the cast to int16_t keeps the signed value.
    for (size_t i = 0; i < pcm_.size(); ++i) pcm_[i] = static_cast<int16_t>((i * 97) % 20000 - 10000);
  }
  // Offset and length are in bytes. Near the end the read is shortened, and from the end on it
  // returns 0. The source keeps no position, so any offset can be read again.
  uint32_t Read(void* buffer, uint32_t offset, uint32_t length) override {
    const size_t size = pcm_.size() * 2;
    if (offset >= size) return 0;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(length, size - offset));
    std::memcpy(buffer, reinterpret_cast<const uint8_t*>(pcm_.data()) + offset, n);
    return n;
  }
  // The size counts two bytes per sample.
  int64_t GetDataSize() const override { return int64_t(pcm_.size()) * 2; }
  int32_t GetSampleRate() const override { return rate_; }
  int32_t GetChannels() const override { return channels_; }
  // Frames are samples divided by channels, then divided by the rate. For example, 264600 / 2 /
  // 44100 gives 3.0 s.
  double GetDuration() const override { return double(pcm_.size() / channels_) / rate_; }

 private:
  int32_t rate_, channels_;
  std::vector<int16_t> pcm_;
};

// 32 looping streams, half 22050 Hz mono and half 44100 Hz stereo, through
// the manager's refill passes and the mixer; one iteration is one second.
void mix32(benchmark::State& state) {
  // A fake clock in milliseconds that moves only inside the timed loop.
  uint32_t now = 0;
  SetFrameworkTimeSource([&now] { return now; });
  // The raw pointer is taken before ownership of the device moves into the options.
  auto device = std::make_unique<FakeAudioDevice>();
  FakeAudioDevice* out = device.get();
  TSoundManager::Options o;
  o.device = std::move(device);
  // With no thread, refills happen only in manager.Update on this thread, inside the timed region.
  o.startThread = false;
  TSoundManager manager(std::move(o));
  manager.Initialize();
  std::vector<std::shared_ptr<TSoundStream>> streams;
  for (int i = 0; i < 32; ++i) {
    // Odd i gives 22050 Hz mono and even i gives 44100 Hz stereo: sixteen of each.
    auto source = i % 2 ? std::make_shared<PcmSource>(22050, 1, 3.0) : std::make_shared<PcmSource>(44100, 2, 3.0);
    auto s = TSoundStream::Create(&manager, std::make_unique<TStreamSpooler>(source), true, 0,
                                  std::weak_ptr<TStreamNotify>());
    // The buffer takes the source's own rate and channel count, at 16 bits.
    s->CreateBuffer(static_cast<uint32_t>(source->GetSampleRate()), static_cast<uint16_t>(source->GetChannels()), 16, 2.0f);
    s->Play(false);
    streams.push_back(s);
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Twenty 50 ms steps make one simulated second. The device consumes 50 ms, then the clock
    // advances and the manager refills.
    for (int step = 0; step < 20; ++step) {
      benchmark::DoNotOptimize(out->Advance(50));
      now += 50;
      manager.Update(1);
    }
    // Only the loop's wall time is summed; set-up and tear-down are left out.
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Wall seconds per simulated second, as a percentage. For example, 0.02 s per iteration gives 2
  // percent.
  state.counters["cpu[percent]"] = seconds / double(state.iterations()) * 100.0;
  // The streams are released while the manager still exists, and the time source is then reset.
  streams.clear();
  SetFrameworkTimeSource(nullptr);
  state.SetLabel("counters-only");
}
BENCHMARK(mix32)->Unit(benchmark::kMillisecond);

// Makes 60 s of stereo noise with the built ogggen tool. It returns an empty path when the command
// fails.
std::string MakeFile(const std::string& dir) {
  const std::string path = dir + "/bench.ogg";
  const std::string cmd = std::string(QX_BINARY_DIR) + "/bin/ogggen --kind noise --channels 2 --seconds 60 '" + path + "'";
  return std::system(cmd.c_str()) == 0 ? path : std::string();
}

void ogg(benchmark::State& state) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("qxbench_sound_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string path = MakeFile(dir);
  if (path.empty()) {
    state.SkipWithError("ogggen failed");
    return;
  }
  // All three roots point at the temporary folder, so "user:bench.ogg" resolves to the generated
  // file.
  SetFileRoots(dir, dir, dir);
  // Both start at 1e9 so the first iteration replaces them, and each keeps its fastest run.
  double ours = 1e9, reference = 1e9;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    TOggDataSource source;
    if (!source.Open("user:bench.ogg", true)) {
      state.SkipWithError("open failed");
      break;
    }
    std::vector<uint8_t> block(1 << 16);
    uint32_t at = 0;
    while (uint32_t got = source.Read(block.data(), at, uint32_t(block.size()))) at += got;
    const auto b = std::chrono::steady_clock::now();
    // The reference decodes the same file to raw output that is discarded. Its time includes
    // starting the process.
    const std::string cmd = "oggdec -Q -R -o /dev/null '" + path + "'";
    const int rc = std::system(cmd.c_str());
    const auto c = std::chrono::steady_clock::now();
    if (rc != 0) {
      state.SkipWithError("oggdec not available");
      break;
    }
    ours = std::min(ours, std::chrono::duration<double>(b - a).count());
    reference = std::min(reference, std::chrono::duration<double>(c - b).count());
  }
  state.counters["ours[s]"] = ours;
  state.counters["oggdec[s]"] = reference;
  state.SetLabel("counters-only");
  // The file roots are reset and the folder removed after the loop, even when an iteration broke
  // off.
  ResetFileSystemForTests();
  std::filesystem::remove_all(dir);
}
BENCHMARK(ogg)->Unit(benchmark::kMillisecond);

}  // namespace
