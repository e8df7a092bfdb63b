/*
 * Reads effect files through the particle library, walking each file's folders and wrapping each
 * emitter that loads in an MP_Emitter, then builds one MP_FrameList per particle type of every
 * loaded emitter's sub-emitters. Initialization has to come before LoadFile, because LoadEmitter
 * applies the stored settings to each new emitter. LoadTextures works only on emitters already
 * loaded. The manager owns emitters, frame lists and atlases through unique_ptr, so erasing an
 * entry destroys the object.
 */
#include "game/particles/mpmanager.h"

#include <cstring>

#include "core/files/log.h"
#include "game/particles/mpatlas.h"
#include "game/particles/mpemitter.h"
#include "game/particles/mpframe.h"

namespace {

// A texture record's atlas index comes from outside: keep the array sane.
constexpr int32_t kMaxAtlases = 4096;
constexpr int kMaxFolderDepth = 32;

// "fx" becomes "fx/", while "" and "fx/" stay as they are, so later concatenation gives a path
// either way.
std::string WithSlash(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

MP_Manager::MP_Manager() = default;

// The clears set the teardown order to emitters, then frame lists, then atlases; implicit
// destruction would remove atlases before frame lists.
MP_Manager::~MP_Manager() {
  emitters_.clear();
  frameLists_.clear();
  atlases_.clear();
}

// Only stored here; the values reach emitters loaded by later LoadFile calls, so each call shapes
// the next file.
void MP_Manager::Initialization(int32_t interpolation, int32_t loop, int32_t positionMode,
                                const std::string& scratchFolder) {
  interpolation_ = interpolation;
  loop_ = loop;
  positionMode_ = positionMode;
  scratchFolder_ = WithSlash(scratchFolder);
}

int32_t MP_Manager::LoadFile(const std::string& path) {
  HMFILE file = 0;
  if (GetMagicApi().Magic_OpenFile(path.c_str(), &file) != MAGIC_SUCCESS) {
    LogPrintf("MP_Manager: cannot open the effect file %s", path.c_str());
    return MAGIC_ERROR;
  }
  WalkFolder(file, "");
  return MAGIC_SUCCESS;
}

void MP_Manager::WalkFolder(HMFILE file, const char* folder) {
  // The library's folders nest; bound the walk all the same.
  static int depth = 0;
  // The counter is static, so it counts nesting across all calls: the top call raises it from 0 to
  // 1, and a call that finds 33 returns without touching the current folder, so at most 33 levels
  // are read.
  if (depth > kMaxFolderDepth) return;
  ++depth;
  const MagicApi& api = GetMagicApi();
  api.Magic_SetCurrentFolder(file, folder);
  MAGIC_FIND_DATA find;
  // Entries are gathered before any recursion because a nested walk starts its own search on the
  // same file, which would disturb this loop's find state.
  std::vector<std::pair<std::string, bool>> entries;
  for (const char* entry = api.Magic_FindFirst(file, &find, 3); entry; entry = api.Magic_FindNext(file, &find))
    entries.emplace_back(entry, find.emitter != 0);
  for (const auto& [path, isEmitter] : entries) {
    if (isEmitter) {
      LoadEmitter(file, path.c_str());
    } else {
      WalkFolder(file, path.c_str());
    }
  }
  api.Magic_SetCurrentFolder(file, "..");
  --depth;
}

void MP_Manager::LoadEmitter(HMFILE file, const char* path) {
  HMEMITTER handle = 0;
  if (GetMagicApi().Magic_LoadEmitter(file, path, &handle) != MAGIC_SUCCESS) return;
  emitters_.push_back(std::make_unique<MP_Emitter>(this, handle));
  // Interpolation is only ever switched on; a nonzero position mode turns on both the position and
  // the direction modes.
  if (interpolation_ != 0) GetMagicApi().Magic_SetInterpolationMode(handle, true);
  GetMagicApi().Magic_SetLoopMode(handle, loop_);
  GetMagicApi().Magic_SetEmitterPositionMode(handle, positionMode_ != 0);
  GetMagicApi().Magic_SetEmitterDirectionMode(handle, positionMode_ != 0);
}

void MP_Manager::LoadTextures(const std::string& textureFolder, int32_t atlasWidth, int32_t atlasHeight, int32_t step,
                              float scaleStep, bool buildAtlases) {
  textureFolder_ = WithSlash(textureFolder);
  const MagicApi& api = GetMagicApi();
  if (buildAtlases) api.Magic_CreateAtlases(atlasWidth, atlasHeight, step, scaleStep);
  for (const auto& emitter : emitters_) {
    const HMEMITTER handle = emitter->GetHandle();
    for (int32_t i = 0; i < api.Magic_GetEmitterCount(handle); ++i) {
      const HMEMITTER sub = api.Magic_GetEmitter(handle, i);
      for (int32_t j = 0; j < api.Magic_GetParticlesTypeCount(sub); ++j) {
        api.Magic_LockParticlesType(sub, j);
        frameLists_.push_back(std::make_unique<MP_FrameList>(this));
        MP_FrameList* list = frameLists_.back().get();
        // The type's texture ID becomes this list's index in frameLists_, and the former ID is
        // kept in atlasIndex; the third list made gets ID 2.
        list->atlasIndex = api.Magic_GetTextureID();
        api.Magic_SetTextureID(static_cast<int32_t>(frameLists_.size()) - 1);
        for (int32_t k = 0; k < api.Magic_GetTextureCount(); ++k) list->AddFrame()->SetTexture(api.Magic_GetTexture(k));
        api.Magic_UnlockParticlesType();
      }
    }
  }
}

// n counts matches, so 0 gives the first emitter of that name and 1 the second; a negative n never
// reaches 0 and matches nothing.
MP_Emitter* MP_Manager::FindEmitter(const std::string& name, int32_t n) const {
  for (const auto& emitter : emitters_)
    if (name == emitter->GetEmitterName() && n-- == 0) return emitter.get();
  return nullptr;
}

bool MP_Manager::HasSecondEmitter(const std::string& name) const { return FindEmitter(name, 1) != nullptr; }

MP_Emitter* MP_Manager::GetEmitter(int32_t index) const {
  return index >= 0 && index < GetEmitterCount() ? emitters_[static_cast<std::size_t>(index)].get() : nullptr;
}

int32_t MP_Manager::DuplicateEmitter(const MP_Emitter& emitter) {
  auto copy = std::make_unique<MP_Emitter>(this, 0);
  copy->CopyFrom(emitter);
  emitters_.push_back(std::move(copy));
  return GetEmitterCount() - 1;
}

// Erasing the unique_ptr destroys the emitter, so the caller's pointer is dead afterwards; an
// unknown pointer changes nothing.
void MP_Manager::DeleteEmitter(MP_Emitter* emitter) {
  for (auto it = emitters_.begin(); it != emitters_.end(); ++it)
    if (it->get() == emitter) {
      emitters_.erase(it);
      return;
    }
}

void MP_Manager::StopAll() {
  for (const auto& emitter : emitters_) emitter->SetState(MP_Emitter::kStopped);
}

void MP_Manager::DeleteAllEmitters() { emitters_.clear(); }

int32_t MP_Manager::RestoreAtlases(const std::string& textureFolder) {
  int32_t count = 0;
  for (const auto& atlas : atlases_)
    if (auto* wrap = dynamic_cast<MP_Atlas_WRAP*>(atlas.get())) {
      wrap->Restore(WithSlash(textureFolder));
      ++count;
    }
  return count;
}

void MP_Manager::CloseFiles() { GetMagicApi().Magic_CloseAllFiles(); }

MP_FrameList* MP_Manager::GetFrameList(int32_t index) const {
  return index >= 0 && index < GetFrameListCount() ? frameLists_[static_cast<std::size_t>(index)].get() : nullptr;
}

MP_Atlas* MP_Manager::GetAtlas(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(atlases_.size()) ? atlases_[static_cast<std::size_t>(index)].get()
                                                                       : nullptr;
}

MP_Atlas* MP_Manager::EnsureAtlas(int32_t index, int32_t width, int32_t height) {
  if (index < 0 || index >= kMaxAtlases) {
    LogPrintf("MP_Manager: atlas index %d refused", index);
    return nullptr;
  }
  // Growing fills the gap with null slots: index 5 on an empty vector gives six slots, of which
  // only the last is filled.
  if (index >= static_cast<int32_t>(atlases_.size())) atlases_.resize(static_cast<std::size_t>(index) + 1);
  auto& slot = atlases_[static_cast<std::size_t>(index)];
  // An existing atlas is returned unchanged; width and height matter only when the slot is first
  // filled.
  if (!slot) slot = std::make_unique<MP_Atlas_WRAP>(width, height);
  return slot.get();
}
