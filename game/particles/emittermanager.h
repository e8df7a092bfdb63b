#pragma once
// A screen's own effects: emitter descriptions that start when the screen
// loads, when it is left, or on command, each with an optional duration.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/sharedstring.h"
#include "game/particles/particlessystem.h"

class TiXmlElement;

struct EmitterDesc_t {
  enum : int32_t { kAtLoad = 0, EXIT_FROM_WIN = 1, BY_COMMAND = 2 };

  TSharedString name;
  int32_t kind = kAtLoad;
  float duration = -1;  // seconds; negative: until stopped
  float elapsed = 0;
  float x = 0, y = 0;
  bool running = false;
};

class EmitterManager_t {
 public:
  EmitterManager_t();
  ~EmitterManager_t();

  // The second argument is not used: the manager always builds its own system.
  void Load(const TiXmlElement& element, ParticlesSystem_t* unused = nullptr);
  bool StartForWindow(int32_t kind);
  bool StartByName(const TSharedString& name);
  bool StopByName(const TSharedString& name);
  bool IsAnyRunning() const;
  // True while an effect of a screen being left still runs.
  bool Update(float dt);
  void Draw(int32_t layer);
  void ApplyTexturesDir();

  const std::vector<std::unique_ptr<EmitterDesc_t>>& GetDescriptions() const { return descriptions_; }
  ParticlesSystem_t& GetSystem() { return system_; }

 private:
  void StartEmitter(const EmitterDesc_t& desc);

  std::vector<std::unique_ptr<EmitterDesc_t>> descriptions_;
  ParticlesSystem_t system_;
  int32_t currentKind_ = 0;
};
