#pragma once
// One particle effect driven by a script. The script runs once when the
// effect loads: it allocates the per-particle members, sets the capacity,
// texture and blend mode, and gives expressions for initialising and
// animating particles, which are compiled into native programs. Every
// update calls the script's Update (which usually spawns particles) and
// then runs the animation program over all live particles.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/classid.h"
#include "core/base/sharedstring.h"
#include "core/base/vec.h"
#include "core/particles/particlecollection.h"
#include "core/particles/particlefunction.h"

class TMersenneTwister;
class TParticleRenderer;
class TScript;

namespace qxlua {
struct lua_State;
}

class TLuaParticleSystem {
 public:
  // A particle's members hold at most this many floats in all.
  static constexpr int kMaxFloatsPerParticle = 255;

  // Without a renderer the system makes a 2-D particle renderer of its own.
  explicit TLuaParticleSystem(TParticleRenderer* renderer = nullptr);
  virtual ~TLuaParticleSystem();
  TLuaParticleSystem(const TLuaParticleSystem&) = delete;
  TLuaParticleSystem& operator=(const TLuaParticleSystem&) = delete;

  // Script text, or the name of a ".lua" file; false for a missing file or
  // one that does not compile.
  virtual bool Load(const TSharedString& source);
  virtual void Update(int32_t milliseconds);
  void Draw(const TVec3& position);
  bool IsDone() const { return done_; }

  // Makes the node a particle member of the scripts under the global name;
  // the member's (negative) base. The node is not owned and must outlive
  // the system. Call after InitScript and before Load.
  int AddFunction(const TSharedString& name, TParticleFunction* node);
  // Resets the system for a new script.
  void InitScript();

  // What the script functions do.
  void SetTexture(const TSharedString& name);
  void CreateParticles(float count);
  void SetNumParticles(int32_t capacity);
  // A new member of `size` floats; false when it does not fit.
  bool Allocate(int32_t size, int32_t& base);
  // Compiles the parameter at the stack index into the pending list; the
  // width, or -1 when nothing was compiled.
  int CompileParam(qxlua::lua_State* L, int index);
  std::shared_ptr<TParticleFunction> CreateOp(const char* name);
  void AccumulateInitStream();
  void AccumulateAnimStream();
  void SetRendererOption(const char* name, const float values[4]);
  void MarkDone() { done_ = true; }
  int32_t GetParticleCount() const { return collection_->GetCount(); }

  TParticleRenderer* GetRenderer() const { return renderer_; }
  const TParticleCollection& GetCollection() const { return *collection_; }
  int32_t GetFloatsPerParticle() const { return floatsPerParticle_; }
  const std::vector<uint8_t>& GetMemberSizes() const { return memberSizes_; }
  float GetSpawnBalance() const { return spawnBalance_; }
  const std::vector<TParticleInstruction>& GetInitProgram() const { return initProgram_; }
  const std::vector<TParticleInstruction>& GetAnimationProgram() const { return animProgram_; }
  const std::vector<TParticleInstruction>& GetPendingInstructions() const { return pending_; }
  const TSharedString& GetFolder() const { return folder_; }
  int32_t GetSystemNumber() const { return systemNumber_; }
  bool IsSharedState() const { return shared_; }
  float GetAlpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }
  TScript* GetScript() const { return script_; }
  // The compile-time widths of the instruction's operands.
  const uint8_t* GetOperandWidths(const TParticleInstruction& instruction) const;

  // The generator all particle systems share; null while none exists.
  static TMersenneTwister* GetGenerator();
  // Seeds the shared generator with these words, now and whenever it is
  // made again, instead of a fresh unique id; null goes back to unique ids.
  static void SetGeneratorSeed(const uint32_t words[4]);
  static int32_t GetLiveSystemCount();

 private:
  void RunAnimation(int32_t milliseconds);
  // Binds the script functions ("SetRendererOption1" to "Done") to this
  // system.
  void RegisterFunctions();
  // Script functions that read their own arguments.
  int ScriptAllocate(qxlua::lua_State* L);
  int ScriptCompileParam(qxlua::lua_State* L);
  int ScriptGetParticleMemberParts(qxlua::lua_State* L);
  template <int N>
  int ScriptSetRendererOption(qxlua::lua_State* L);
  // Runs a chunk of the system's own under a chunk name.
  void RunChunk(const char* text, const char* chunkName);
  void Alert(const char* message);
  void LayOutParticles(int32_t capacity);
  void BindView(TParticleView& view);

  bool ownsRenderer_ = false;
  TParticleRenderer* renderer_ = nullptr;
  std::unique_ptr<TParticleCollection> collection_;
  TScript* script_ = nullptr;
  bool ownsScript_ = false;
  bool shared_ = false;
  bool usesShared_ = false;
  int32_t systemNumber_ = 0;
  TSharedString folder_;
  std::unique_ptr<float[]> attributes_;
  int32_t capacity_ = 0;  // as last asked of SetNumParticles (after clamping)
  uint8_t floatsPerParticle_ = 0;
  std::vector<uint8_t> memberSizes_;
  std::vector<TParticleFunction*> functions_;
  std::map<std::string, TClassId> ops_;
  uint8_t widthPool_[1024] = {};
  uint16_t widthPoolFill_ = 0;
  std::vector<TParticleInstruction> initProgram_;
  std::vector<TParticleInstruction> animProgram_;
  std::vector<TParticleInstruction> pending_;
  float alpha_ = 1.0f;
  bool done_ = false;
  float spawnBalance_ = 0;
};
