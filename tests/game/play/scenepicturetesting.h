/*
 * Provides test pictures that fill their own surface with grey pixels and a chosen alpha, and log
 * every draw instead of rendering. PixelPicture writes its pixels once at construction and appends
 * a PictDraw to a shared vector on each Draw. ScenePictTest registers such pictures with the asset
 * manager, all logging into its one draws vector. It also replaces the main data document with
 * given effect descriptions. DrawNames clears that log, runs one 2D frame around a callback and
 * returns the picture names in the order they were drawn.
 */
#pragma once
// Scene pictures over the fake device: named pictures with generated alpha
// that record their draws, and the effect descriptions of the main data.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/graphics/texture.h"
#include "game/pictures/atlasimage.h"
#include "game/data/gamedata.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/display/displaytestsupport.h"

// One recorded Draw call; x and y are copied from the transform's third row, the translation part.
struct PictDraw {
  std::string name;
  float x, y, alpha;
  TVec2 origin;
  TXform3x3 transform;
};

// A picture with pixels: grey, with the alpha the function gives.
class PixelPicture : public TTexture {
 public:
  // Each pixel is the alpha from alphaAt shifted to the top byte over grey 0x808080, so alpha 200
  // gives 0xC8808080. If the surface cannot be created or locked, the constructor returns with no
  // pixels written.
  PixelPicture(std::string name, int32_t w, int32_t h, const std::function<uint8_t(int, int)>& alphaAt,
               std::vector<PictDraw>* log)
      : name(std::move(name)), width(w), height(h), log(log) {
    GetData()->flags = kTextureAlpha | kTextureRenderTarget;
    if (!GetData()->CreateSurface(uint32_t(w), uint32_t(h), true)) return;
    uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!Lock(pixels, pitch)) return;
    // pitch is indexed in 32-bit pixels, not bytes, so a row starts at y * pitch.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[y * pitch + x] = (uint32_t(alphaAt(x, y)) << 24) | 0x808080u;
    Unlock();
  }
  // Never renders; the log pointer must outlive the picture.
  void Draw(const TDrawParams& p) override {
    log->push_back({name, p.transform.row[2].x, p.transform.row[2].y, p.alpha, p.origin, p.transform});
  }
  int32_t GetWidth() const override { return width; }
  int32_t GetHeight() const override { return height; }

  std::string name;
  int32_t width, height;
  std::vector<PictDraw>* log;
};

// Default alpha function: fully opaque everywhere.
inline uint8_t Opaque(int, int) { return 255; }

class ScenePictTest : public DisplayTest {
 protected:
  // Pictures are dropped before the atlases and main data are cleared, and the base teardown runs
  // last.
  void TearDown() override {
    pictures.clear();
    GetAtlasSet().atlases.clear();
    GetMainXml().Clear();
    DisplayTest::TearDown();
  }
  // Registers the same picture under both keys that differ only in the last flag, so either lookup
  // returns it; pictures keeps it alive for the test.
  std::shared_ptr<PixelPicture> Add(const std::string& name, int32_t w, int32_t h,
                                    const std::function<uint8_t(int, int)>& alphaAt = Opaque) {
    auto t = std::make_shared<PixelPicture>(name, w, h, alphaAt, &draws);
    assets.manager.AddAsset(MakeTextureKey(name.c_str(), false, false, false), t);
    assets.manager.AddAsset(MakeTextureKey(name.c_str(), false, false, true), t);
    pictures.push_back(t);
    return t;
  }
  // The main data document with these effect descriptions.
  static void SetEffects(const char* effects) {
    const std::string text = std::string("<Main><PictEffects>") + effects + "</PictEffects></Main>";
    // Clearing first means each call replaces, rather than adds to, the effects set earlier.
    GetMainXml().Clear();
    GetMainXml().Parse(text.c_str());
  }
  // Draws from earlier frames are discarded, so only this callback's draws are returned, in call
  // order.
  std::vector<std::string> DrawNames(const std::function<void()>& draw) {
    draws.clear();
    EXPECT_TRUE(renderer->BeginDraw());
    EXPECT_TRUE(renderer->Begin2d());
    draw();
    renderer->End2d();
    renderer->EndDraw(false);
    std::vector<std::string> names;
    for (const auto& d : draws) names.push_back(d.name);
    return names;
  }

  ScopedAssetManager assets;
  std::vector<PictDraw> draws;
  std::vector<std::shared_ptr<PixelPicture>> pictures;
};
