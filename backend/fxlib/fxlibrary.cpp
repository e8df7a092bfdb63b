// The library's state and its entry points. Single thread, like the game
// that calls it.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/angles.h"
#include "backend/fxlib/fxeffect.h"
#include "backend/fxlib/fxemitter.h"
#include "backend/fxlib/magicapi.h"

namespace fxlib {
namespace {

// The parsed tree of one open file. path is a stack of pointers into root, so the root must stay
// at one address, which holding OpenFile behind a unique_ptr gives. names grows by one string per
// entry the walk hands out and is dropped only when the files close.
struct OpenFile {
  FolderDesc root;
  std::vector<const FolderDesc*> path;   // current folder; root at the bottom
  std::vector<std::string> names;        // entry paths handed out by the walk
};

// What a sub-emitter handle stands for: the handle of the emitter that owns it and the index of
// one of its layers.
struct SubEmitter {
  HMEMITTER emitter = 0;
  int32_t layer = 0;
};

// Emitter and sub-emitter handles both come from nextHandle, so one number is never both.
// subByLayer lets GetEmitter return the same sub handle for the same emitter and layer on every
// call.
struct Library {
  std::map<HMFILE, std::unique_ptr<OpenFile>> files;
  std::map<HMEMITTER, std::unique_ptr<Emitter>> emitters;
  std::map<HMEMITTER, SubEmitter> subs;
  std::map<std::pair<HMEMITTER, int32_t>, HMEMITTER> subByLayer;
  // Emitters loaded since the files were last closed: one loading session
  // lays out its own atlases, numbered from 0.
  std::vector<HMEMITTER> session;
  int32_t nextAtlas = 0;
  HMFILE nextFile = 1;
  HMEMITTER nextHandle = 1;
  // The type whose snapshot GetNextParticle walks. It points into an emitter's layers, so anything
  // that frees emitters has to clear it.
  ParticleType* locked = nullptr;
  std::size_t nextParticle = 0;
  // The one buffer GetParticleRectangle returns; each call overwrites it.
  MAGIC_PARTICLE_VERTEXES rectangle{};
};

Library& Lib() {
  static Library lib;
  return lib;
}

// The relative path of an entry. path[0] is the root and adds no prefix: with the stack root,
// "menu", "fx" and the leaf "spark" the result is "menu/fx/spark".
std::string Join(const std::vector<const FolderDesc*>& path, const std::string& leaf) {
  std::string out;
  for (std::size_t i = 1; i < path.size(); ++i) out += path[i]->name + "/";
  return out + leaf;
}

// Only loaded and duplicated emitters; sub-emitter handles are not found here.
Emitter* Find(HMEMITTER handle) {
  auto it = Lib().emitters.find(handle);
  return it == Lib().emitters.end() ? nullptr : it->second.get();
}

// An emitter or one of its sub-emitters.
Emitter* Owner(HMEMITTER handle, int32_t* layer = nullptr) {
  // A top-level handle reports layer 0.
  if (Emitter* e = Find(handle)) {
    if (layer) *layer = 0;
    return e;
  }
  auto it = Lib().subs.find(handle);
  if (it == Lib().subs.end()) return nullptr;
  if (layer) *layer = it->second.layer;
  return Find(it->second.emitter);
}

// Each type's pictures side by side in one strip, so that one atlas serves
// the whole type.
void PlaceStrip(ParticleType& type, int32_t atlas, int32_t x0, int32_t y0, int32_t width, int32_t height) {
  type.textureId = atlas;
  int32_t x = x0;
  for (MAGIC_TEXTURE& t : type.textures) {
    t.atlas_width = width;
    t.atlas_height = height;
    t.left = static_cast<float>(x) / static_cast<float>(width);
    t.right = static_cast<float>(x + t.frame_width) / static_cast<float>(width);
    t.top = static_cast<float>(y0) / static_cast<float>(height);
    t.bottom = static_cast<float>(y0 + t.frame_height) / static_cast<float>(height);
    x += t.frame_width;
  }
}

// Before CreateAtlases runs, each type gets an atlas of exactly its strip's size, with ids counted
// on from nextAtlas. The width is at least 1 for a type without pictures.
void GiveOwnAtlases(Emitter& e) {
  for (Layer& layer : e.Layers())
    for (ParticleType& type : layer.types) {
      const int32_t w = std::max<int32_t>(1, type.desc.frameWidth * static_cast<int32_t>(type.textures.size()));
      PlaceStrip(type, Lib().nextAtlas++, 0, 0, w, type.desc.frameHeight);
    }
}

// --- entry points -------------------------------------------------------

int32_t OpenFileEntry(const char* path, HMFILE* file) {
  // On failure the reason goes to stderr and no handle is used up.
  if (!path || !file) return MAGIC_ERROR;
  auto f = std::make_unique<OpenFile>();
  std::string error;
  if (!ReadEffectFile(path, f->root, error)) {
    std::fprintf(stderr, "particle library: %s: %s\n", path, error.c_str());
    return MAGIC_ERROR;
  }
  // The folder stack starts at the root, and SetCurrentFolder never pops past it.
  f->path.push_back(&f->root);
  *file = Lib().nextFile++;
  Lib().files[*file] = std::move(f);
  return MAGIC_SUCCESS;
}

// Loaded emitters hold their own copies of their descriptions and stay usable. Clearing the
// session and atlas counter makes the next CreateAtlases lay out only emitters loaded after this
// call, again from atlas 0.
void CloseAllFiles() {
  Lib().files.clear();
  Lib().session.clear();
  Lib().nextAtlas = 0;
}

OpenFile* File(HMFILE file) {
  auto it = Lib().files.find(file);
  return it == Lib().files.end() ? nullptr : it->second.get();
}

// ".." goes up one level. Any other path must name a direct child of the current folder, spelled
// as the walk spells it. An unknown path leaves the folder unchanged.
void SetCurrentFolder(HMFILE file, const char* path) {
  OpenFile* f = File(file);
  if (!f || !path) return;
  const std::string p = path;
  if (p == "..") {
    if (f->path.size() > 1) f->path.pop_back();
    return;
  }
  // A path handed out by the walk: the folder's name after the last '/'.
  const std::string leaf = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
  for (const FolderDesc& sub : f->path.back()->folders)
    if (sub.name == leaf && Join(f->path, leaf) == p) {
      f->path.push_back(&sub);
      return;
    }
}

// index counts folders first, then emitters. With 2 folders and 3 emitters, 0 and 1 are folders, 2
// to 4 are emitters, and 5 returns null. index advances only when an entry is returned.
const char* FindEntry(HMFILE file, MAGIC_FIND_DATA* data) {
  OpenFile* f = File(file);
  if (!f || !data || data->index < 0) return nullptr;
  const FolderDesc& folder = *f->path.back();
  const std::size_t i = static_cast<std::size_t>(data->index);
  const std::size_t folders = folder.folders.size();
  std::string name;
  if (i < folders) {
    name = Join(f->path, folder.folders[i].name);
    data->emitter = 0;
  } else if (i - folders < folder.emitters.size()) {
    name = Join(f->path, folder.emitters[i - folders].name);
    data->emitter = 1;
  } else {
    return nullptr;
  }
  ++data->index;
  f->names.push_back(std::move(name));
  return f->names.back().c_str();
}

// The mode argument is ignored.
const char* FindFirst(HMFILE file, MAGIC_FIND_DATA* data, int32_t) {
  if (!data) return nullptr;
  data->index = 0;
  return FindEntry(file, data);
}

// Only emitters in the current folder can be loaded, so the caller must set the folder first. Each
// load makes a new, independent emitter and adds it to the session that CreateAtlases packs.
int32_t LoadEmitter(HMFILE file, const char* path, HMEMITTER* out) {
  OpenFile* f = File(file);
  if (!f || !path || !out) return MAGIC_ERROR;
  for (const EmitterDesc& desc : f->path.back()->emitters) {
    if (Join(f->path, desc.name) != path) continue;
    auto e = std::make_unique<Emitter>(desc);
    GiveOwnAtlases(*e);
    *out = Lib().nextHandle++;
    Lib().emitters[*out] = std::move(e);
    Lib().session.push_back(*out);
    return MAGIC_SUCCESS;
  }
  return MAGIC_ERROR;
}

// The lock is dropped whatever handle is unloaded, since it may point into this emitter. The
// handle stays in the session, and CreateAtlases skips it once Find fails.
void UnloadEmitter(HMEMITTER handle) {
  Library& lib = Lib();
  if (lib.locked) {
    lib.locked = nullptr;  // never leave a lock on a freed type
  }
  for (auto it = lib.subByLayer.begin(); it != lib.subByLayer.end();) {
    if (it->first.first == handle) {
      lib.subs.erase(it->second);
      it = lib.subByLayer.erase(it);
    } else {
      ++it;
    }
  }
  lib.emitters.erase(handle);
}

// The copy is not added to the session, so it keeps the source's texture placement and atlas ids.
// It gets sub-emitter handles of its own only when GetEmitter is asked for them.
void DuplicateEmitter(HMEMITTER source, HMEMITTER* copy) {
  Emitter* e = Find(source);
  if (!e || !copy) return;
  *copy = Lib().nextHandle++;
  Lib().emitters[*copy] = std::make_unique<Emitter>(*e);
}

// A sub handle gives its owner's name; an unknown handle gives an empty string.
const char* GetEmitterName(HMEMITTER handle) {
  Emitter* e = Owner(handle);
  return e ? e->Name().c_str() : "";
}

void SetInterpolationMode(HMEMITTER handle, bool on) {
  if (Emitter* e = Find(handle)) e->interpolation = on;
}
bool IsInterpolationMode(HMEMITTER handle) {
  Emitter* e = Find(handle);
  return e && e->interpolation;
}
void SetLoopMode(HMEMITTER handle, int32_t mode) {
  if (Emitter* e = Find(handle)) e->loopMode = mode;
}
void SetEmitterPositionMode(HMEMITTER handle, bool on) {
  if (Emitter* e = Find(handle)) e->positionMode = on;
}
bool GetEmitterPositionMode(HMEMITTER handle) {
  Emitter* e = Find(handle);
  return e && e->positionMode;
}
// Accepted and ignored.
void SetEmitterDirectionMode(HMEMITTER, bool) {}

void GetEmitterPosition(HMEMITTER handle, float* x, float* y) {
  Emitter* e = Find(handle);
  if (x) *x = e ? e->X() : 0;
  if (y) *y = e ? e->Y() : 0;
}
void SetEmitterPosition(HMEMITTER handle, float x, float y) {
  if (Emitter* e = Find(handle)) e->SetPosition(x, y);
}

bool Update(HMEMITTER handle, double ms) {
  Emitter* e = Find(handle);
  return e && e->Update(ms);
}
// A fixed 60-per-second step, whatever the handle.
double GetUpdateTime(HMEMITTER) { return 1000.0 / 60.0; }
void Stop(HMEMITTER handle) {
  if (Emitter* e = Find(handle)) e->Stop();
}
void Restart(HMEMITTER handle) {
  if (Emitter* e = Find(handle)) e->Rewind();
}
bool IsInterval1(HMEMITTER handle) {
  Emitter* e = Find(handle);
  return e && e->IsInterval1();
}
bool InInterval(HMEMITTER handle) {
  Emitter* e = Owner(handle);
  return e && e->InInterval();
}
// The rewind point is the start of the cycle; no scratch file is written.
void EmitterToInterval1(HMEMITTER handle, const char*) {
  if (Emitter* e = Find(handle)) e->Rewind();
}
bool IsInterrupt(HMEMITTER handle) {
  Emitter* e = Find(handle);
  return e && e->interrupted;
}
void SetInterrupt(HMEMITTER handle, bool on) {
  if (Emitter* e = Find(handle)) e->interrupted = on;
}

// Shelf packing of this session's types into width x height atlases, with
// step pixels between strips; a strip larger than an atlas gets its own.
void CreateAtlases(int32_t width, int32_t height, int32_t step, float) {
  Library& lib = Lib();
  if (width < 1 || height < 1) return;
  step = std::max(0, step);
  lib.nextAtlas = 0;
  int32_t atlas = -1, x = 0, y = 0, shelf = 0;
  for (HMEMITTER handle : lib.session) {
    Emitter* e = Find(handle);
    if (!e) continue;
    for (Layer& layer : e->Layers())
      for (ParticleType& type : layer.types) {
        const int32_t w = std::max<int32_t>(1, type.desc.frameWidth * static_cast<int32_t>(type.textures.size()));
        const int32_t h = type.desc.frameHeight;
        if (w > width || h > height) {
          PlaceStrip(type, lib.nextAtlas++, 0, 0, w, h);
          continue;
        }
        if (atlas >= 0 && x + w > width) {
          x = 0;
          y += shelf + step;
          shelf = 0;
        }
        if (atlas < 0 || y + h > height) {
          atlas = lib.nextAtlas++;
          x = y = shelf = 0;
        }
        PlaceStrip(type, atlas, x, y, width, height);
        x += w + step;
        shelf = std::max(shelf, h);
      }
  }
}

// The number of layers; sub handles give 0.
int32_t GetEmitterCount(HMEMITTER handle) {
  Emitter* e = Find(handle);
  return e ? static_cast<int32_t>(e->Layers().size()) : 0;
}

// Sub handles are made on first request and reused afterwards. They are removed when their owner
// is unloaded.
HMEMITTER GetEmitter(HMEMITTER handle, int32_t index) {
  Emitter* e = Find(handle);
  if (!e || index < 0 || index >= static_cast<int32_t>(e->Layers().size())) return 0;
  Library& lib = Lib();
  auto key = std::make_pair(handle, index);
  auto it = lib.subByLayer.find(key);
  if (it != lib.subByLayer.end()) return it->second;
  const HMEMITTER sub = lib.nextHandle++;
  lib.subs[sub] = SubEmitter{handle, index};
  lib.subByLayer[key] = sub;
  return sub;
}

// A top-level handle also works here and means its layer 0.
Layer* LayerOf(HMEMITTER sub) {
  int32_t layer = 0;
  Emitter* e = Owner(sub, &layer);
  if (!e || layer < 0 || layer >= static_cast<int32_t>(e->Layers().size())) return nullptr;
  return &e->Layers()[static_cast<std::size_t>(layer)];
}

int32_t GetParticlesTypeCount(HMEMITTER sub) {
  Layer* layer = LayerOf(sub);
  return layer ? static_cast<int32_t>(layer->types.size()) : 0;
}

// Any earlier lock is dropped first, so a failed lock leaves none. The records are a copy of the
// live particles taken now: later updates do not reach them, and edits to them do not reach the
// simulation.
void LockParticlesType(HMEMITTER sub, int32_t type) {
  Library& lib = Lib();
  lib.locked = nullptr;
  Layer* layer = LayerOf(sub);
  if (!layer || type < 0 || type >= static_cast<int32_t>(layer->types.size())) return;
  lib.locked = &layer->types[static_cast<std::size_t>(type)];
  lib.nextParticle = 0;
  lib.locked->records.clear();
  for (const LiveParticle& p : lib.locked->live) lib.locked->records.push_back(p.record);
}

void UnlockParticlesType() { Lib().locked = nullptr; }

// Without a lock, the texture queries below give 0, null or false, and SetTextureID does nothing.
int32_t GetTextureID() { return Lib().locked ? Lib().locked->textureId : 0; }
void SetTextureID(int32_t id) {
  if (Lib().locked) Lib().locked->textureId = id;
}
int32_t GetTextureCount() { return Lib().locked ? static_cast<int32_t>(Lib().locked->textures.size()) : 0; }
const MAGIC_TEXTURE* GetTexture(int32_t index) {
  ParticleType* t = Lib().locked;
  if (!t || index < 0 || index >= static_cast<int32_t>(t->textures.size())) return nullptr;
  return &t->textures[static_cast<std::size_t>(index)];
}
bool IsIntensive() { return Lib().locked && Lib().locked->desc.intensive; }

// Hands out each snapshot record once, in order, then null until the next lock.
MAGIC_PARTICLE* GetNextParticle() {
  Library& lib = Lib();
  if (!lib.locked || lib.nextParticle >= lib.locked->records.size()) return nullptr;
  return &lib.locked->records[lib.nextParticle++];
}

// Rotates the frame's half-extents, scaled by size, about the particle centre. Example: a 32x32
// frame at size 1, angle 0 and (100,50) gives corners (84,34), (116,34), (116,66), (84,66).
const MAGIC_PARTICLE_VERTEXES* GetParticleRectangle(const MAGIC_PARTICLE* p, const MAGIC_TEXTURE* t) {
  MAGIC_PARTICLE_VERTEXES& r = Lib().rectangle;
  r = MAGIC_PARTICLE_VERTEXES{};
  if (!p || !t) return &r;
  const float hw = static_cast<float>(t->frame_width) * p->size / 2, hh = static_cast<float>(t->frame_height) * p->size / 2;
  const float a = p->angle * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
  const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  float* out = &r.x1;
  for (int i = 0; i < 4; ++i) {
    out[2 * i] = p->x + corners[i][0] * c - corners[i][1] * s;
    out[2 * i + 1] = p->y + corners[i][0] * s + corners[i][1] * c;
  }
  return &r;
}

// Filled by position, so the order must match MagicApi's fields: FindEntry serves as
// Magic_FindNext and Restart as Magic_Restart.
const MagicApi kLibrary = {
    OpenFileEntry, CloseAllFiles, SetCurrentFolder, FindFirst, FindEntry, LoadEmitter, UnloadEmitter,
    DuplicateEmitter, GetEmitterName, SetInterpolationMode, IsInterpolationMode, SetLoopMode,
    SetEmitterPositionMode, GetEmitterPositionMode, SetEmitterDirectionMode, GetEmitterPosition,
    SetEmitterPosition, Update, GetUpdateTime, Stop, Restart, IsInterval1, InInterval, EmitterToInterval1,
    IsInterrupt, SetInterrupt, CreateAtlases, GetEmitterCount, GetEmitter, GetParticlesTypeCount,
    LockParticlesType, UnlockParticlesType, GetTextureID, SetTextureID, GetTextureCount, GetTexture,
    IsIntensive, GetNextParticle, GetParticleRectangle,
};

// Set by SetMagicApi; null means the library's own table.
const MagicApi* gInstalled = nullptr;

}  // namespace
}  // namespace fxlib

const MagicApi& GetMagicLibrary() { return fxlib::kLibrary; }
// A test's installed table wins over the library's own.
const MagicApi& GetMagicApi() { return fxlib::gInstalled ? *fxlib::gInstalled : fxlib::kLibrary; }
void SetMagicApi(const MagicApi* api) { fxlib::gInstalled = api; }
