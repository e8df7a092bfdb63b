/*
 * Owns the audio device and the list of live streams and refills them from an optional thread that
 * wakes every 50 ms, with a pass running only after more than 500 ms of its clock. One recursive
 * mutex guards the shared state and is lent through Lock, Unlock and TSoundLock to the rest of the
 * sound code. A stream whose Refill fails moves to the finished list when the thread refills, to
 * die in DispatchStreamNotifications, or is removed at once otherwise. Volumes are the master
 * value times a per-group value.
 */
#include "core/sound/soundmanager.h"

#include <chrono>
#include <utility>
#include <vector>

#include "backend/audio/audiodevice.h"
#include "core/files/log.h"
#include "core/sound/soundservices.h"
#include "core/sound/soundstream.h"

namespace {

constexpr auto kThreadSleep = std::chrono::milliseconds(50);
constexpr uint64_t kRefillIntervalMs = 500;

}  // namespace

TSoundManager::TSoundManager() : TSoundManager(Options{}) {}

TSoundManager::TSoundManager(Options options)
    : startThread_(options.startThread),
      device_(std::move(options.device)) {
  SetCurrentSoundManager(this);
}

TSoundManager::~TSoundManager() {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Set under the mutex, so a pass already running ends and the thread's check before the next
    // Update sees it.
    stop_ = true;
  }
  // Wakes the thread from its 50 ms wait so the join need not wait it out.
  sleepWake_.notify_all();
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Streams die here, stopping their buffers and telling their sounds.
    std::list<std::shared_ptr<TSoundStream>> finished;
    // Streams are destroyed while the mutex is held and before the device is closed.
    finished.swap(finished_);
    finished.clear();
    std::list<std::shared_ptr<TSoundStream>> streams;
    streams.swap(streams_);
    streams.clear();
  }
  if (device_) device_->Close();
  device_.reset();
  if (GetCurrentSoundManager() == this) SetCurrentSoundManager(nullptr);
}

void TSoundManager::StartThread() {
  if (!startThread_ || thread_.joinable()) return;
  thread_ = std::thread([this] { ThreadProc(); });
}

bool TSoundManager::Initialize() {
  if (initialised_) return true;
  // The thread runs whether or not the device comes up: without a device the
  // streams end on their clocks. It is started only once.
  StartThread();
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Restarting the clock delays the first refill pass by more than 500 ms.
    clock_.Stop();
    clock_.Start();
  }
  // A device passed in Options is kept; otherwise the SDL one is made on first use.
  if (!device_) device_ = CreateSdlAudioDevice();
  if (!device_->Open()) {
    const std::string reason = device_->LastError();
    if (!reason.empty()) LogPrintf("Sound: %s", reason.c_str());
    // initialised_ stays false, so a later Initialize tries to open the device again.
    ReportSoundDeviceError(kSoundDeviceFailure, ".\\soundmanager", 163);
    return false;
  }
  initialised_ = true;
  return true;
}

void TSoundManager::ThreadProc() {
  while (!stop_) {
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      if (!stop_) Update(1);
    }
    std::unique_lock<std::mutex> sleep(sleepMutex_);
    // The wait ends early once stop_ is set and the destructor notifies.
    sleepWake_.wait_for(sleep, kThreadSleep, [this] { return stop_.load(); });
  }
}

void TSoundManager::Lock() { mutex_.lock(); }
void TSoundManager::Unlock() { mutex_.unlock(); }

void TSoundManager::SetVolume(float master) {
  master_ = master;
  ApplyVolumes();
}

void TSoundManager::SetGroupVolume(int32_t group, float volume) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    groups_[group] = volume;
  }
  ApplyVolumes();
}

float TSoundManager::GetGroupVolume(int32_t group) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = groups_.find(group);
  // A group with no entry plays at the master volume; master 0.8 and group 0.5 give 0.4.
  return it == groups_.end() ? master_ : master_ * it->second;
}

