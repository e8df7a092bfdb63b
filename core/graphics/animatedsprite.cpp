#include "core/graphics/animatedsprite.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files/log.h"
#include "core/graphics/animatedtexture.h"
#include "core/graphics/animationscript.h"
#include "core/platform/animtask.h"
#include "core/platform/platform.h"
#include "core/platform/task.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"
#include "lua/state.h"

using namespace qxlua;

constinit const TClassDescriptor kAnimatedSpriteClass{"TAnimatedSprite", &kSpriteClass, nullptr};

TClassId TAnimatedSprite::ClassId() { return &kAnimatedSpriteClass; }

namespace {

TTaskList* gTestTaskList = nullptr;

// A script state shared by a sprite's base script and the threads made on
// it; closed when the last of them goes, whatever the order.
struct TScriptState {
  explicit TScriptState(lua_State* state) : L(state) {}
  ~TScriptState() { lua_close(L); }
  lua_State* L;
  // The sprite the state's functions act on; null once the sprite is gone.
  TAnimatedSprite* sprite = nullptr;
};

// Nesting of coroutine resumes in progress: scripts are never deleted while
// one runs, since the running code may belong to them.
int gResumeDepth = 0;

}  // namespace

// A script run as a task of the frame list: a sprite's base state, or a
// coroutine thread on it that the task resumes each time it comes due.
class TSpriteScript : public TAnimTask {
 public:
  // A new state of its own.
  TSpriteScript() : state_(std::make_shared<TScriptState>(lua_open())) {
    Cancel();
    lua_State* L = state_->L;
    luaopen_base(L);
    luaopen_table(L);
    luaopen_string(L);
    luaopen_math(L);
    lua_settop(L, 0);
    lua_register(L, "_ALERT", [](lua_State* S) -> int {
      const char* text = lua_tostring(S, -1);
      LogPrintf("Lua error: %s", text ? text : "?");
      return 0;
    });
    L_ = L;
  }
  // A thread of the parent's state.
  explicit TSpriteScript(const TSpriteScript& parent) : TAnimTask(), state_(parent.state_) {
    Cancel();
    lua_State* L = state_->L;
    L_ = lua_newthread(L);
    // The registry holds the thread while this script lives.
    lua_pushlightuserdata(L, this);
    lua_insert(L, -2);
    lua_settable(L, LUA_REGISTRYINDEX);
    thread_ = true;
  }
  ~TSpriteScript() override {
    // A list that deletes the script (at shutdown) leaves its sprite no
    // dangling pointer.
    if (owner) {
      for (TSpriteScript** slot : {&owner->baseScript, &owner->threadScript, &owner->retiredBase, &owner->retiredThread}) {
        if (*slot == this) *slot = nullptr;
      }
    }
    if (thread_) {
      lua_State* L = state_->L;
      lua_pushlightuserdata(L, this);
      lua_pushnil(L);
      lua_settable(L, LUA_REGISTRYINDEX);
    }
  }

  lua_State* State() const { return L_; }
  TScriptState& Shared() const { return *state_; }
  bool IsYielded() const { return L_->status == LUA_YIELD_STATUS; }

  // The resume of a task tick; cancels the schedule when the coroutine ended
  // or failed. The task stays in its list until it is stopped.
  bool Tick() override {
    DrainGraveyard();
    if (!IsYielded()) {
      Cancel();
      return true;
    }
    if (Resume(0) != 0 || !IsYielded()) Cancel();
    return true;
  }

  int Resume(int args) {
    ++gResumeDepth;
    const int status = lua_resume(L_, args);
    --gResumeDepth;
    if (status != 0) {
      const char* text = lua_tostring(L_, -1);
      LogPrintf("lua_resume ERROR: %s", text ? text : "?");
      lua_settop(L_, 0);
    }
    return status;
  }

  // Runs a text chunk, logging errors as the framework's scripts do.
  bool DoString(const char* text, size_t length) {
    lua_State* L = L_;
    const int top = lua_gettop(L);
    const char* phase = "parsing";
    bool ok = luaL_loadbuffer(L, text, length, text) == 0;
    if (ok) {
      phase = "running";
      lua_getglobal(L, "_ALERT");
      lua_insert(L, -2);
      ok = lua_pcall(L, 0, 0, -2) == 0;
    }
    if (!ok && lua_isstring(L, -1)) {
      const char* message = lua_tostring(L, -1);
      const std::string formatted = std::string("Lua Error: ") + (message ? message : "") + "\n\twhen " + phase;
      LogPrintf("DoLuaString %s %s", formatted.c_str(), std::string(text, length).c_str());
    }
    lua_settop(L, top);
    return ok;
  }

  // Deletes the script now, or once no coroutine runs.
  static void DeleteLater(TSpriteScript* script) {
    if (!script) return;
    script->owner = nullptr;
    if (gResumeDepth > 0) {
      Graveyard().push_back(script);
    } else {
      delete script;
    }
  }
  static void DrainGraveyard() {
    if (gResumeDepth > 0) return;
    std::vector<TSpriteScript*> gone;
    gone.swap(Graveyard());
    for (TSpriteScript* s : gone) delete s;
  }

