// The audio output over SDL2: one device at 44100 Hz stereo S16, fed by the
// mixer from SDL's audio thread.
#include <SDL.h>

#include <string>

#include "backend/audio/audiodevice.h"
#include "backend/audio/audiomixer.h"

namespace {

// Frames per SDL callback, also the mixer's period; at 44100 Hz, 1024 frames last about 23 ms.
constexpr uint32_t kPeriodFrames = 1024;

class SdlAudioDevice final : public AudioDevice {
 public:
  // Close runs before the members are destroyed, so no callback can reach the mixer after it is
  // gone.
  ~SdlAudioDevice() override { Close(); }

  bool Open() override {
    // A second Open on an open device succeeds without touching anything.
    if (device_ != 0) return true;
    // Each successful init here is matched by one SDL_QuitSubSystem, in Close or in the failure
    // path below.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = std::string("no audio subsystem: ") + SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kAudioOutputRate);
    want.format = AUDIO_S16LSB;
    want.channels = kAudioOutputChannels;
    want.samples = kPeriodFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts, and a capture is exactly our format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      error_ = std::string("no audio device: ") + SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    // The device starts paused; unpausing starts the callbacks.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool IsOpen() const override { return device_ != 0; }
  std::string LastError() const override { return error_; }

  std::shared_ptr<AudioBuffer> CreateBuffer(const AudioFormat& format,
                                            uint32_t sizeBytes) override {
    // Refuses a closed device, an unsupported format, or a size below one block; each accepted
    // buffer joins the mixer.
    if (device_ == 0 || !format.IsSupported() || sizeBytes < format.BlockAlign()) return nullptr;
    auto buffer = std::make_shared<AudioBuffer>(format, sizeBytes, mixer_.PeriodFrames());
    mixer_.Add(buffer);
    return buffer;
  }

 private:
  static void Callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(userdata);
    // Bytes to frames, with two bytes per S16 sample: 4096 bytes of stereo make 1024 frames.
    const auto frames = static_cast<uint32_t>(len) / (2 * kAudioOutputChannels);
    self->mixer_.Render(reinterpret_cast<int16_t*>(stream), frames);
  }

  AudioMixer mixer_{kPeriodFrames};
  SDL_AudioDeviceID device_ = 0;
  std::string error_;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }
