/*
 * Effect sprites record their addresses in a live set so that the "CreateFx" callback, which gets
 * sprite pointers from Lua as light userdata, can refuse ones already destroyed. Create binds the
 * script globals, derives the script root and loads the script, which registers the sprite with an
 * animation task. Draw stores the drawn position and up vector for the script to read and marks
 * the sprite placed. The task's Tick advances only placed effects and drops expired or finished
 * ones, detaching them from their parents.
 */
#include "game/minigames/fxsprite.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/base/drawparams.h"
#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "core/particles/luaparticlesystem.h"
#include "core/runtime/platform.h"
#include "core/script/script.h"
#include "lua/lua.h"

namespace {

// Each particle update is fed exactly 12 ms; Tick turns elapsed time into whole steps of this
// size.
constexpr uint32_t kStepMs = 12;
// Cap on steps per Tick: a 200 ms stall, which would be 16 steps, advances effects by only 48 ms.
constexpr uint32_t kMostSteps = 4;
constexpr uint32_t kTaskPeriodMs = 15;
// Set by GetFxSpriteAnimTask and cleared by the task's destructor.
TFxSpriteAnimTask* gTask = nullptr;

// Scripts name effects by address: a call naming one that is gone is refused.
std::set<const TFxSprite*>& LiveSprites() {
  static std::set<const TFxSprite*> live;
  return live;
}

// Reads table[name] as a number, or fallback when it is absent or not numeric, and leaves the
// stack as found. table must be a positive index, since the pushed key would shift a negative one.
float FieldNumber(qxlua::lua_State* L, int table, const char* name, float fallback) {
  qxlua::lua_pushstring(L, name);
  qxlua::lua_gettable(L, table);
  const float value = qxlua::lua_isnumber(L, -1) ? float(qxlua::lua_tonumber(L, -1)) : fallback;
  qxlua::lua_pop(L, 1);
  return value;
}

// The text is copied before the pop because Lua's string pointer is only valid while the value
// stays on the stack; a missing or non-string field gives an empty string.
std::string FieldString(qxlua::lua_State* L, int table, const char* name) {
  qxlua::lua_pushstring(L, name);
  qxlua::lua_gettable(L, table);
  const char* text = qxlua::lua_isstring(L, -1) ? qxlua::lua_tostring(L, -1) : nullptr;
  std::string value = text ? text : "";
  qxlua::lua_pop(L, 1);
  return value;
}

// "CreateFx"{x = , y = , layer = , spec = }: a child effect of "gParent",
// its script found under the creating effect's root folder.
int ScriptCreateFx(qxlua::lua_State* L) {
  const int top = qxlua::lua_gettop(L);
  // Upvalue 1 is the sprite whose BindScript made this closure; gParent is read at call time, so a
  // script may have reassigned it.
  auto* creator = static_cast<TFxSprite*>(qxlua::lua_touserdata(L, qxlua::lua_upvalueindex(1)));
  qxlua::lua_getglobal(L, "gParent");
  auto* parent = qxlua::lua_islightuserdata(L, -1) ? static_cast<TFxSprite*>(qxlua::lua_touserdata(L, -1)) : nullptr;
  qxlua::lua_pop(L, 1);
  // Both addresses are checked against the live set before use, and argument 1 must be the table
  // of fields.
  if (!TFxSprite::IsLive(creator) || !TFxSprite::IsLive(parent) || !qxlua::lua_istable(L, 1)) {
    LogPrintf("ERROR: CreateFx: no live effect to start a child effect from");
    qxlua::lua_settop(L, top);
    return 0;
  }
  const float x = FieldNumber(L, 1, "x", 0);
  const float y = FieldNumber(L, 1, "y", 0);
  const int32_t layer = int32_t(FieldNumber(L, 1, "layer", 0));
  const std::string spec = FieldString(L, 1, "spec");
  qxlua::lua_settop(L, top);
  TSharedString script(spec.c_str());
  // With a root, spec is relative to it: root "shooter" and spec "fx/a.lua" give
  // "shooter/fx/a.lua".
  if (!creator->GetScriptRoot().IsEmpty()) {
    script = creator->GetScriptRoot();
    script += "/";
    script += TSharedString(spec.c_str());
  }
  // The child runs on the shared task and gets its position through the translation row.
  auto child = TFxSprite::Create(layer, script, nullptr);
  child->params.transform.row[2] = TVec3{x, y, 1};
  parent->AddChild(child);
  return 0;
}

}  // namespace

TClassId TFxSprite::ClassId() {
  static const TClassDescriptor descriptor{"TFxSprite", TSprite::ClassId(), nullptr};
  return &descriptor;
}

TFxSprite::TFxSprite(int32_t layer)
    : TSprite(layer),
      locus_(std::make_unique<TEmitterLocus>()),
      up_(std::make_unique<TEmitterUp>()),
      system_(std::make_unique<TLuaParticleSystem>()) {
  LiveSprites().insert(this);
}

TFxSprite::~TFxSprite() {
  // Leaves the live set before the particle system is torn down, so scripts naming this sprite are
  // refused from here on.
  LiveSprites().erase(this);
  system_.reset();
}

bool TFxSprite::IsLive(const TFxSprite* sprite) { return sprite && LiveSprites().count(sprite) > 0; }

void TFxSprite::BindScript() {
  TScript* script = system_->GetScript();
  if (!script) return;
  qxlua::lua_State* L = script->GetState();
  qxlua::lua_pushlightuserdata(L, this);
  qxlua::lua_pushcclosure(L, &ScriptCreateFx, 1);
  qxlua::lua_setglobal(L, "CreateFx");
  qxlua::lua_pushlightuserdata(L, this);
  qxlua::lua_setglobal(L, "gParent");
}

