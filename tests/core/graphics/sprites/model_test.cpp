// Mesh files read into models: values, caching, restore and every way a file
// can be short or wrong.
#include "core/graphics/model.h"

#include <gtest/gtest.h>

#include "core/graphics/assetmap.h"
#include "tests/core/graphics/sprites/spritetesting.h"

namespace {

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAssetManager(&assets); }
  void TearDown() override { SetAssetManager(nullptr); }
  std::string Name(const std::string& rel) const { return "::" + (files / rel); }
  std::shared_ptr<TModel> Get(const std::string& rel) { return TModel::Get(Name(rel).c_str()); }

  TempFolder files;
  TAssetManager assets;
  LogCapture log;
};

// The mesh written here has three vertices of eight values each and two triangles, and values at
// the int16 limits check that the conversion keeps the full range.
TEST_F(ModelTest, ValuesAreThousandthsAndIndicesFollow) {
  ASSERT_TRUE(RunAnimgen("mesh " + (files / "v.mesh") + " --vertex -1000,32767,-32768,0,1,2,3,4 --vertex 0,0,0,0,0,0,0,0" +
                         " --vertex 1,1,1,1,1,1,1,1 --triangle 0,1,2 --triangle 2,1,0"));
  // The file size works out as an 8-byte header, 16 bytes per vertex (eight 2-byte values) and 6
  // bytes per triangle (three 2-byte indices), so 8 + 48 + 12 = 68 bytes.
  EXPECT_EQ(files.Read("v.mesh").size(), 8u + 3 * 16 + 2 * 6);
  auto m = Get("v.mesh");
  ASSERT_NE(m, nullptr);
  const TMeshData* mesh = m->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertexCount, 3);
  EXPECT_EQ(mesh->indexCount, 6);
  // Stored values are thousandths, so -1000 reads as -1.0, 32767 as 32.767 and -32768 as -32.768.
  EXPECT_FLOAT_EQ(mesh->vertices[0][0], -1.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[0][1], 32.767f);
  EXPECT_FLOAT_EQ(mesh->vertices[0][2], -32.768f);
  // The last value of vertex 0 was written as 4, giving 0.004, and the sixth value of vertex 2 was
  // written as 1, giving 0.001.
  EXPECT_FLOAT_EQ(mesh->vertices[0][7], 0.004f);
  EXPECT_FLOAT_EQ(mesh->vertices[2][5], 0.001f);
  // Indices are kept in file order, three per triangle, so two triangles give six entries.
  EXPECT_EQ(mesh->indices, (std::vector<int16_t>{0, 1, 2, 2, 1, 0}));
  // The mesh keeps the exact name it was requested under, including the "::" prefix.
  EXPECT_STREQ(mesh->fileName.CStr(), Name("v.mesh").c_str());
  EXPECT_STREQ(m->GetClassName(), "TModel");
  EXPECT_TRUE(m->IsKindOf(TAsset::ClassId()));
}

TEST_F(ModelTest, ShapesAndTheEmptyMesh) {
  for (const char* shape : {"quad", "cube", "empty"}) {
    ASSERT_TRUE(RunAnimgen("mesh " + (files / (std::string(shape) + ".mesh")) + " " + shape));
  }
  struct {
    const char* file;
    int vertices, indices;
  } cases[] = {{"quad.mesh", 4, 6}, {"cube.mesh", 8, 36}, {"empty.mesh", 0, 0}};
  for (const auto& c : cases) {
    auto m = Get(c.file);
    ASSERT_NE(m, nullptr) << c.file;
    EXPECT_EQ(m->GetMesh()->vertexCount, c.vertices);
    EXPECT_EQ(m->GetMesh()->indexCount, c.indices);
  }
}

