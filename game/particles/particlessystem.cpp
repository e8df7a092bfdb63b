/*
 * Owns one MP_Manager built from a ParticlesSystem XML element and drives its emitters by name.
 * Load replaces the manager, loads each listed effect file with its own loop and position flags,
 * reads the textures, closes the files and stops everything, so emitters wait stopped until Start
 * or StartCopy. StartCopy appends duplicates when an emitter is busy. StopEmitter and
 * RemoveFinished delete those copies again but never the last emitter of a name. Update and Draw
 * visit every emitter each frame.
 */
#include "game/particles/particlessystem.h"

#include <tinyxml.h>

#include <string>

#include "core/files/datanames.h"
#include "core/files/filepath.h"
#include "game/particles/mpemitter.h"
#include "game/particles/mpmanager.h"

namespace {

constexpr const char* kDefaultTextures = "particles/textures/";

// Effect files are named relative to the assets folder; the library reads
// them from disk, so it is given the real path.
std::string EffectFilePath(const std::string& file) {
  // A rejected name yields an empty path; a disk target gives its real path, and any other kind
  // keeps the name as written.
  if (!IsDataFolderName(file, "particle effect")) return std::string();
  const TFileTarget target = TranslatePath("::assets/" + file, true);
  return target.kind == TFileTarget::kDisk ? target.path : file;
}

bool Is(const char* value, const char* expected) { return value && std::string(value) == expected; }

}  // namespace

ParticlesSystem_t::ParticlesSystem_t() : manager_(std::make_unique<MP_Manager>()) {}
ParticlesSystem_t::~ParticlesSystem_t() = default;

void ParticlesSystem_t::Load(const TiXmlElement& element, bool buildAtlases) {
  // The new manager drops every emitter, frame list and atlas from an earlier Load.
  manager_ = std::make_unique<MP_Manager>();
  const TiXmlElement* system = element.FirstChildElement("ParticlesSystem");
  if (!system) return;
  const char* textures = system->Attribute("textures");
  textureFolder_ = textures && *textures ? textures : kDefaultTextures;
  for (const TiXmlElement* e = system->FirstChildElement("Emitter"); e; e = e->NextSiblingElement("Emitter")) {
    const char* file = e->Attribute("file");
    if (!file) continue;
    // Each Emitter element sets the flags for its own file's emitters only; an attribute must
    // equal the named string exactly, and anything else gives 0.
    manager_->Initialization(1, Is(e->Attribute("loop"), "MAGIC_LOOP") ? 1 : 0,
                             Is(e->Attribute("positionMode"), "MAGIC_CHANGE_EMITTER_AND_PARTICLES") ? 1 : 0, "");
    manager_->LoadFile(EffectFilePath(file));
  }
  // This runs while the effect files are still open, before CloseFiles.
  manager_->LoadTextures(textureFolder_.CStr(), 1024, 1024, 1, 0.1f, buildAtlases);
  manager_->CloseFiles();
  manager_->StopAll();
}

MP_Emitter* ParticlesSystem_t::Place(MP_Emitter* emitter, float x, float y) {
  TVec3 position{x, y, 0};
  // Both coordinates below -100 keep the emitter where it is: (-200, -200) keeps it, while (-200,
  // 50) moves it there.
  if (x < -100 && y < -100) position = emitter->GetPosition();
  emitter->Move(position, false);
  return emitter;
}

MP_Emitter* ParticlesSystem_t::Start(const TSharedString& name, float x, float y) {
  MP_Emitter* emitter = manager_->FindEmitter(name.CStr());
  if (!emitter) return nullptr;
  // Only a stopped emitter is switched to playing; one in any other state is just moved.
  if (emitter->GetState() == MP_Emitter::kStopped) emitter->SetState(MP_Emitter::kPlaying);
  return Place(emitter, x, y);
}

