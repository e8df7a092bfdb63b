// The sound manager: the audio device, every live stream, the master and
// group volumes, and the sound thread that keeps the streaming buffers filled.
// All sound state is guarded by one re-entrant mutex, "TSoundManagerMutex".
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/runtime/clock.h"

class AudioDevice;
class TSoundStream;

class TSoundManager {
 public:
  struct Options {
    // The output; null means the SDL output.
    std::unique_ptr<AudioDevice> device;
    // Without the thread the caller runs the refill passes with Update.
    bool startThread = true;
  };

  TSoundManager();
  explicit TSoundManager(Options options);
  virtual ~TSoundManager();
  TSoundManager(const TSoundManager&) = delete;
  TSoundManager& operator=(const TSoundManager&) = delete;

  bool Initialize();
  bool IsInitialized() const { return initialised_; }
  bool IsActive() const { return active_; }

  void Lock();
  void Unlock();

  void SetVolume(float master);
  float GetVolume() const { return master_; }
  void SetGroupVolume(int32_t group, float volume);
  float GetGroupVolume(int32_t group);
  void ApplyVolumes();
  void ApplyStreamVolume(TSoundStream* stream);

  void SetActive(bool active);
  void DispatchStreamNotifications();

  // List maintenance for streams. The manager is the only owner of a stream.
  void AddStream(std::shared_ptr<TSoundStream> stream);
  void RemoveStream(TSoundStream* stream);
  void MoveToFinished(TSoundStream* stream);  // caller holds the mutex

  void Update(int32_t flag);
  void RefillStreams(int32_t flag);

  AudioDevice* GetDevice() { return device_.get(); }
  size_t GetStreamCount();
  size_t GetFinishedCount();
  bool IsThreadRunning() const { return thread_.joinable(); }

 private:
  void ThreadProc();
  void StartThread();

  TClock clock_;  // paces the refill passes
  bool initialised_ = false;
  bool active_ = true;
  bool startThread_ = true;

  std::unique_ptr<AudioDevice> device_;
  std::list<std::shared_ptr<TSoundStream>> streams_;
  std::list<std::shared_ptr<TSoundStream>> finished_;
  float master_ = 1.0f;
  std::map<int32_t, float> groups_;

  std::recursive_mutex mutex_;  // "TSoundManagerMutex"
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex sleepMutex_;
  std::condition_variable sleepWake_;
};

// Lock and unlock the current manager's mutex; nothing when there is none, so
// streams and data sources that outlive the manager stay safe.
void LockSoundManager();
void UnlockSoundManager();

// Holds the current manager's mutex for a scope.
class TSoundLock {
 public:
  TSoundLock();
  ~TSoundLock();
  TSoundLock(const TSoundLock&) = delete;
  TSoundLock& operator=(const TSoundLock&) = delete;

 private:
  TSoundManager* manager_;
};

// The one failure line of the sound system's device calls.
void ReportSoundDeviceError(uint32_t code, const char* source, int line);

// The result code reported for a failed device call.
inline constexpr uint32_t kSoundDeviceFailure = 0x80004005u;