TEST_F(ModelTest, BadFilesFailWithALine) {
  ASSERT_TRUE(RunAnimgen("mesh " + (files / "quad.mesh") + " quad"));
  const std::string good = files.Read("quad.mesh");
  // Every truncation fails.
  for (size_t n = 0; n < good.size(); ++n) {
    TMeshData mesh;
    // Each pass calls ReadMeshData directly with the first n bytes of an 84-byte quad file (8 + 4
    // × 16 + 2 × 6). That covers every length from 0 to 83, so each failure path for a short file
    // is reached.
    EXPECT_FALSE(ReadMeshData(reinterpret_cast<const uint8_t*>(good.data()), n, "cut.mesh", mesh)) << n;
  }
  EXPECT_TRUE(log.Contains("TModel::Init: cut.mesh is not a mesh file"));
  EXPECT_TRUE(log.Contains("TModel::Init: cut.mesh ends before its counts"));
  // The longest cut, n = 83, passes the header and counts but is one byte short of the 84 the
  // counts require.
  EXPECT_TRUE(log.Contains("TModel::Init: cut.mesh holds 83 bytes, its counts need 84"));
  struct {
    const char* what;
    size_t at;
    uint8_t value;
    const char* message;
  } cases[] = {
      {"tag", 0, 'X', "is not a mesh file"},
      {"vertex count high", 5, 0xFF, "its counts need"},
      {"triangle count high", 7, 0xFF, "its counts need"},
      {"index past the vertices", 8 + 4 * 16, 4, "has a vertex index 4 outside its 4 vertices"},
      {"negative index", 8 + 4 * 16 + 1, 0x80, "has a vertex index"},
  };
  // Each case corrupts a single byte of the good quad file. The first index sits at 8 + 4 × 16 =
  // 72, so a 4 there is out of range for vertices 0 to 3, and 0x80 in the byte after it makes that
  // index negative.
  for (const auto& c : cases) {
    std::string bytes = good;
    bytes[c.at] = char(c.value);
    files.Write("bad.mesh", bytes);
    EXPECT_EQ(Get("bad.mesh"), nullptr) << c.what;
    EXPECT_TRUE(log.Contains(c.message)) << c.what;
  }
  // Not a mesh name: refused before opening anything; a missing file is logged.
  files.Write("quad.bin", good);
  // The contents are a valid mesh, but the name lacks the .mesh extension, so it is refused before
  // anything is logged about it.
  EXPECT_EQ(Get("quad.bin"), nullptr);
  EXPECT_FALSE(log.Contains("quad.bin"));
  EXPECT_EQ(Get("none.mesh"), nullptr);
  EXPECT_TRUE(log.Contains("TModel::Init: Failed to load " + Name("none.mesh")));
}

TEST_F(ModelTest, SharedByNameAndReadAgainOnRestore) {
  ASSERT_TRUE(RunAnimgen("mesh " + (files / "m.mesh") + " quad"));
  auto a = Get("m.mesh");
  ASSERT_NE(a, nullptr);
  // A second Get under the same name returns the same shared model from the asset manager's cache.
  EXPECT_EQ(Get("m.mesh"), a);
  // The file changes while the model lives; restoring reads the new one.
  ASSERT_TRUE(RunAnimgen("mesh " + (files / "m.mesh") + " cube"));
  // RestoreAll rereads every cached model from its file, so the model now holds the cube's 8
  // vertices.
  assets.RestoreAll();
  ASSERT_NE(a->GetMesh(), nullptr);
  EXPECT_EQ(a->GetMesh()->vertexCount, 8);
  // A file that no longer reads keeps the mesh as it was.
  files.Write("m.mesh", "TRIS");
  a->Restore();
  ASSERT_NE(a->GetMesh(), nullptr);
  EXPECT_EQ(a->GetMesh()->vertexCount, 8);
  EXPECT_TRUE(log.Contains("TModel::Restore: keeping the mesh last read from"));
  // A model that never loaded has nothing to restore.
  TModel empty;
  empty.Restore();
  EXPECT_EQ(empty.GetMesh(), nullptr);
}

TEST_F(ModelTest, AssetMapsLoadMeshes) {
  ASSERT_TRUE(RunAnimgen("mesh " + (files / "shape.mesh") + " quad"));
  files.Write("junk.mesh", "not a mesh");
  TAssetMap map;
  // The map is given the name without an extension, finds shape.mesh, and stores the model in the
  // asset manager under the normalised name.
  map.AddAsset(Name("shape").c_str());
  EXPECT_TRUE(map.HasAsset(Name("shape").c_str()));
  auto cached = TModel::CastFromAsset(assets.FindAsset(TAssetMap::NormaliseName(Name("shape").c_str())));
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->GetMesh()->vertexCount, 4);
  // junk.mesh exists but fails to parse. The map logs the error and does not register the name.
  map.AddAsset(Name("junk").c_str());
  EXPECT_TRUE(log.Contains("TAssetMap::AddAsset: Error loading"));
  EXPECT_FALSE(map.HasAsset(Name("junk").c_str()));
}

}  // namespace
