/*
 * Runs a particle effect described in Lua. The script allocates per-particle attribute floats and
 * compiles parameter expressions into two instruction lists. The init program runs once per new
 * particle; the animation program runs on each live particle at every Update. One random generator
 * serves all systems, made by the first and deleted with the last. With "lpsonescript" the systems
 * share one Lua state: each keeps its Update under a numbered global and rebinds the registered
 * functions before loading or updating. Draw hands the live list to the renderer, by default an
 * owned T2dParticleRenderer.
 */
#include "core/particles/luaparticlesystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/base/mersennetwister.h"
#include "core/files/file.h"
#include "core/files/log.h"
#include "core/graphics/assetmap.h"
#include "core/graphics/texture.h"
#include "core/particles/2dparticlerenderer.h"
#include "core/particles/luaparticlesystem_script.h"
#include "core/particles/particlelibrary.h"
#include "core/particles/particlenodes.h"
#include "core/runtime/platform.h"
#include "core/runtime/services.h"
#include "core/runtime/settings.h"
#include "core/script/script.h"
#include "core/script/scriptcode.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"

using namespace qxlua;

namespace {

TMersenneTwister* gGenerator = nullptr;
int32_t gLiveSystems = 0;
bool gHasTestSeed = false;
uint32_t gTestSeed[4] = {};

TScript* gSharedScript = nullptr;
int32_t gSharedUsers = 0;
int32_t gNextSystemNumber = 0;

// A test seed wins. Otherwise a 16-byte GUID is read as four words, from the platform or, when
// none exists, from platform services.
void SeedGenerator(TMersenneTwister& generator) {
  if (gHasTestSeed) {
    generator.SeedArray(gTestSeed, 4);
    return;
  }
  uint8_t guid[16] = {};
  bool made = false;
  if (TPlatform* platform = TPlatform::Get())
    made = platform->CreateGuid(guid);
  else if (GetPlatformServices().createGuid)
    made = GetPlatformServices().createGuid(guid);
  if (!made) return;  // keeps the generator's fixed default seed
  uint32_t words[4];
  std::memcpy(words, guid, sizeof words);
  generator.SeedArray(words, 4);
}

constexpr const char* kRendererScriptName = "TLuaParticleSystem ParticleRenderer init string";
constexpr const char* kFileSearchPath = "?;assets/?;assets/fx/?";

}  // namespace

TMersenneTwister* TLuaParticleSystem::GetGenerator() { return gGenerator; }
int32_t TLuaParticleSystem::GetLiveSystemCount() { return gLiveSystems; }

// Null drops the test seed without reseeding the running generator; a seed reseeds it at once and
// seeds any generator made later.
void TLuaParticleSystem::SetGeneratorSeed(const uint32_t words[4]) {
  gHasTestSeed = words != nullptr;
  if (words) std::memcpy(gTestSeed, words, sizeof gTestSeed);
  if (gGenerator && words) gGenerator->SeedArray(gTestSeed, 4);
}

// A null renderer means the system makes and owns a T2dParticleRenderer. The sharing setting is
// read once here.
TLuaParticleSystem::TLuaParticleSystem(TParticleRenderer* renderer)
    : ownsRenderer_(renderer == nullptr),
      renderer_(renderer ? renderer : new T2dParticleRenderer),
      collection_(std::make_unique<TParticleCollection>()),
      shared_(GetSettingFlag("lpsonescript")) {
  ++gLiveSystems;
  if (!gGenerator) {
    gGenerator = new TMersenneTwister;
    SeedGenerator(*gGenerator);
  }
  // The number names this system's Update<N> global in the shared state.
  if (shared_) systemNumber_ = gNextSystemNumber++;
  InitScript();
}

TLuaParticleSystem::~TLuaParticleSystem() {
  // The last system deletes the shared generator.
  if (--gLiveSystems == 0) {
    delete gGenerator;
    gGenerator = nullptr;
  }
  if (usesShared_) {
    if (--gSharedUsers == 0) {
      delete gSharedScript;
      gSharedScript = nullptr;
    } else if (lua_State* L = gSharedScript->GetState()) {
      char text[64];
      std::snprintf(text, sizeof text, "Update%d=nil", systemNumber_);
      gSharedScript->DoLuaString(text);
      lua_setgcthreshold(L, 0);
      lua_setgcthreshold(L, 20);
    }
  } else if (ownsScript_) {
    delete script_;
  }
  script_ = nullptr;
  // The collection points into attributes_, so it is emptied before that storage is freed.
  collection_->Clear();
  attributes_.reset();
  if (ownsRenderer_) delete renderer_;
}

