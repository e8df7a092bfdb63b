#pragma once
// Fixtures for the animation, model and sprite tests: a renderer over the
// recording fake device, files in a temporary folder, and the generators.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/graphics/assetmanager.h"
#include "core/graphics/renderer.h"
#include "core/graphics/vertexset.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/core/graphics/imagefixtures.h"

// Runs animgen with the arguments; false when it failed.
inline bool RunAnimgen(const std::string& args) {
  const std::string command = std::string(QX_BINARY_DIR) + "/bin/animgen " + args;
  return std::system(command.c_str()) == 0;
}

class SpriteTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SetAssetManager(&assets);
  }
  void TearDown() override {
    SetAssetManager(nullptr);
    DisplayTest::TearDown();
  }
  // "::" names a file by its path from the current folder (here absolute).
  std::string Name(const std::string& rel) const { return "::" + (files / rel); }

  bool BeginFrame() { return renderer->BeginDraw() && renderer->Begin2d(); }
  void EndFrame() {
    renderer->End2d();
    renderer->EndDraw(false);
  }
  // The vertices of every recorded draw, four per quad.
  std::vector<TLVertex> Quad(size_t draw) {
    EXPECT_LT(draw, device()->draws.size());
    if (draw >= device()->draws.size()) return {};
    const auto& bytes = device()->draws[draw].vertices;
    std::vector<TLVertex> v(bytes.size() / sizeof(TLVertex));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(TLVertex));
    return v;
  }
  struct Box {
    float left, top, right, bottom;
  };
  Box QuadBox(size_t draw) {
    const auto q = Quad(draw);
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const TLVertex& v : q) {
      b.left = std::min(b.left, v.x), b.right = std::max(b.right, v.x);
      b.top = std::min(b.top, v.y), b.bottom = std::max(b.bottom, v.y);
    }
    return b;
  }

  TempFolder files;
  TAssetManager assets;
};
