// Mesh files: any bytes; a mesh that reads has the counts it announces and
// only indices of its own vertices.
#include <cstdint>
#include <cstdlib>

#include "core/files/log.h"
#include "core/graphics/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SetLogFolder(nullptr), true);
  (void)quiet;
  TMeshData mesh;
  if (!ReadMeshData(data, size, "fuzz.mesh", mesh)) return 0;
  if (size_t(mesh.vertexCount) != mesh.vertices.size() || size_t(mesh.indexCount) != mesh.indices.size()) std::abort();
  if (mesh.indices.size() % 3 != 0) std::abort();
  for (int16_t i : mesh.indices) {
    if (i < 0 || i >= mesh.vertexCount) std::abort();
  }
  return 0;
}
