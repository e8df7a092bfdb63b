#pragma once
// The vector rasteriser: scan-converts glyph programs (see vecfont.h) with
// 4 x 4 sub-samples per pixel into runs of equal coverage, drawn as coloured
// one-pixel line segments through the renderer or written into a locked
// texture. Rasterised glyphs are cached as run lists keyed by the program and
// the exact drawing parameters.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/base/colour.h"
#include "core/graphics/vertexset.h"

class TTexture;

class TQxMiniVecDraw {
 public:
  // Style numbers of the two stroke layers.
  enum : int { kStrokeStyle0 = 255, kStrokeStyle1 = 254, kTextStyle = 1 };

  TQxMiniVecDraw();
  ~TQxMiniVecDraw();
  TQxMiniVecDraw(const TQxMiniVecDraw&) = delete;
  TQxMiniVecDraw& operator=(const TQxMiniVecDraw&) = delete;

  // Drawing parameters, set by the caller before each program.
  float scaleX = 1, scaleY = 1;      // sub-pixels per font unit
  float cosine = 1, sine = 0;        // rotation; sine 0 draws unrotated
  float strokeWidth[2] = {0, 0};     // stroke layers 0 and 1, 0 = none
  uint8_t italic = 0;
  // Only for a locked texture: replace writes colour and alpha, accumulate
  // adds alpha and mixes colours by alpha; neither blends over.
  uint8_t replace = 0, accumulate = 0;

  // Sets the pixel origin and sub-pixel phase. A target texture is locked and
  // written directly (through the renderer when the lock fails); without one
  // runs are drawn untextured through the renderer.
  void BeginDraw(float x, float y, const std::shared_ptr<TTexture>& target = nullptr);
  void SetStyleColor(int style, TPackedColor colour, float alphaFactor);
  // x, y in sub-pixels (quarter pixels) from the origin of BeginDraw. Programs
  // that live only for the call (built per draw) pass cacheable = false.
  void DrawProgram(const uint8_t* program, int32_t x, int32_t y, bool cacheable = true);
  // Draws what is batched; unlocks and lets go of a target texture.
  void EndDraw();
  // Measures how the renderer lights line segments and picks the offsets
  // that make a segment light exactly its run's pixels.
  void CalibrateLines();
  // Whether CalibrateLines ran with a renderer (whatever it found).
  bool IsCalibrated() const { return calibrated_; }

  void GetLineOffsets(float& startX, float& endX, float& y) const;
  void SetLineOffsets(float startX, float endX, float y);
  int GetBatchSize() const { return batchSize_; }
  size_t GetCacheEntryCount() const { return cache_.size(); }
  size_t GetCachedRunCount() const { return runs_.size(); }
  // Run records kept before the cache starts over.
  static constexpr size_t kRunBudget = 1u << 19;

  // One run: pixels [x0, x1) of row y relative to the program's pixel
  // position, coverage index 0..31 into the layer's ramp.
  struct Run {
    int16_t x0, x1, y;
    uint8_t coverage, layer;
  };

 private:
  struct Edge {
    float x0, y0, x1, y1;
    float x, step;
    uint8_t style, shape;
    int next;
  };
  struct Key {
    const uint8_t* program;
    uint8_t phaseX, phaseY;
    float scaleX, scaleY, stroke0, stroke1;
    uint8_t italic;
    float cosine, sine;
    bool operator==(const Key& o) const;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Span {
    uint32_t first, count;
  };

  void Rasterise(const uint8_t* program, int32_t fx, int32_t fy, int32_t px, int32_t py, std::vector<Run>* record);
  void AddSegment(float x0, float y0, float x1, float y1);
  void AddStroke(int layer, float x0, float y0, float x1, float y1);
  void AddEdge(float x0, float y0, float x1, float y1, uint8_t style, uint8_t shape);
  void WriteSpan(int layer, int32_t a, int32_t b);
  void EmitRow(int32_t rowY, int32_t px, int32_t py, std::vector<Run>* record);
  void EmitRun(const Run& run, int32_t px, int32_t py);
  void WritePixels(int32_t x0, int32_t x1, int32_t y, uint32_t colour);
  void FlushBatch();
  void Release();
  static int LayerOf(int style);

  // Style colours, per-layer ramps of 32 alpha levels.
  uint32_t styleColour_[256] = {};
  uint32_t partial_[256][4] = {};
  uint32_t ramp_[4][32] = {};

  // Program state while rasterising.
  std::vector<Edge> edges_;
  int colours_ = 0, shape_ = 2, styleBase_ = 0;
  uint8_t fill_[2] = {0, 0};
  float minY_ = 0, maxY_ = 0;

  // Coverage differences, one row per layer, with spare entries past the end.
  static constexpr int kRowPixels = 3200, kOriginPixel = 1600;
  std::vector<int16_t> coverage_[4];
  bool dirty_[4] = {};
  int touchedLo_ = kRowPixels, touchedHi_ = -1;

  // Origin and target.
  int32_t originX_ = 0, originY_ = 0, phaseX_ = 0, phaseY_ = 0;
  std::shared_ptr<TTexture> target_;
  uint32_t* pixels_ = nullptr;
  int32_t width_ = 0, height_ = 0, pitch_ = 0;

  // Renderer batch.
  int batchSize_ = 256;
  std::vector<TTLVertex> batch_;
  TVertexSet vertexSet_;
  float offsetStartX_ = 0.25f, offsetEndX_ = 0.25f, offsetY_ = 0.25f;
  bool calibrated_ = false;

  // Run cache.
  std::unordered_map<Key, Span, KeyHash> cache_;
  std::vector<Run> runs_;
};

// The process's rasteriser, made on first use.
TQxMiniVecDraw& GetMiniVecDraw();
void DestroyMiniVecDraw();
