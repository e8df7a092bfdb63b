#include "core/script/animatedsprite.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files/log.h"
#include "core/graphics/animatedtexture.h"
#include "core/graphics/animationscript.h"
#include "core/runtime/animtask.h"
#include "core/runtime/platform.h"
#include "core/runtime/task.h"
#include "core/script/script.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"
#include "lua/state.h"

using namespace qxlua;

constinit const TClassDescriptor kAnimatedSpriteClass{"TAnimatedSprite", &kSpriteClass, nullptr};

TClassId TAnimatedSprite::ClassId() { return &kAnimatedSpriteClass; }

namespace {

TTaskList* gTestTaskList = nullptr;

// Nesting of animation coroutines in progress: scripts are never deleted
// while one runs, since the running code may belong to them.
int gResumeDepth = 0;

class TResumeScope {
 public:
  TResumeScope() { ++gResumeDepth; }
  ~TResumeScope() { --gResumeDepth; }
  TResumeScope(const TResumeScope&) = delete;
  TResumeScope& operator=(const TResumeScope&) = delete;
};

// Scripts waiting to be deleted, oldest first (a thread before its base).
std::vector<TScript*>& Graveyard() {
  static std::vector<TScript*> graveyard;
  return graveyard;
}

void DeleteLater(TScript* script) {
  if (!script) return;
  if (gResumeDepth > 0) {
    Graveyard().push_back(script);
  } else {
    delete script;
  }
}

void DrainGraveyard() {
  if (gResumeDepth > 0) return;
  std::vector<TScript*> gone;
  gone.swap(Graveyard());
  for (TScript* s : gone) delete s;
}

}  // namespace

// The sprite a base state's functions act on; null once the sprite is gone.
// It lives in the state's memory, as long as the state.
struct TSpriteLink {
  TAnimatedSprite* sprite;
};

// The frame task list's entry for a script the sprite owns: a list that is
// emptied without the sprite (at shutdown) deletes only the entry.
class TScriptEntry : public TTask {
 public:
  TScriptEntry(TScript* script, TScriptEntry** slot) : script_(script), slot_(slot) {}
  ~TScriptEntry() override {
    if (slot_) *slot_ = nullptr;
  }
  TScriptEntry(const TScriptEntry&) = delete;
  TScriptEntry& operator=(const TScriptEntry&) = delete;

  bool ShouldRun(int32_t pass) override { return script_->ShouldRun(pass); }
  bool Run() override {
    DrainGraveyard();
    // The script's own run resumes its coroutine and keeps it listed.
    TResumeScope scope;
    script_->Run();
    return true;
  }
  void Forget() { slot_ = nullptr; }

 private:
  TScript* script_;
  TScriptEntry** slot_;
};