void TSoundManager::ApplyVolumes() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const auto& stream : streams_) ApplyStreamVolume(stream.get());
}

void TSoundManager::ApplyStreamVolume(TSoundStream* stream) {
  if (!stream) return;
  const float v = GetGroupVolume(stream->GetGroup());
  // A nudge first, so the exact value is always a change for the device.
  stream->SetVolume(v < 0.5f ? v + 0.05f : v - 0.05f);
  stream->SetVolume(v);
}

void TSoundManager::SetActive(bool active) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  active_ = active;
  // A copy is walked, so each stream stays alive and the loop stays valid even if the list changes
  // during a call.
  const std::vector<std::shared_ptr<TSoundStream>> streams(streams_.begin(), streams_.end());
  for (const auto& stream : streams) {
    stream->SetSuspended(!active);
    if (active) ApplyVolumes();
  }
}

void TSoundManager::DispatchStreamNotifications() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::list<std::shared_ptr<TSoundStream>> finished;
  finished.swap(finished_);
  finished.clear();  // the stream destructors tell their sounds
}

void TSoundManager::AddStream(std::shared_ptr<TSoundStream> stream) {
  if (!stream) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  streams_.push_back(std::move(stream));
}

void TSoundManager::RemoveStream(TSoundStream* stream) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::shared_ptr<TSoundStream>> dropped;  // dies last, under the mutex
  // Both lists are searched, and every entry with that pointer is dropped.
  for (auto* list : {&streams_, &finished_}) {
    for (auto it = list->begin(); it != list->end();) {
      if (it->get() == stream) {
        dropped.push_back(std::move(*it));
        it = list->erase(it);
      } else {
        ++it;
      }
    }
  }
}

void TSoundManager::MoveToFinished(TSoundStream* stream) {
  // Moves only the first matching entry; callers hold the mutex.
  for (auto it = streams_.begin(); it != streams_.end(); ++it) {
    if (it->get() == stream) {
      finished_.push_back(std::move(*it));
      streams_.erase(it);
      return;
    }
  }
}

void TSoundManager::Update(int32_t flag) { RefillStreams(flag); }

void TSoundManager::RefillStreams(int32_t flag) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The clock is restarted on every pass, so passes come at most once per 500 ms.
  if (clock_.GetTime() <= kRefillIntervalMs) return;
  bool restart = true;
  while (restart) {
    restart = false;
    clock_.Stop();
    clock_.Start();
    for (auto it = streams_.begin(); it != streams_.end(); ++it) {
      std::shared_ptr<TSoundStream> stream = *it;
      if (stream->Refill(false)) continue;
      // Taking a stream out of the list ends the walk, which restarts from the front, so streams
      // that were already refilled in this pass are refilled again.
      if (flag != 0) MoveToFinished(stream.get());
      else RemoveStream(stream.get());
      restart = true;
      break;
    }
  }
}

size_t TSoundManager::GetStreamCount() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return streams_.size();
}

size_t TSoundManager::GetFinishedCount() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return finished_.size();
}

void LockSoundManager() {
  if (TSoundManager* m = GetCurrentSoundManager()) m->Lock();
}

void UnlockSoundManager() {
  if (TSoundManager* m = GetCurrentSoundManager()) m->Unlock();
}

TSoundLock::TSoundLock() : manager_(GetCurrentSoundManager()) {
  // Without a current manager the lock does nothing.
  if (manager_) manager_->Lock();
}

TSoundLock::~TSoundLock() {
  if (manager_) manager_->Unlock();
}

void ReportSoundDeviceError(uint32_t code, const char* source, int line) {
  // This one code calls the out-of-video-memory handler before the error is logged.
  if (code == 0x8876017Cu) SoundOutOfVideoMemory();
  LogPrintf("DX Error: %s (0x%x), File %s, Line %d", "", code, source, line);
}
