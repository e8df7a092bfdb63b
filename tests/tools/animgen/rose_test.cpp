// animgen's compass rose mesh, as the program reads it: eight points of two
// flat halves each, inside the unit circle, the four long points reaching
// it; each half's normal leans to its own side and stays of unit length.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/graphics/model.h"
#include "tests/core/files/tempfolder.h"

namespace {

TEST(AnimgenRose, EightPointsOfTwoLitHalvesInTheUnitCircle) {
  TempFolder dir;
  const std::string file = dir / "rose.mesh";
  const std::string command = std::string(QX_BINARY_DIR) + "/bin/animgen mesh '" + file + "' rose";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMeshData mesh;
  ASSERT_TRUE(ReadMeshData(bytes.data(), bytes.size(), "rose.mesh", mesh));
  ASSERT_EQ(mesh.indexCount, 8 * 2 * 3);
  float reach = 0;
  for (int t = 0; t < mesh.indexCount / 3; ++t) {
    SCOPED_TRACE(t);
    const auto& tip = mesh.vertices[size_t(mesh.indices[size_t(3 * t)])];
    const auto& corner = mesh.vertices[size_t(mesh.indices[size_t(3 * t + 1)])];
    reach = std::max(reach, std::hypot(tip[0], tip[1]));
    EXPECT_LE(std::hypot(tip[0], tip[1]), 1.0f + 1e-3f);
    // The normal leans towards the half's inner corner, away from its twin.
    EXPECT_GT(corner[0] * tip[3] + corner[1] * tip[4], 0.0f);
    EXPECT_NEAR(std::sqrt(tip[3] * tip[3] + tip[4] * tip[4] + tip[5] * tip[5]), 1.0f, 0.01f);
    for (int k = 0; k < 3; ++k) {
      const auto& v = mesh.vertices[size_t(mesh.indices[size_t(3 * t + k)])];
      EXPECT_NEAR(v[6], (v[0] + 1) / 2, 1e-3f);
      EXPECT_NEAR(v[7], (v[1] + 1) / 2, 1e-3f);
    }
  }
  EXPECT_NEAR(reach, 1.0f, 1e-3f);
}

}  // namespace
