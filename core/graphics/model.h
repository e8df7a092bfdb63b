#pragma once
// A triangle mesh loaded from a ".mesh" file: eight values per vertex and
// three 16-bit vertex indices per triangle. It holds nothing in the display
// device; after a device loss it reads its file again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/sharedstring.h"
#include "core/graphics/asset.h"

extern const TClassDescriptor kModelClass;

struct TMeshData {
  std::vector<std::array<float, 8>> vertices;
  int32_t vertexCount = 0;
  std::vector<int16_t> indices;
  int32_t indexCount = 0;
  TSharedString fileName;
};

// Reads the bytes of a mesh file; false with a log line naming `fileName`
// when the tag is wrong, the file is shorter than its counts or an index
// names no vertex.
bool ReadMeshData(const uint8_t* bytes, size_t size, const TSharedString& fileName, TMeshData& mesh);

class TModel : public TAsset {
 public:
  TModel() = default;
  ~TModel() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TModel"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
  // Reads the file again; a file that no longer reads keeps the mesh as it was.
  void Restore() override;

  // The cached model of the file, or a new one; null when it cannot load.
  static std::shared_ptr<TModel> Get(const TSharedString& fileName);
  static std::shared_ptr<TModel> CastFromAsset(const std::shared_ptr<TAsset>& asset) {
    return CastAsset<TModel>(asset);
  }

  // Loads the file (its name must contain ".mesh").
  bool Init(const TSharedString& fileName);
  void Clear();
  // Null before a load and after a failed one.
  const TMeshData* GetMesh() const { return mesh_.get(); }

 private:
  std::unique_ptr<TMeshData> mesh_;
};