namespace {

void AddToList(TScript* script, TScriptEntry*& entry) {
  if (TTaskList* list = TAnimatedSprite::GetTaskList()) {
    entry = new TScriptEntry(script, &entry);
    list->Add(entry);
  }
}

void TakeFromList(TScriptEntry*& entry) {
  if (!entry) return;
  TScriptEntry* e = entry;
  entry = nullptr;
  e->Forget();
  if (TTaskList* list = TAnimatedSprite::GetTaskList()) {
    if (list->Remove(e)) delete e;
  }
}

// Retires the current script and deletes the one retired before it.
void Stop(TScript*& current, TScript*& retired, TScriptEntry*& entry) {
  DeleteLater(retired);
  retired = nullptr;
  if (!current) return;
  TakeFromList(entry);
  current->Cancel();
  retired = current;
  current = nullptr;
}

// The sprite the calling script belongs to, or null once it is gone.
TAnimatedSprite* SpriteOf(lua_State* L) {
  auto* link = static_cast<TSpriteLink*>(lua_touserdata(L, lua_upvalueindex(1)));
  return link ? link->sprite : nullptr;
}

int32_t IntArg(lua_State* L, int index) { return lua_number2int(lua_tonumber(L, index)); }

int ScriptSetCurrentFrame(lua_State* L) {
  if (TAnimatedSprite* sprite = SpriteOf(L)) sprite->SetCurrentFrame(IntArg(L, 1));
  return 0;
}

int ScriptWaitLuaNextFrame(lua_State* L) {
  TAnimatedSprite* sprite = SpriteOf(L);
  TScript* thread = sprite ? sprite->GetData().threadScript : nullptr;
  if (thread) {
    if (lua_gettop(L) == 1) {
      const int32_t ms = IntArg(L, 1);
      thread->Schedule(uint32_t(ms < 0 ? 0 : ms), true, true, false);
    } else {
      thread->Cancel();
    }
  }
  // Inside a protected call or a metamethod the coroutine cannot yield.
  if (L->nCcalls > L->baseCcalls) return 0;
  return lua_yield(L, 0);
}

int ScriptDie(lua_State* L) {
  if (TAnimatedSprite* sprite = SpriteOf(L)) sprite->GetData().StopAll();
  return 0;
}

int ScriptPause(lua_State* L) {
  if (TAnimatedSprite* sprite = SpriteOf(L)) sprite->Pause(lua_toboolean(L, 1) != 0, IntArg(L, 2));
  return 0;
}

int ScriptIsPlaying(lua_State* L) {
  TAnimatedSprite* sprite = SpriteOf(L);
  lua_pushboolean(L, sprite && sprite->IsPlaying(IntArg(L, 1)));
  return 1;
}

TSharedString StringArg(lua_State* L, int index) {
  const char* s = lua_tostring(L, index);
  return s ? TSharedString(s) : TSharedString();
}

int ScriptLoad(lua_State* L) {
  TAnimatedSprite* sprite = SpriteOf(L);
  bool ok = false;
  if (sprite) {
    auto texture = TAnimatedTexture::GetWithMask(StringArg(L, 1), StringArg(L, 2), StringArg(L, 3));
    sprite->GetData().texture = texture;
    ok = texture != nullptr;
  }
  lua_pushboolean(L, ok);
  return 1;
}

int ScriptGetScript(lua_State* L) {
  TAnimatedSprite* sprite = SpriteOf(L);
  const auto& texture = sprite ? sprite->GetData().texture : nullptr;
  if (texture) {
    lua_pushlstring(L, texture->GetScript().CStr(), size_t(texture->GetScript().Length()));
  } else {
    lua_pushstring(L, "");
  }
  return 1;
}

int ScriptSetAlpha(lua_State* L) {
  if (TAnimatedSprite* sprite = SpriteOf(L)) sprite->params.alpha = float(lua_tonumber(L, 1));
  return 0;
}

int ScriptSetLayer(lua_State* L) {
  if (TAnimatedSprite* sprite = SpriteOf(L)) sprite->SetLayer(IntArg(L, 1));
  return 0;
}

int ScriptRemoveSprite(lua_State* L) {
  TAnimatedSprite* sprite = SpriteOf(L);
  if (sprite && sprite->GetParent()) {
    // This may drop the sprite's last reference: its scripts then wait in
    // the graveyard until this coroutine has yielded.
    if (const std::shared_ptr<TSprite> self = sprite->weak_from_this().lock()) sprite->GetParent()->RemoveChild(self);
  }
  return 0;
}

int ScriptRandom(lua_State* L) {
  const lua_Number lowArg = lua_tonumber(L, 1), highArg = lua_tonumber(L, 2);
  const uint32_t low = lua_number2uint32(lowArg);
  const uint32_t high = lua_number2uint32(highArg);
  uint32_t value = low;
  // An empty or reversed range gives its low end rather than dividing by
  // zero or wrapping.
  if (lua_number2int64(highArg) > lua_number2int64(lowArg)) {
    TPlatform* platform = TPlatform::Get();
    const uint32_t r = platform ? platform->Random() : 0;
    value = low + r % (high - low);
  }
  lua_pushnumber(L, lua_Number(value));
  return 1;
}

}  // namespace

void TAnimatedSpriteData::StopThread() { Stop(threadScript, retiredThread, threadEntry); }