// Resets both programs, the width pool and particle storage, so a new effect starts empty.
void TLuaParticleSystem::InitScript() {
  widthPoolFill_ = 0;
  initProgram_.clear();
  animProgram_.clear();
  pending_.clear();
  functions_.clear();
  memberSizes_.clear();
  collection_->Clear();
  attributes_.reset();
  capacity_ = 0;

  bool madeState = false;
  // Joining the shared state counts this system once, however often InitScript runs.
  if (shared_ && gSharedScript) {
    if (!usesShared_) {
      ++gSharedUsers;
      usesShared_ = true;
    }
    script_ = gSharedScript;
  } else {
    // A fresh state replaces any owned one. When sharing, it becomes the shared state with this
    // system as its only user.
    if (ownsScript_) delete script_;
    script_ = new TScript(nullptr);
    madeState = true;
    if (shared_) {
      gSharedScript = script_;
      gSharedUsers = 1;
      usesShared_ = true;
      ownsScript_ = false;
    } else {
      ownsScript_ = true;
    }
    lua_State* L = script_->GetState();
    const int top = lua_gettop(L);
    // Only a new state gets the math library, member metatable, generator functions and particle
    // library; an existing shared state has them already.
    luaopen_math(L);
    lua_settop(L, top);
    CreateParticleMemberMetatable(L);
    RegisterGeneratorFunctions(L);
  }

  ops_.clear();
  for (int i = 0; i < kParticleOpCount; ++i) {
    const char* name = kParticleOps[i].name;
    ops_[name] = kParticleOps[i].id;
    // Ops whose names start with 'f' get a Lua wrapper that passes the name and the call's arg
    // table to CreateValue.
    if (name[0] == 'f') {
      char text[160];
      std::snprintf(text, sizeof text, "function %s(...) return CreateValue('%s',arg); end", name, name);
      script_->DoLuaString(text);
    }
  }
  // Registered on every init, so the functions act on this system.
  RegisterFunctions();
  if (madeState) RunChunk(kParticleLibrary, kParticleLibraryName);
  // Reset before the renderer's script allocates, so its members start at offset 0.
  // T2dParticleRenderer's 2 + 2 + 1 + 4 + 1 floats take offsets 0..9, the order Render reads.
  floatsPerParticle_ = 0;
  if (const char* attributes = renderer_->GetAttributeScript()) RunChunk(attributes, kRendererScriptName);
}

bool TLuaParticleSystem::Load(const TSharedString& source) {
  spawnBalance_ = 0;
  if (!script_) return false;
  lua_State* L = script_->GetState();
  // A shared state's functions act on the system that bound them last: the
  // effect being loaded must configure this system.
  if (shared_) RegisterFunctions();
  // Any source without ".lua" in it runs as Lua text.
  if (source.Find(".lua") < 0) {
    script_->DoLuaString(source.CStr());
  } else {
    const std::string name = source.CStr();
    if (!FileExists(name)) return false;
    const size_t slash = name.find_last_of('/');
    // Example: "fx/smoke.lua" keeps folder_ "fx/" for SetTexture and searches
    // "fx/?;fx/assets/?;fx/assets/fx/?".
    folder_ = slash == std::string::npos ? TSharedString() : TSharedString(name.substr(0, slash + 1).c_str());
    // Scripts it requires are looked for beside it first.
    const std::string path = std::string(folder_.CStr()) + kFileSearchPath;
    std::string error;
    std::shared_ptr<TScriptCode> code = TScriptCode::Get(source, path, &error);
    if (!code) {
      Alert(error.c_str());
      return false;
    }
    const int top = lua_gettop(L);
    // Load errors go to Alert, and the stack is restored.
    if (luaL_loadbuffer(L, code->GetBytes().data(), code->GetBytes().size(), name.c_str()) != 0) {
      Alert(lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)");
      lua_settop(L, top);
      return false;
    }
    // The path is set before the chunk runs, so the scripts it requires are found.
    TScript::SetLuaPath(L, path);
    script_->RunFunction(0, 0);
    lua_settop(L, top);
  }
  // The loaded Update is kept as Update<N> so another system's load cannot replace it.
  if (shared_) {
    char text[64];
    std::snprintf(text, sizeof text, "Update%d=Update", systemNumber_);
    script_->DoLuaString(text);
  }
  done_ = false;
  return true;
}

