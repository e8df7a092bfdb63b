#pragma once
// Effect sprites: sprites that carry a script-driven particle system. The
// script reads where the sprite is ("dLocus") and which way is up for it
// ("dUp"), starts child effects through "CreateFx" and ends itself with
// "Done". One shared task advances every drawn effect in 12 ms steps and
// drops an effect from its parent once it is done.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/vec.h"
#include "core/graphics/sprite.h"
#include "core/particles/particlefunction.h"
#include "core/runtime/animtask.h"

class TLuaParticleSystem;
class TFxSpriteAnimTask;

// A particle function of width 2 whose value the sprite sets when drawn.
class TEmitterValue : public TParticleFunction {
 public:
  TEmitterValue(const char* className, float x, float y) : className_(className), value_{x, y} {}
  const char* GetClassName() const override { return className_; }
  int ResultWidth(int, const uint8_t*) const override { return 2; }
  bool Evaluate(TParticleView&, TParticleContext& context) override { return PushParticleValue(context, value_, 2); }
  void Set(float x, float y) {
    value_[0] = x;
    value_[1] = y;
  }
  float X() const { return value_[0]; }
  float Y() const { return value_[1]; }

 private:
  const char* className_;
  float value_[2];
};

class TEmitterLocus : public TEmitterValue {
 public:
  TEmitterLocus() : TEmitterValue("TEmitterLocus", 400, 300) {}
};

class TEmitterUp : public TEmitterValue {
 public:
  TEmitterUp() : TEmitterValue("TEmitterUp", 0, -1) {}
};

class TFxSprite : public TSprite {
 public:
  explicit TFxSprite(int32_t layer);
  ~TFxSprite() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TFxSprite"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  // A null task means the shared one. A script that fails to load leaves a
  // sprite that draws no particles and is never advanced.
  static std::shared_ptr<TFxSprite> Create(int32_t layer, const TSharedString& scriptName, TFxSpriteAnimTask* task);
  bool Load(const TSharedString& scriptName, TFxSpriteAnimTask* task, bool reset);
  void Draw(const TDrawParams& parent, int32_t depth = -1) override;
  // Runs script text in the effect's script state.
  void RunScript(const char* text);

  TLuaParticleSystem* GetSystem() const { return system_.get(); }
  const TEmitterLocus& GetLocus() const { return *locus_; }
  const TEmitterUp& GetUp() const { return *up_; }
  const TSharedString& GetScriptName() const { return scriptName_; }
  const TSharedString& GetScriptRoot() const { return scriptRoot_; }
  bool IsPlaced() const { return placed_; }
  // True while the sprite exists; script globals name sprites by address.
  static bool IsLive(const TFxSprite* sprite);

 private:
  void BindScript();

  TVec3 offset_{0, 0, 0};
  std::unique_ptr<TEmitterLocus> locus_;
  std::unique_ptr<TEmitterUp> up_;
  std::unique_ptr<TLuaParticleSystem> system_;
  TSharedString scriptName_;
  TSharedString scriptRoot_;
  bool placed_ = false;
  bool functionsAdded_ = false;
};

class TFxSpriteAnimTask : public TAnimTask {
 public:
  explicit TFxSpriteAnimTask(TClock* clock = nullptr);
  ~TFxSpriteAnimTask() override;
  bool Tick() override;
  void Add(const std::shared_ptr<TFxSprite>& effect);
  size_t GetLiveCount() const { return live_.size(); }
  // The shared task outlives the window whose clock it may run on: before
  // that clock goes, the task starts its period anew on the framework time
  // (without reading the clock, which may be half gone). Another clock is
  // left alone.
  void LeaveClock(const TClock* clock);

 private:
  std::vector<std::weak_ptr<TFxSprite>> live_;
  uint32_t lastTick_;
};

// The shared task, made and scheduled (every 15 ms) on demand.
TFxSpriteAnimTask* GetFxSpriteAnimTask();
// The shared task if it exists, without making one.
TFxSpriteAnimTask* PeekFxSpriteAnimTask();
