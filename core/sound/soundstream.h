// One playing copy's streaming buffer: a ring of about two seconds played
// round and round, its idle half refilled from a spooler. Without a device the
// stream has no buffer and ends on its clock after the sound's duration.
#pragma once

#include <cstdint>
#include <memory>

#include "core/runtime/clock.h"

class AudioBuffer;
class TSoundInstance;
class TSoundManager;
class TStreamNotify;
class TStreamSpooler;

class TSoundStream : public std::enable_shared_from_this<TSoundStream> {
 public:
  // Creates a stream and hands its first reference to the manager, which owns
  // it from then on. Returns that reference for the caller's use.
  static std::shared_ptr<TSoundStream> Create(TSoundManager* manager,
                                              std::unique_ptr<TStreamSpooler> spooler, bool loop,
                                              int32_t group, std::weak_ptr<TStreamNotify> notify);
  virtual ~TSoundStream();
  TSoundStream(const TSoundStream&) = delete;
  TSoundStream& operator=(const TSoundStream&) = delete;

  bool CreateBuffer(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample, float seconds);
  bool Refill(bool initial);
  void Play(bool playOnce);
  void Pause(bool pause);
  void SetSuspended(bool suspend);
  void SetVolume(float volume);
  void Stop();

  void SetInstance(std::weak_ptr<TSoundInstance> instance);
  std::shared_ptr<TSoundInstance> GetInstance() const;
  std::shared_ptr<TStreamNotify> GetNotifyTarget() const;

  int32_t GetGroup() const { return group_; }
  bool IsPaused() const { return paused_; }
  bool IsSuspended() const { return suspended_; }
  bool IsStopped() const { return stopped_; }
  bool IsPlayOnce() const { return playOnce_; }
  bool HasBuffer() const { return buffer_ != nullptr; }
  uint32_t GetBufferSize() const { return bufferSize_; }
  float GetBufferLength() const { return bufferLength_; }
  int32_t GetDeviceVolume() const { return deviceVolume_; }
  AudioBuffer* GetBuffer() const { return buffer_.get(); }

  // Device volume in hundredths of a decibel for a volume of 0 to 1.
  static int32_t VolumeToHundredthsDb(float volume);

 private:
  TSoundStream(TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler, bool loop,
               int32_t group, std::weak_ptr<TStreamNotify> notify);

  TSoundManager* manager_;
  std::unique_ptr<TStreamSpooler> spooler_;
  std::weak_ptr<TStreamNotify> notify_;
  std::shared_ptr<AudioBuffer> buffer_;
  std::weak_ptr<TSoundInstance> instance_;
  bool endReached_ = true;
  bool playOnce_ = false;
  uint32_t bufferSize_ = 0;
  float bufferLength_ = 0;
  int64_t remaining_ = 0;
  int32_t group_;
  bool loop_;
  bool paused_ = false;
  bool suspended_ = false;
  bool stopped_ = false;
  TClock clock_;  // play time, restarted by every start
  int32_t lastHalf_ = 0;
  int32_t deviceVolume_ = 0;
};