void TLuaParticleSystem::Update(int32_t milliseconds) {
  // Negative times count as 0. The script gets seconds: 250 ms becomes 0.250000.
  if (milliseconds < 0) milliseconds = 0;
  if (script_) {
    char text[96];
    if (shared_) {
      // Everything the script may call reads this system (its count too),
      // not the one that ran last.
      RegisterFunctions();
      std::snprintf(text, sizeof text, "Update%d(%f);", systemNumber_, double(milliseconds) / 1000.0);
    } else {
      std::snprintf(text, sizeof text, "Update(%f);", double(milliseconds) / 1000.0);
    }
    script_->DoLuaString(text);
  }
  // The animation program runs after the script's Update, with the same time step.
  RunAnimation(milliseconds);
}

void TLuaParticleSystem::Draw(const TVec3& position) {
  // Nothing is drawn without live particles; the renderer gets the capacity as its vertex bound.
  if (collection_->GetCount() > 0)
    renderer_->Render(position, alpha_, collection_->GetLiveList(), collection_->GetCapacity());
}

int TLuaParticleSystem::AddFunction(const TSharedString& name, TParticleFunction* node) {
  if (!node) return 0;
  functions_.push_back(node);
  node->SetName(name);
  // Functions are numbered -1, -2 and so on. Each is packed with its result width as a particle
  // member and set as a Lua global, so scripts refer to it like an attribute.
  const int base = -int(functions_.size());
  if (script_) {
    lua_State* L = script_->GetState();
    PushParticleMember(L, PackParticleMember(base, node->ResultWidth(0, nullptr)));
    lua_setglobal(L, name.CStr());
  }
  return base;
}

void TLuaParticleSystem::SetTexture(const TSharedString& name) {
  if (name.IsEmpty()) return;
  TAssetMap map;
  map.AddAsset(name, nullptr, true);
  // The name is tried as given, then inside the loaded script's folder. When neither yields a
  // texture, the renderer keeps its current one.
  std::shared_ptr<TTexture> texture = map.HasAsset(name) ? map.GetTexture(name) : nullptr;
  if (!texture && !folder_.IsEmpty()) {
    const TSharedString inFolder = folder_ + name;
    map.AddAsset(inFolder);
    if (map.HasAsset(inFolder)) texture = map.GetTexture(inFolder);
  }
  if (texture) renderer_->SetTexture(texture);
}

void TLuaParticleSystem::SetRendererOption(const char* name, const float values[4]) {
  renderer_->SetOption(name, values);
}

void TLuaParticleSystem::LayOutParticles(int32_t capacity) {
  collection_->Clear();
  attributes_.reset();
  capacity_ = capacity;
  if (capacity <= 0) return;
  // Allocates capacity × width plus one float, so the block is never empty.
  attributes_ = std::make_unique<float[]>(size_t(capacity) * floatsPerParticle_ + 1);
  collection_->Allocate(capacity, floatsPerParticle_, attributes_.get());
}

void TLuaParticleSystem::SetNumParticles(int32_t capacity) {
  if (capacity < 0) capacity = 0;
  // Requests above 8192 are logged and clamped to what the renderer draws in one call.
  if (capacity > T2dParticleRenderer::kMaxParticles) {
    LogPrintf("ERROR: SetNumParticles(%d) is above the limit of %d particles", capacity,
              T2dParticleRenderer::kMaxParticles);
    capacity = T2dParticleRenderer::kMaxParticles;
  }
  LayOutParticles(capacity);
}

bool TLuaParticleSystem::Allocate(int32_t size, int32_t& base) {
  // Returns the member's offset: from width 0, sizes 2 then 1 give bases 0 and 2 and width 3.
  // Sizes below 1 or past kMaxFloatsPerParticle are refused.
  if (size < 1 || floatsPerParticle_ + size > kMaxFloatsPerParticle) return false;
  base = floatsPerParticle_;
  floatsPerParticle_ = uint8_t(floatsPerParticle_ + size);
  memberSizes_.push_back(uint8_t(size));
  // Members added after the capacity was set widen every particle: the
  // storage is laid out again (the particles alive are dropped).
  if (capacity_ > 0) LayOutParticles(capacity_);
  return true;
}

std::shared_ptr<TParticleFunction> TLuaParticleSystem::CreateOp(const char* name) {
  // A null name looks up "". Unknown names, or ones with id 0, are alerted and give null.
  auto it = ops_.find(name ? name : "");
  if (it != ops_.end() && it->second) {
    if (TParticleFunction* node = CreateFromClassId<TParticleFunction>(it->second))
      return std::shared_ptr<TParticleFunction>(node);
  }
  char text[200];
  std::snprintf(text, sizeof text, "Type not found: %.150s", name ? name : "");
  Alert(text);
  return nullptr;
}

