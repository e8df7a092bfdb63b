// A sound file loaded as a shared asset: its data source, its volume group and
// the copies of it that are playing.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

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

class TSound : public std::enable_shared_from_this<TSound> {
 public:
  TSound();
  virtual ~TSound();
  TSound(const TSound&) = delete;
  TSound& operator=(const TSound&) = delete;

  // name may end in "?group=N". Empty when the name is empty or no data
  // source can be built for the file.
  static std::shared_ptr<TSound> Get(const std::string& name, bool preload, int32_t defaultGroup);
  // "%s;%d;%d": name, 0 and the group given by "group=" in query.
  static std::string MakeAssetKey(const std::string& name, const std::string& query);

  virtual const char* GetClassName() const { return "TSound"; }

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