std::shared_ptr<TFxSprite> TFxSprite::Create(int32_t layer, const TSharedString& scriptName, TFxSpriteAnimTask* task) {
  auto sprite = std::make_shared<TFxSprite>(layer);
  // Bound before Load, so both globals exist when the script is loaded.
  sprite->BindScript();
  const int slash = scriptName.Find("/");
  // The root is the text before the first slash: "shooter/fx/spin10.lua" gives "shooter".
  sprite->scriptRoot_ = slash < 0 ? scriptName : TSharedString(std::string(scriptName.CStr()).substr(0, size_t(slash)).c_str());
  // An empty name loads nothing and joins no task; a failed load is only logged.
  if (!scriptName.IsEmpty() && !sprite->Load(scriptName, task, false)) {
    LogPrintf("ERROR: effect script \"%s\" cannot be loaded", scriptName.CStr());
  }
  return sprite;
}

bool TFxSprite::Load(const TSharedString& scriptName, TFxSpriteAnimTask* task, bool reset) {
  // A reset gives a fresh script state, so the placed flag, the added functions and the globals
  // all have to be set up again.
  if (reset) {
    placed_ = false;
    system_->InitScript();
    functionsAdded_ = false;
    BindScript();
  }
  if (scriptName.IsEmpty()) return true;
  // Once per script state: a reload without a reset keeps them.
  if (!functionsAdded_) {
    system_->AddFunction("dLocus", locus_.get());
    system_->AddFunction("dUp", up_.get());
    functionsAdded_ = true;
  }
  // On failure scriptName_ keeps its old value and the sprite joins no task.
  if (!system_->Load(scriptName)) return false;
  scriptName_ = scriptName;
  TFxSpriteAnimTask* target = task ? task : GetFxSpriteAnimTask();
  // shared_from_this needs the sprite already held by a shared_ptr, as Create arranges. Add
  // ignores a sprite it already holds, so reloads add no second entry.
  if (target) target->Add(std::static_pointer_cast<TFxSprite>(shared_from_this()));
  return true;
}

void TFxSprite::RunScript(const char* text) {
  if (TScript* script = system_->GetScript()) script->DoLuaString(text);
}

void TFxSprite::Draw(const TDrawParams& parent, int32_t depth) {
  if (!IsVisible()) return;
  const TDrawParams combined = TDrawParams::Combine(params, parent);
  // The script reads the combined translation through dLocus and the second transform row, y
  // negated, through dUp.
  locus_->Set(combined.transform.row[2].x, combined.transform.row[2].y);
  up_->Set(combined.transform.row[1].x, -combined.transform.row[1].y);
  placed_ = true;
  // depth counts child levels still to draw: 0 draws no children, and the default -1 never reaches
  // 0, so every level is drawn. Negative-layer children go under the sprite, the rest over it.
  if (depth != 0) {
    for (const auto& child : GetChildren()) {
      if (child->GetLayer() < 0) child->Draw(combined, depth - 1);
    }
  }
  if (auto texture = GetTexture()) texture->Draw(combined);
  system_->Draw(offset_);
  if (depth != 0) {
    for (const auto& child : GetChildren()) {
      if (child->GetLayer() >= 0) child->Draw(combined, depth - 1);
    }
  }
}

TFxSpriteAnimTask::TFxSpriteAnimTask(TClock* clock) : TAnimTask(clock), lastTick_(GetTime()) {}

TFxSpriteAnimTask::~TFxSpriteAnimTask() {
  if (gTask == this) gTask = nullptr;
}

void TFxSpriteAnimTask::Add(const std::shared_ptr<TFxSprite>& effect) {
  const bool known = std::any_of(live_.begin(), live_.end(), [&effect](const std::weak_ptr<TFxSprite>& entry) {
    return entry.lock() == effect;
  });
  if (!known) live_.push_back(effect);
}

bool TFxSpriteAnimTask::Tick() {
  const uint32_t now = GetTime();
  // E.g. 30 ms elapsed gives 2 steps; the 6 ms left over is dropped because lastTick_ becomes now.
  const uint32_t steps = std::min((now - lastTick_) / kStepMs, kMostSteps);
  for (size_t i = 0; i < live_.size();) {
    std::shared_ptr<TFxSprite> effect = live_[i].lock();
    // Erased in place without advancing i, and removed from the parent sprite.
    if (!effect || effect->GetSystem()->IsDone()) {
      live_.erase(live_.begin() + long(i));
      if (effect) {
        if (TSprite* parent = effect->GetParent()) parent->RemoveChild(effect);
      }
      continue;
    }
    // An effect that was never drawn stays frozen.
    for (uint32_t s = 0; s < steps && effect->IsPlaced(); ++s) effect->GetSystem()->Update(int32_t(kStepMs));
    ++i;
  }
  lastTick_ = now;
  return !live_.empty();
}

void TFxSpriteAnimTask::LeaveClock(const TClock* clock) {
  if (!clock || GetClock() != clock) return;
  Cancel();
  SetClock(nullptr);
  Schedule(kTaskPeriodMs, true, true, false);
  // The next Tick must not subtract a reading taken on the old clock.
  lastTick_ = GetTime();
}

TFxSpriteAnimTask* PeekFxSpriteAnimTask() { return gTask; }

TFxSpriteAnimTask* GetFxSpriteAnimTask() {
  if (gTask) return gTask;
  gTask = new TFxSpriteAnimTask();
  if (TPlatform* platform = TPlatform::Get()) platform->AddTask(gTask);
  gTask->Schedule(kTaskPeriodMs, true, true, false);
  return gTask;
}