// CompileParam appends to pending_; this and AccumulateAnimStream move those instructions to one
// program and empty the list.
void TLuaParticleSystem::AccumulateInitStream() {
  for (auto& in : pending_) initProgram_.push_back(std::move(in));
  pending_.clear();
}

void TLuaParticleSystem::AccumulateAnimStream() {
  for (auto& in : pending_) animProgram_.push_back(std::move(in));
  pending_.clear();
}

void TLuaParticleSystem::RunChunk(const char* text, const char* chunkName) {
  lua_State* L = script_->GetState();
  const int top = lua_gettop(L);
  // A chunk that fails to compile is alerted; the stack returns to its height either way.
  if (luaL_loadbuffer(L, text, std::strlen(text), chunkName) != 0)
    Alert(lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)");
  else
    script_->RunFunction(0, 0);
  lua_settop(L, top);
}

void TLuaParticleSystem::Alert(const char* message) {
  if (!script_) return;
  lua_State* L = script_->GetState();
  const int top = lua_gettop(L);
  // A Lua _ALERT function gets the message; otherwise it is logged. The pcall result is not
  // checked.
  lua_getglobal(L, "_ALERT");
  if (lua_isfunction(L, -1)) {
    lua_pushstring(L, message);
    lua_pcall(L, 1, 0, 0);
  } else {
    LogPrintf("Lua error: %s", message);
  }
  lua_settop(L, top);
}

const uint8_t* TLuaParticleSystem::GetOperandWidths(const TParticleInstruction& instruction) const {
  // Up to three widths are stored in the instruction. More live in widthPool_ at poolAt, or give
  // null when the pool was full.
  if (instruction.nargs <= 3) return instruction.widths;
  if (instruction.poolAt == TParticleInstruction::kNotPooled) return nullptr;
  return widthPool_ + instruction.poolAt;
}

// Appends instructions to pending_ in postfix order and returns the width produced. That is 1 for
// a number, the member's width for a particle member, n for a constant table of 1 to 4 numbers,
// and the op's result width for a command table. Other types give 0. Empty or longer constant
// tables, too many operands or an unknown op give -1.
int TLuaParticleSystem::CompileParam(lua_State* L, int index) {
  const int top = lua_gettop(L);
  int width = -1;
  const int type = lua_type(L, index);
  if (type == LUA_TNUMBER) {
    TParticleInstruction in;
    in.node = std::make_shared<FPush<float>>(float(lua_tonumber(L, index)));
    pending_.push_back(std::move(in));
    width = 1;
  } else if (type == LUA_TUSERDATA) {
    uint32_t packed = 0;
    if (ToParticleMember(L, index, packed)) {
      TParticleInstruction in;
      in.node = std::make_shared<FGetParticleParam>(packed);
      width = in.node->ResultWidth(0, nullptr);
      pending_.push_back(std::move(in));
    } else {
      width = 0;
    }
  } else if (type == LUA_TTABLE) {
    // Made absolute because the pushes below would shift a relative index.
    if (index < 0) index = top + index + 1;
    const int n = lua_tablesize(L, index);
    lua_pushstring(L, "cmd");
    lua_rawget(L, index);
    // A table with a "cmd" field names an op whose operands are in "params". A table without one
    // is constant when all its elements are numbers.
    const bool hasCommand = !lua_isnil(L, -1);
    std::string name = hasCommand && lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    bool constant = !hasCommand;
    for (int i = 1; constant && i <= n; ++i) {
      lua_rawgeti(L, index, i);
      constant = lua_type(L, -1) == LUA_TNUMBER;
      lua_pop(L, 1);
    }
    if (constant) {
      float v[4] = {};
      for (int i = 1; i <= n && i <= 4; ++i) {
        lua_rawgeti(L, index, i);
        v[i - 1] = float(lua_tonumber(L, -1));
        lua_pop(L, 1);
      }
      TParticleInstruction in;
      switch (n) {
        case 1: in.node = std::make_shared<FPush<float>>(v[0]); break;
        case 2: in.node = std::make_shared<FPush<TVec2>>(TVec2(v[0], v[1])); break;
        case 3: in.node = std::make_shared<FPush<TVec3>>(TVec3(v[0], v[1], v[2])); break;
        case 4: in.node = std::make_shared<FPush<TVec4>>(TVec4(v[0], v[1], v[2], v[3])); break;
        default: break;
      }
      if (in.node) {
        pending_.push_back(std::move(in));
        width = n;
      }
    } else {
      // The operands: p.params, or p itself for a table of values.
      if (name.empty()) {
        name = "fVec";
        lua_pushvalue(L, index);
      } else {
        lua_pushstring(L, "params");
        lua_rawget(L, index);
      }
      const int operands = lua_gettop(L);
      const int count = lua_istable(L, operands) ? lua_tablesize(L, operands) : 0;
      if (count > TParticleStack::kMaxEntries) {
        char text[200];
        std::snprintf(text, sizeof text, "Too many operands (%d) for %.100s", count, name.c_str());
        Alert(text);
      } else {
        // Each operand is compiled (and appended) before the node itself.
        lua_getglobal(L, "CompileParameters");
        // CompileParameters returns the table of operand widths read below; if it is not a table,
        // the widths stay 0.
        lua_pushvalue(L, operands);
        lua_call(L, 1, 1);
        const int sizes = lua_gettop(L);
        std::shared_ptr<TParticleFunction> node = CreateOp(name.c_str());
        if (node) {
          uint8_t widths[TParticleStack::kMaxEntries] = {};
          for (int i = 0; i < count; ++i) {
            if (lua_istable(L, sizes)) {
              lua_rawgeti(L, sizes, i + 1);
              widths[i] = uint8_t(lua_number2int(lua_tonumber(L, -1)));
              lua_pop(L, 1);
            }
          }
          TParticleInstruction in;
          in.nargs = uint8_t(count);
          if (count <= 3) {
            std::memcpy(in.widths, widths, size_t(count));
          } else if (widthPoolFill_ + count <= int(sizeof widthPool_)) {
            std::memcpy(widthPool_ + widthPoolFill_, widths, size_t(count));
            in.poolAt = widthPoolFill_;
            widthPoolFill_ = uint16_t(widthPoolFill_ + count);
          }
          // The op derives its width from the operand widths.
          width = node->ResultWidth(count, widths);
          in.node = std::move(node);
          pending_.push_back(std::move(in));
        }
      }
    }
  } else {
    width = 0;
  }
  // The stack returns to its entry height.
  lua_settop(L, top);
  return width;
}