  bool inList = false;
  TAnimatedSpriteData* owner = nullptr;

 private:
  static std::vector<TSpriteScript*>& Graveyard() {
    static std::vector<TSpriteScript*> graveyard;
    return graveyard;
  }

  std::shared_ptr<TScriptState> state_;
  lua_State* L_ = nullptr;
  bool thread_ = false;
};

namespace {

void AddToList(TSpriteScript* script) {
  if (TTaskList* list = TAnimatedSprite::GetTaskList()) {
    list->Add(script);
    script->inList = true;
  }
}

// Takes the script back from its list (or finds it was never there); the
// caller owns it afterwards.
void TakeFromList(TSpriteScript* script) {
  if (!script->inList) return;
  if (TTaskList* list = TAnimatedSprite::GetTaskList()) list->Remove(script);
  script->inList = false;
}

// Retires the current script and deletes the one retired before it.
void Stop(TSpriteScript*& current, TSpriteScript*& retired) {
  TSpriteScript::DeleteLater(retired);
  retired = nullptr;
  if (!current) return;
  TakeFromList(current);
  current->Cancel();
  retired = current;
  current = nullptr;
}

// The sprite the calling script belongs to, or null once it is gone.
TAnimatedSprite* SpriteOf(lua_State* L) {
  auto* state = static_cast<TScriptState*>(lua_touserdata(L, lua_upvalueindex(1)));
  return state ? state->sprite : nullptr;
}

int32_t IntArg(lua_State* L, int index) { return lua_number2int(lua_tonumber(L, index)); }

int ScriptSetCurrentFrame(lua_State* L) {
  if (TAnimatedSprite* sprite = SpriteOf(L)) sprite->SetCurrentFrame(IntArg(L, 1));
  return 0;
}

int ScriptWaitLuaNextFrame(lua_State* L) {
  TAnimatedSprite* sprite = SpriteOf(L);
  TSpriteScript* thread = sprite ? sprite->GetData().threadScript : nullptr;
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

void TAnimatedSpriteData::StopThread() { Stop(threadScript, retiredThread); }

void TAnimatedSpriteData::StopBase() { Stop(baseScript, retiredBase); }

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
  for (TSpriteScript* s : {data_->baseScript, data_->threadScript, data_->retiredBase, data_->retiredThread}) {
    if (s) s->Shared().sprite = nullptr;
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
  TSpriteScript::DrainGraveyard();
  auto* base = new TSpriteScript();
  base->owner = data_.get();
  data_->baseScript = base;
  AddToList(base);
  base->Shared().sprite = this;
  base->DoString(kAnimationScriptSource, std::strlen(kAnimationScriptSource));
  lua_State* L = base->State();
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
    lua_pushlightuserdata(L, &base->Shared());
    lua_pushcclosure(L, f.function, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
  }
  if (const auto& texture = data_->texture) {
    const char* folder = texture->GetFolder().CStr();
    const std::string path = std::string("?;?.lua;scripts/?;scripts/?.lua;") + folder + "?;" + folder + "?.lua";
    lua_pushstring(L, "LUA_PATH");
    lua_pushstring(L, path.c_str());
    lua_settable(L, LUA_GLOBALSINDEX);
    base->DoString(texture->GetScript().CStr(), size_t(texture->GetScript().Length()));
  }
}

void TAnimatedSprite::Play(const TSharedString& functionName) {
  if (!data_->baseScript) {
    if (!data_->texture) return;
    InitScript();
  }
  // A new thread: the animation starts from its beginning.
  StopScript();
  auto* thread = new TSpriteScript(*data_->baseScript);
  thread->owner = data_.get();
  data_->threadScript = thread;
  AddToList(thread);
  if (functionName.IsEmpty()) return;
  lua_State* L = thread->State();
  lua_getglobal(L, functionName.CStr());
  // The animation may remove the sprite from its parent.
  const std::shared_ptr<TSprite> keep = weak_from_this().lock();
  ++gResumeDepth;
  const int status = lua_resume(L, 0);
  --gResumeDepth;
  if (status != 0) {
    const char* text = lua_tostring(L, -1);
    LogPrintf("TAnimatedSprite::Play: lua_resume error: %s", text ? text : "?");
    lua_settop(L, 0);
  }
  TSpriteScript::DrainGraveyard();
}

void TAnimatedSprite::StopScript() {
  data_->StopThread();
  TSpriteScript::DrainGraveyard();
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
  TSpriteScript* thread = data_->threadScript;
  if (!thread) return;
  if (data_->baseScript) {
    if (pause) {
      thread->Cancel();
    } else {
      thread->Schedule(1, true, true, false);
    }
  }
  if (depth == 0) return;
  for (size_t i = 0; i < GetChildren().size(); ++i) {
    if (const auto child = Cast(GetChildren()[i])) child->Pause(pause, depth < 0 ? depth : depth - 1);
  }
}
