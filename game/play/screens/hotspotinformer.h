#pragma once
// Points the player at a close-up that still hides items: after a while on
// the scene a particle effect plays over the hot spot that opens it.

#include <cstdint>
#include <string>

class GameScreenSet_t;
class ItemList_t;
class ParticlesSystem_t;
class PictMix_t;
class TiXmlElement;

class HotSpotInformer_t {
 public:
  // Without the element the informer stays idle.
  void Load(const TiXmlElement* element, GameScreenSet_t* screens, PictMix_t* picts);
  // currentScreen 1 is the scene; the test timer runs only there.
  void Update(float dt, int32_t currentScreen, ItemList_t* list, ParticlesSystem_t* particles);
  // Timers to 0, idle, the effect stopped.
  void Reset(ParticlesSystem_t* particles);

  bool IsActive() const { return active_; }
  bool IsLoaded() const { return loaded_; }
  float GetTestTimer() const { return testTimer_; }
  const std::string& GetEffectName() const { return effectName_; }

 private:
  // Starts the effect over the first hot spot whose screen hides an open
  // ordinary item; false when there is none.
  bool PointAtHotSpot(ItemList_t* list, ParticlesSystem_t* particles);

  float testTime_ = 60.0f, testTimer_ = 0;
  float infoTime_ = 5.0f, infoTimer_ = 0;
  std::string effectName_ = "HintHotSpot";
  bool active_ = false;
  bool loaded_ = false;
  GameScreenSet_t* screens_ = nullptr;
  PictMix_t* picts_ = nullptr;
};