MP_Emitter* ParticlesSystem_t::StartCopy(const TSharedString& name, float x, float y) {
  MP_Emitter* emitter = manager_->FindEmitter(name.CStr());
  if (!emitter) return nullptr;
  // Only the first emitter of the name is checked, so when it is busy a duplicate is appended even
  // if a later copy is stopped.
  if (emitter->GetState() == MP_Emitter::kStopped) {
    emitter->SetState(MP_Emitter::kPlaying);
  } else {
    emitter = manager_->GetEmitter(manager_->DuplicateEmitter(*emitter));
  }
  return emitter ? Place(emitter, x, y) : nullptr;
}

void ParticlesSystem_t::StartAt(const TSharedString& name, float x, float y, int32_t layer, int32_t shown) {
  if (MP_Emitter* emitter = Start(name, x, y)) {
    emitter->layer = layer;
    emitter->shown = shown;
  }
}

void ParticlesSystem_t::StartCopyAt(const TSharedString& name, float x, float y, int32_t layer, int32_t shown) {
  if (MP_Emitter* emitter = StartCopy(name, x, y)) {
    emitter->layer = layer;
    emitter->shown = shown;
  }
}

bool ParticlesSystem_t::SetEmitterState(const TSharedString& name, int32_t shown, int8_t group, int32_t n) {
  MP_Emitter* emitter = manager_->FindEmitter(name.CStr(), n);
  if (!emitter) return false;
  emitter->shown = shown;
  emitter->group = group;
  return true;
}

void ParticlesSystem_t::StopEmitter(const TSharedString& name, bool all) {
  const std::string wanted = name.CStr();
  // i advances only past kept emitters, since a deletion shifts the next one into slot i; with
  // three of a name at 0 to 2, the first two are deleted and the third, now at 0, stays.
  for (int32_t i = 0; i < manager_->GetEmitterCount();) {
    MP_Emitter* emitter = manager_->GetEmitter(i);
    if (wanted != emitter->GetEmitterName()) {
      ++i;
      continue;
    }
    emitter->SetState(MP_Emitter::kStopped);
    emitter->shown = 0;
    // Copies do not pile up: the last emitter of a name stays.
    if (manager_->HasSecondEmitter(wanted)) {
      manager_->DeleteEmitter(emitter);
    } else {
      ++i;
    }
    // Without all, the first matching emitter is the only one handled.
    if (!all) return;
  }
}

void ParticlesSystem_t::RemoveFinished() {
  for (int32_t i = 0; i < manager_->GetEmitterCount();) {
    MP_Emitter* emitter = manager_->GetEmitter(i);
    if (emitter->GetState() != MP_Emitter::kStopped) {
      ++i;
      continue;
    }
    // Stopped emitters are hidden and deleted while another of their name remains, so the last one
    // in order stays.
    emitter->shown = 0;
    if (manager_->HasSecondEmitter(emitter->GetEmitterName())) {
      manager_->DeleteEmitter(emitter);
    } else {
      ++i;
    }
  }
}

void ParticlesSystem_t::MoveEmitter(const TSharedString& name, float x, float y, int32_t n) {
  if (MP_Emitter* emitter = manager_->FindEmitter(name.CStr(), n)) emitter->SetPosition(TVec3{x, y, 0});
}

void ParticlesSystem_t::Reset() { manager_->DeleteAllEmitters(); }

void ParticlesSystem_t::ApplyTexturesDir() { manager_->RestoreAtlases(textureFolder_.CStr()); }

void ParticlesSystem_t::Update(float dt) {
  for (int32_t i = 0; i < manager_->GetEmitterCount(); ++i) {
    MP_Emitter* emitter = manager_->GetEmitter(i);
    const int32_t state = emitter->GetState();
    // dt is multiplied by 1000 before it is passed on, so 0.016 becomes 16.
    if (state == MP_Emitter::kPlaying || state == MP_Emitter::kInterrupted) emitter->Update(dt * 1000.0);
  }
}

void ParticlesSystem_t::Draw(int32_t layer, int8_t group) {
  for (int32_t i = 0; i < manager_->GetEmitterCount(); ++i) {
    MP_Emitter* emitter = manager_->GetEmitter(i);
    // shown is tested for nonzero; layer and group must match exactly.
    if (emitter->layer == layer && emitter->shown && emitter->group == group) emitter->Render();
  }
}