void TAnimatedSpriteData::StopBase() {
  // The retired base and its link go now (or to the graveyard).
  retiredBaseLink = baseScript ? baseLink : nullptr;
  Stop(baseScript, retiredBase, baseEntry);
  baseLink = nullptr;
}

void TAnimatedSpriteData::StopAll() {
  StopThread();
  StopBase();
}

void TAnimatedSprite::SetTaskListForTests(TTaskList* list) { gTestTaskList = list; }

TTaskList* TAnimatedSprite::GetTaskList() {
  if (gTestTaskList) return gTestTaskList;
  TPlatform* platform = TPlatform::Get();
  return platform ? platform->GetTaskList() : nullptr;
}

TAnimatedSprite::TAnimatedSprite(int32_t layer) : TSprite(layer), data_(std::make_unique<TAnimatedSpriteData>()) {}

TAnimatedSprite::~TAnimatedSprite() {
  // The scripts may outlive the sprite in the graveyard: their functions
  // must find no sprite.
  for (TSpriteLink* link : {data_->baseLink, data_->retiredBaseLink}) {
    if (link) link->sprite = nullptr;
  }
  data_->StopAll();
  data_->StopAll();
  data_->texture.reset();
}

std::shared_ptr<TAnimatedSprite> TAnimatedSprite::Create(int32_t layer) {
  return std::make_shared<TAnimatedSprite>(layer);
}

void TAnimatedSprite::SetTexture(const std::shared_ptr<TTexture>& texture) {
  TSprite::SetTexture(texture);
  data_->texture = TAnimatedTexture::Cast(texture);
}

void TAnimatedSprite::SetCurrentFrame(int32_t frame) {
  if (frame < -1) return;
  data_->currentFrame = frame;
  if (data_->texture && frame < data_->texture->GetFrameCount()) data_->texture->SetFrame(frame);
}

void TAnimatedSprite::Draw(const TDrawParams& parent, int32_t depth) {
  if (data_->texture) data_->texture->SetFrame(data_->currentFrame);
  TSprite::Draw(parent, depth);
}

bool TAnimatedSprite::HitTest(const TPixelPoint& point, const TDrawParams& parent, int32_t threshold,
                              int32_t depth) {
  if (data_->texture) data_->texture->SetFrame(data_->currentFrame);
  return TSprite::HitTest(point, parent, threshold, depth);
}

TPixelRect& TAnimatedSprite::GetBounds(TPixelRect& out, const TDrawParams& parent, int32_t depth) {
  const std::shared_ptr<TAnimatedTexture>& texture = data_->texture;
  if ((params.flags & TDrawParams::kUseOrigin) || !texture) return TSprite::GetBounds(out, parent, depth);
  // The frame first: the mirrored origin needs its size.
  texture->SetFrame(data_->currentFrame);
  const TPixelPoint reg = texture->GetFrameRegistration(data_->currentFrame);
  params.flags |= TDrawParams::kUseOrigin;
  params.origin = TVec2(float(reg.x), float(reg.y));
  if (params.flags & TDrawParams::kMirrorX) params.origin.x = float(texture->GetWidth() - reg.x);
  if (params.flags & TDrawParams::kMirrorY) params.origin.y = float(texture->GetHeight() - reg.y);
  TSprite::GetBounds(out, parent, depth);
  params.flags &= ~TDrawParams::kUseOrigin;
  return out;
}

