// A sound file loaded as a shared asset: its data source, its volume group and
// the copies of it that are playing.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "core/base/sharedstring.h"
#include "core/graphics/asset.h"
#include "core/sound/streamnotify.h"

class TSound;
class TSoundDataSource;
class TSoundInstance;

// The state of one sound, shared so that streams can hold it weakly.
class TSoundData : public TStreamNotify {
 public:
  void OnStreamFinished(TSoundStream* stream) override;

  std::set<std::shared_ptr<TSoundInstance>> instances;  // ordered by address
  std::shared_ptr<TSoundDataSource> source;
  int32_t group = 0;
  std::string name;
  std::weak_ptr<TSound> owner;
};

extern const TClassDescriptor kSoundClass;

class TSound : public TAsset {
 public:
  TSound();
  ~TSound() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TSound"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
  static std::shared_ptr<TSound> CastFromAsset(const std::shared_ptr<TAsset>& asset) {
    return CastAsset<TSound>(asset);
  }

  // name may end in "?group=N". Empty when the name is empty or no data
  // source can be built for the file.
  static std::shared_ptr<TSound> Get(const TSharedString& name, bool preload, int32_t defaultGroup);
  // "%s;%d;%d": name, 0 and the group given by "group=" in query.
  static TSharedString MakeAssetKey(const TSharedString& name, const TSharedString& query);

  std::shared_ptr<TSoundInstance> Play(bool loop);
  bool StopAll();
  bool PauseAll(bool pause);
  float GetDuration() const;
  bool RemoveInstance(const std::shared_ptr<TSoundInstance>& instance);

  int32_t GetGroup() const;
  const std::string& GetName() const;
  size_t GetInstanceCount() const;
  std::shared_ptr<TSoundDataSource> GetDataSource() const;

 private:
  std::shared_ptr<TSoundData> data_;
};

// Lets asset maps load "ogg" files as sounds (preloaded, group -1).
void RegisterSoundAssetLoader();
