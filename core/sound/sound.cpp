/*
 * Loads sounds as shared assets keyed by file name, preload flag and volume group, and plays them
 * as streams. Get strips an optional "?group=N", reuses an asset under the same key or builds a
 * TSound whose TSoundData holds the data source. TSoundData is also the notify target each stream
 * holds weakly, so finished streams drop their instance from its set. Play wraps the source in a
 * spooled stream and records a TSoundInstance; stopping goes through RemoveInstance, which drops
 * the instance and stops its stream under the sound lock.
 */
#include "core/sound/sound.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <vector>

#include "core/files/log.h"
#include "core/graphics/assetmanager.h"
#include "core/graphics/assetmap.h"
#include "core/sound/sounddatasource.h"
#include "core/sound/soundinstance.h"
#include "core/sound/soundmanager.h"
#include "core/sound/soundservices.h"
#include "core/sound/soundstream.h"
#include "core/sound/streamspooler.h"

namespace {

// The integer at the start of text, as atoi reads it, kept within int32.
int32_t LeadingInt(const char* text) {
  errno = 0;
  // Out-of-range values are clamped: "group=99999999999" gives INT32_MAX, and text with no digits
  // gives 0.
  const long v = std::strtol(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::string FormatKey(const std::string& name, int preload, int32_t group) {
  char tail[32];
  // E.g. "boom.ogg", 1 and 3 give "boom.ogg;1;3".
  std::snprintf(tail, sizeof tail, ";%d;%d", preload, static_cast<int>(group));
  return name + tail;
}

}  // namespace

constinit const TClassDescriptor kSoundClass{"TSound", &kAssetClass, nullptr};

TClassId TSound::ClassId() { return &kSoundClass; }

void TSoundData::OnStreamFinished(TSoundStream* stream) {
  // Keeps the owning sound, when it still exists, alive until the erase below is done.
  std::shared_ptr<TSound> keep = owner.lock();
  if (!stream) return;
  // The instance holds only a weak pointer back to the sound, so erasing it here does not keep the
  // sound.
  if (auto instance = stream->GetInstance()) instances.erase(instance);
}

TSound::TSound() : data_(std::make_shared<TSoundData>()) {}

TSound::~TSound() {
  TSoundLock lock;
  if (!data_) return;
  data_->owner.reset();
  // Every playing instance is removed and its stream stopped before the data is released.
  StopAll();
  data_.reset();
}

std::shared_ptr<TSound> TSound::Get(const TSharedString& sharedName, bool preload,
                                    int32_t defaultGroup) {
  const std::string name = sharedName.CStr();
  if (name.empty()) return nullptr;
  int32_t group = defaultGroup;
  std::string file = name;
  const size_t question = name.find('?');
  // Only the part before '?' names the file: "step.ogg?group=2" loads "step.ogg" in group 2, and a
  // query without "group=" keeps defaultGroup.
  if (question != std::string::npos) {
    const size_t at = name.find("group=", question);
    if (at != std::string::npos) group = LeadingInt(name.c_str() + at + 6);
    file = name.substr(0, question);
  }
  // Preloaded and streamed copies of one file are cached under different keys.
  const TSharedString key = FormatKey(file, preload ? 1 : 0, group).c_str();
  TAssetManager* assets = GetAssetManager();
  if (assets) {
    if (auto found = CastFromAsset(assets->FindAsset(key))) return found;
  }

  auto sound = std::make_shared<TSound>();
  if (assets) assets->AddAsset(key, sound);
  // owner lets the shared data reach its sound from stream notifications.
  sound->data_->owner = sound;
  sound->data_->name = file;
  sound->data_->group = group;
  // streamed is the inverse of preload.
  auto source = CreateSoundDataSource(file, !preload);
  if (!source) {
    LogPrintf("TSound::Get: No valid sound file found: %s", file.c_str());
    return nullptr;
  }
  sound->data_->source = std::move(source);
  return sound;
}

TSharedString TSound::MakeAssetKey(const TSharedString& name, const TSharedString& query) {
  int32_t group = 0;
  if (!query.IsEmpty()) {
    // E.g. "step.ogg" with query "group=4" gives "step.ogg;0;4".
    const int at = query.Find("group=");
    if (at >= 0) group = LeadingInt(query.CStr() + at + 6);
  }
  return FormatKey(name.CStr(), 0, group).c_str();
}

void RegisterSoundAssetLoader() {
  TAssetLoader loader;
  loader.cacheKey = [](const TSharedString& key, const TSharedString& suffix) {
    return TSound::MakeAssetKey(key, suffix);
  };
  loader.load = [](const TSharedString& loadName) -> std::shared_ptr<TAsset> {
    return TSound::Get(loadName, true, -1);
  };
  loader.classId = TSound::ClassId();
  // Both sound extensions go to the sound system, which refuses a format it has no decoder for.
  RegisterAssetLoader("ogg", loader);
  RegisterAssetLoader("spx", loader);
}

std::shared_ptr<TSoundInstance> TSound::Play(bool loop) {
  if (!data_ || !data_->source) {
    LogPrintf("Play of uninitialized sound");
    return nullptr;
  }
  TSoundManager* manager = GetCurrentSoundManager();
  if (!manager) {
    LogPrintf("No Sound Manager");
    return nullptr;
  }
  TSoundLock lock;
  const std::shared_ptr<TSoundDataSource>& source = data_->source;
  // The stream holds data_ weakly, so its finish notice reaches OnStreamFinished only while the
  // data still exists.
  auto stream = TSoundStream::Create(manager, std::make_unique<TStreamSpooler>(source), loop,
                                     data_->group, std::weak_ptr<TStreamNotify>(data_));
  auto instance = std::make_shared<TSoundInstance>(
      stream.get(), std::static_pointer_cast<TSound>(shared_from_this()));
  data_->instances.insert(instance);
  // The channel count is clamped to the uint16 range and a negative rate becomes 0 before a 16-bit
  // buffer is made.
  const auto channels = static_cast<uint16_t>(std::clamp(source->GetChannels(), 0, 0xFFFF));
  stream->CreateBuffer(static_cast<uint32_t>(std::max(source->GetSampleRate(), 0)), channels, 16,
                       2.0f);
  if (loop) {
    stream->Play(false);
  } else {
    // Short sounds fit the buffer and play once; longer ones stream through
    // the ring, and the stream stops itself at the end of the data.
    stream->Play(stream->GetBufferLength() > source->GetDuration());
  }
  // The instance is attached to the stream only after Play has started it.
  stream->SetInstance(instance);
  return instance;
}

bool TSound::RemoveInstance(const std::shared_ptr<TSoundInstance>& instance) {
  TSoundLock lock;
  if (!instance || !data_) return false;
  data_->instances.erase(instance);
  if (TSoundStream* raw = instance->GetStream()) {
    // Only a stream that notifies this sound's data is stopped; one with another target is left
    // running.
    if (raw->GetNotifyTarget() == std::static_pointer_cast<TStreamNotify>(data_)) {
      // Hold the stream so it dies here, under the mutex, once the manager lets go.
      std::shared_ptr<TSoundStream> stream = raw->shared_from_this();
      stream->Stop();
    }
  }
  return true;
}

bool TSound::StopAll() {
  if (!data_) return false;
  // A copy is walked because RemoveInstance erases from the set.
  const std::vector<std::shared_ptr<TSoundInstance>> copies(data_->instances.begin(),
                                                            data_->instances.end());
  for (const auto& instance : copies) RemoveInstance(instance);
  // True when there was anything to stop.
  return !copies.empty();
}

bool TSound::PauseAll(bool pause) {
  // False when nothing is playing; otherwise each instance that still has a stream is paused or
  // resumed.
  if (!data_ || data_->instances.empty()) return false;
  for (const auto& instance : data_->instances) {
    if (TSoundStream* stream = instance->GetStream()) stream->Pause(pause);
  }
  return true;
}

float TSound::GetDuration() const {
  return data_ && data_->source ? static_cast<float>(data_->source->GetDuration()) : 0.0f;
}

int32_t TSound::GetGroup() const { return data_ ? data_->group : 0; }

const std::string& TSound::GetName() const {
  // A static empty name keeps the returned reference valid when the data is gone.
  static const std::string empty;
  return data_ ? data_->name : empty;
}

size_t TSound::GetInstanceCount() const { return data_ ? data_->instances.size() : 0; }

std::shared_ptr<TSoundDataSource> TSound::GetDataSource() const {
  return data_ ? data_->source : nullptr;
}