void TAnimatedSprite::InitScript() {
  data_->StopAll();
  DrainGraveyard();
  auto* base = new TScript();
  data_->baseScript = base;
  AddToList(base, data_->baseEntry);
  lua_State* L = base->GetState();
  // The link lives in the state, held by its registry.
  auto* link = static_cast<TSpriteLink*>(lua_newuserdata(L, sizeof(TSpriteLink)));
  link->sprite = this;
  lua_pushlightuserdata(L, link);
  lua_insert(L, -2);
  lua_settable(L, LUA_REGISTRYINDEX);
  data_->baseLink = link;

  if (luaL_loadbuffer(L, kAnimationScriptSource, std::strlen(kAnimationScriptSource), kAnimationScriptName) == 0) {
    base->RunFunction(0, 0);
  } else {
    LogPrintf("Lua error: %s", lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
  }
  lua_settop(L, 0);
  static const struct {
    const char* name;
    lua_CFunction function;
  } kFunctions[] = {
      {"SetCurrentFrame", ScriptSetCurrentFrame}, {"WaitLuaNextFrame", ScriptWaitLuaNextFrame},
      {"Die", ScriptDie},                         {"Pause", ScriptPause},
      {"IsPlaying", ScriptIsPlaying},             {"Load", ScriptLoad},
      {"GetScript", ScriptGetScript},             {"SetAlpha", ScriptSetAlpha},
      {"SetLayer", ScriptSetLayer},               {"RemoveSprite", ScriptRemoveSprite},
      {"Random", ScriptRandom},
  };
  for (const auto& f : kFunctions) {
    lua_pushstring(L, f.name);
    lua_pushlightuserdata(L, link);
    lua_pushcclosure(L, f.function, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
  }
  if (const auto& texture = data_->texture) {
    // Process-wide: scripts run later search the animation's folder too.
    const std::string folder = texture->GetFolder().CStr();
    TScript::SetSearchPath("?;?.lua;scripts/?;scripts/?.lua;" + folder + "?;" + folder + "?.lua");
    base->DoLuaString(texture->GetScript().CStr(), texture->GetScript().Length());
  }
}

namespace {

// Returns its upvalue: run as a chunk, it hands the script a function to
// start as its coroutine.
int ReturnUpvalue(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

}  // namespace

void TAnimatedSprite::Play(const TSharedString& functionName) {
  if (!data_->baseScript) {
    if (!data_->texture) return;
    InitScript();
    if (!data_->baseScript) return;
  }
  // A new thread: the animation starts from its beginning.
  StopScript();
  TScript* thread = data_->baseScript->CreateThreadScript().release();
  data_->threadScript = thread;
  AddToList(thread, data_->threadEntry);
  if (functionName.IsEmpty()) return;
  lua_State* L = thread->GetState();
  lua_getglobal(L, functionName.CStr());
  if (!lua_isfunction(L, -1)) {
    LogPrintf("TAnimatedSprite::Play: lua_resume error: %s is not a function", functionName.CStr());
    lua_settop(L, 0);
    return;
  }
  lua_pushcclosure(L, ReturnUpvalue, 1);
  // The animation may remove the sprite from its parent.
  const std::shared_ptr<TSprite> keep = weak_from_this().lock();
  {
    TResumeScope scope;
    // Runs the function as the thread's coroutine up to its first wait.
    if (thread->RunFunction(0, 1) != 0) {
      LogPrintf("TAnimatedSprite::Play: lua_resume error: %s", lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    }
    lua_settop(L, 0);
    // A coroutine that ended at once leaves nothing to tick.
    if (!thread->IsYielded() && data_->threadScript == thread) thread->Cancel();
  }
  DrainGraveyard();
}

void TAnimatedSprite::StopScript() {
  data_->StopThread();
  DrainGraveyard();
}

bool TAnimatedSprite::IsPlaying(int32_t depth) {
  if (data_->threadScript && data_->threadScript->IsYielded()) return true;
  if (depth == 0) return false;
  for (size_t i = 0; i < GetChildren().size(); ++i) {
    const auto child = Cast(GetChildren()[i]);
    if (child && child->IsPlaying(depth < 0 ? depth : depth - 1)) return true;
  }
  return false;
}

void TAnimatedSprite::Pause(bool pause, int32_t depth) {
  TScript* thread = data_->threadScript;
  if (!thread) return;
  if (data_->baseScript) {
    if (pause) {
      thread->Cancel();
    } else if (thread->IsYielded()) {
      // One that failed or ended has nothing to resume.
      thread->Schedule(1, true, true, false);
    }
  }
  if (depth == 0) return;
  for (size_t i = 0; i < GetChildren().size(); ++i) {
    if (const auto child = Cast(GetChildren()[i])) child->Pause(pause, depth < 0 ? depth : depth - 1);
  }
}
