// One playing copy of a sound. It owns nothing: it points at the stream that
// plays it, which clears the pointer when it dies.
#pragma once

#include <memory>

class TSound;
class TSoundStream;

class TSoundInstance : public std::enable_shared_from_this<TSoundInstance> {
 public:
  TSoundInstance(TSoundStream* stream, std::weak_ptr<TSound> sound);
  virtual ~TSoundInstance() = default;

  void Pause(bool pause);
  // The device volume itself (0 to 1): group and master volumes are not applied.
  void SetVolume(float volume);
  void Stop();

  TSoundStream* GetStream() const { return stream_; }
  void ClearStream(TSoundStream* stream) {
    if (stream_ == stream) stream_ = nullptr;
  }

 private:
  TSoundStream* stream_;
  std::weak_ptr<TSound> sound_;
};
