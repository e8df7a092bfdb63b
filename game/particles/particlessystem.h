#pragma once
// The game's authored particle effects: a set of effect files whose
// emitters are started, moved, stopped and drawn by name.

#include <cstdint>
#include <memory>

#include "core/base/sharedstring.h"

class MP_Emitter;
class MP_Manager;
class TiXmlElement;

class ParticlesSystem_t {
 public:
  ParticlesSystem_t();
  ~ParticlesSystem_t();

  // Reads the element's ParticlesSystem child.
  void Load(const TiXmlElement& element, bool buildAtlases);
  MP_Emitter* Start(const TSharedString& name, float x, float y);
  MP_Emitter* StartCopy(const TSharedString& name, float x, float y);
  void StartAt(const TSharedString& name, float x, float y, int32_t layer, int32_t shown);
  void StartCopyAt(const TSharedString& name, float x, float y, int32_t layer, int32_t shown);
  bool SetEmitterState(const TSharedString& name, int32_t shown, int8_t group, int32_t n);
  void StopEmitter(const TSharedString& name, bool all);
  void MoveEmitter(const TSharedString& name, float x, float y, int32_t n);
  void RemoveFinished();
  void Reset();
  void ApplyTexturesDir();
  void Update(float dt);
  void Draw(int32_t layer, int8_t group);

  MP_Manager* GetManager() const { return manager_.get(); }

 private:
  MP_Emitter* Place(MP_Emitter* emitter, float x, float y);

  std::unique_ptr<MP_Manager> manager_;
  TSharedString textureFolder_;
};
