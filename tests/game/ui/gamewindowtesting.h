#pragma once
// Pictures that record their draws, shelved in an asset manager under the
// keys the texture factories look up, for the game window tests.

#include <memory>
#include <string>
#include <vector>

#include "core/graphics/assetmanager.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"

struct PictureDraw {
  std::string name;
  float x, y, alpha;
  int32_t flags;
  TPixelRect clip;  // the renderer's clip rectangle at the draw, when there is a renderer
};

class RecordingTexture : public TTexture {
 public:
  RecordingTexture(std::string name, int32_t width, int32_t height, std::vector<PictureDraw>* log)
      : name(std::move(name)), width(width), height(height), log(log) {}
  void DrawAt(float x, float y, float alpha, float scale, float angle, int32_t flags) override {
    TRenderer* renderer = PeekRenderer();
    log->push_back({name, x, y, alpha, flags, renderer ? renderer->GetClipRect() : TPixelRect()});
  }
  void Draw(const TDrawParams& params) override {
    log->push_back({name, params.transform.row[2].x, params.transform.row[2].y, params.alpha, params.flags, {}});
  }
  int32_t GetWidth() const override { return width; }
  int32_t GetHeight() const override { return height; }

  std::string name;
  int32_t width, height;
  std::vector<PictureDraw>* log;
};

// Installs an asset manager and makes named pictures for TTexture::Get (flags
// 0) and TTexture::GetSimple.
class PictureShelf {
 public:
  PictureShelf() { SetAssetManager(&assets); }
  ~PictureShelf() {
    pictures.clear();
    SetAssetManager(nullptr);
  }
  std::shared_ptr<RecordingTexture> Add(const std::string& name, int32_t width, int32_t height) {
    auto t = std::make_shared<RecordingTexture>(name, width, height, &draws);
    assets.AddAsset(MakeTextureKey(name.c_str(), false, false, false), t);
    assets.AddAsset(MakeTextureKey(name.c_str(), false, false, true), t);
    pictures.push_back(t);
    return t;
  }
  // The names drawn since the last call, in order.
  std::vector<std::string> TakeNames() {
    std::vector<std::string> names;
    for (const auto& d : draws) names.push_back(d.name);
    draws.clear();
    return names;
  }

  TAssetManager assets;
  std::vector<PictureDraw> draws;
  std::vector<std::shared_ptr<RecordingTexture>> pictures;
};