void TLuaParticleSystem::BindView(TParticleView& view) {
  view.widths = memberSizes_.data();
  view.SetWidths(0, memberSizes_.data(), int(memberSizes_.size()));
}

void TLuaParticleSystem::CreateParticles(float count) {
  if (collection_->GetCapacity() <= 0 || !std::isfinite(count)) return;
  // Fractional counts accumulate. At 0.4 per call, the first call spawns one (balance -0.6), the
  // second none (-0.2), the third one (-0.8).
  spawnBalance_ += count;
  if (!(spawnBalance_ > 0)) return;
  TParticleView view;
  BindView(view);
  TParticleRunner runner(gGenerator, functions_.data(), int32_t(functions_.size()));
  const int32_t defaults = std::min<int32_t>(renderer_->GetAttributeCount(), floatsPerParticle_);
  while (spawnBalance_ > 0) {
    spawnBalance_ -= 1;
    float* particle = collection_->TakeFree();
    // Stops when the collection has no free slot; that unit of balance is already spent.
    if (!particle) break;
    std::fill(particle, particle + floatsPerParticle_, 0.0f);
    // The particle is zeroed, then the renderer's defaults fill its leading members; for the 2-D
    // renderer that is up (0, -1), scale 1, white and frame 0.
    if (defaults > 0) std::memcpy(particle, renderer_->GetAttributeDefaults(), size_t(defaults) * sizeof(float));
    view.data = particle;
    // The init program runs with dt 0.
    view.dt = 0;
    view.alive = true;
    // A refusal or an expiry in the init program does not undo the particle.
    runner.Run(initProgram_.data(), initProgram_.size(), view);
  }
}

void TLuaParticleSystem::RunAnimation(int32_t milliseconds) {
  if (collection_->GetCount() <= 0) return;
  TParticleView view;
  BindView(view);
  TParticleRunner runner(gGenerator, functions_.data(), int32_t(functions_.size()));
  TParticleList& live = collection_->GetLiveList();
  for (auto it = live.begin(); it != live.end();) {
    view.data = *it;
    view.dt = uint32_t(milliseconds);
    view.alive = true;
    runner.Run(animProgram_.data(), animProgram_.size(), view);
    // A particle whose program clears alive is released, and Release returns the iterator to
    // continue from.
    if (view.alive)
      ++it;
    else
      it = collection_->Release(it);
  }
}
