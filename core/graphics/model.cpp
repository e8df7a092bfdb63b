/*
 * Reads mesh files: the tag "TRIS", two little-endian 16-bit counts, then eight 16-bit values in
 * thousandths per vertex and three 16-bit indices per triangle. TModel::Init reads the whole file,
 * at most kMaxMeshFile bytes, and keeps a mesh only when ReadMeshData accepts it. Restore runs
 * Init again and falls back to the old mesh, and Get serves a model from the asset manager before
 * loading and registering a new one.
 */
#include "core/graphics/model.h"

#include <string>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/graphics/assetmanager.h"

constinit const TClassDescriptor kModelClass{"TModel", &kAssetClass, nullptr};

TClassId TModel::ClassId() { return &kModelClass; }

namespace {

int16_t Short(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Largest file read: the largest counts announce about 1.4 MB.
constexpr uint32_t kMaxMeshFile = 4u << 20;

}  // namespace

bool ReadMeshData(const uint8_t* bytes, size_t size, const TSharedString& fileName, TMeshData& mesh) {
  const char* name = fileName.CStr();
  if (!bytes || size < 4 || bytes[0] != 'T' || bytes[1] != 'R' || bytes[2] != 'I' || bytes[3] != 'S') {
    LogPrintf("TModel::Init: %s is not a mesh file", name);
    return false;
  }
  if (size < 8) {
    LogPrintf("TModel::Init: %s ends before its counts", name);
    return false;
  }
  const uint32_t v = uint16_t(Short(bytes + 4));
  const uint32_t t = uint16_t(Short(bytes + 6));
  // size_t keeps this from overflowing: v = 3 and t = 1 need 8 + 48 + 6 = 62 bytes; bytes past
  // need are ignored.
  const size_t need = 8 + size_t(v) * 16 + size_t(t) * 6;
  if (size < need) {
    LogPrintf("TModel::Init: %s holds %zu bytes, its counts need %zu", name, size, need);
    return false;
  }
  mesh.vertexCount = int32_t(v);
  mesh.indexCount = int32_t(3 * t);
  mesh.vertices.assign(v, {});
  mesh.indices.assign(size_t(3) * t, 0);
  const uint8_t* p = bytes + 8;
  for (auto& vertex : mesh.vertices) {
    for (float& value : vertex) {
      // Fixed point in thousandths: a stored 1500 becomes 1.5, so values span about -32.768 to
      // 32.767.
      value = float(Short(p)) / 1000.0f;
      p += 2;
    }
  }
  for (int16_t& index : mesh.indices) {
    index = Short(p);
    p += 2;
    // Whoever draws the mesh indexes the vertex array with these.
    if (index < 0 || uint32_t(index) >= v) {
      LogPrintf("TModel::Init: %s has a vertex index %d outside its %u vertices", name, int(index), unsigned(v));
      return false;
    }
  }
  return true;
}

TModel::~TModel() { Clear(); }

void TModel::Clear() { mesh_.reset(); }

bool TModel::Init(const TSharedString& fileName) {
  Clear();
  if (fileName.Find(".mesh") < 0) return false;
  std::string bytes;
  if (!FileReadAll(fileName.CStr(), bytes, kFileReadBinary, kMaxMeshFile)) {
    LogPrintf("TModel::Init: Failed to load %s", fileName.CStr());
    return false;
  }
  auto mesh = std::make_unique<TMeshData>();
  if (!ReadMeshData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fileName, *mesh)) return false;
  mesh->fileName = fileName;
  mesh_ = std::move(mesh);
  return true;
}

void TModel::Restore() {
  if (!mesh_) return;
  // Moving the mesh out first means Init's Clear cannot free the fileName it is handed, which
  // lives in old.
  std::unique_ptr<TMeshData> old = std::move(mesh_);
  if (!Init(old->fileName)) {
    LogPrintf("TModel::Restore: keeping the mesh last read from %s", old->fileName.CStr());
    mesh_ = std::move(old);
  }
}

std::shared_ptr<TModel> TModel::Get(const TSharedString& fileName) {
  TAssetManager* manager = GetAssetManager();
  if (manager) {
    // A cached asset that is not a TModel falls through to a fresh load.
    if (auto found = CastFromAsset(manager->FindAsset(fileName))) return found;
  }
  auto model = std::make_shared<TModel>();
  // A model that fails to load is not cached.
  if (!model->Init(fileName)) return nullptr;
  if (manager) manager->AddAsset(fileName, model);
  return model;
}
