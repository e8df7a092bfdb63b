#pragma once
// The drawing parts of the diary book: the entry and exit effects of a page,
// the deformed mesh of a turning page and the photo pasted into the page that
// turns away.

#include <cstdint>

#include "core/base/vec.h"

class TiXmlElement;

// An entry or exit effect of the pages: alpha and scale from start to end
// over its time, and a page shift growing (or shrinking) with the time.
struct DiaryEffect_t {
  // Reads the element's attributes; absent or unreadable ones keep their defaults.
  explicit DiaryEffect_t(const TiXmlElement& element);
  DiaryEffect_t() = default;
  void Start() { running = time > 0; }
  void Update(float dt);
  TVec2 PageOffset() const;

  float alphaStart = 1, alphaEnd = 1, alpha = 1;
  float scaleStart = 1, scaleEnd = 1, scale = 1;
  bool running = false;
  float elapsed = 0;
  float time = 0;
  TVec2 coefTextMoveSpeed{1, 1};
  TVec2 coefImageMoveSpeed{1, 1};
  TVec2 pageMoveSpeed{0, 0};
  bool converselyCountTime = false;
};

struct DiaryVertex_t {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

constexpr int32_t kDiaryTurnVertices = 72;

// The turning page as a triangle list of 5 x 4 grid points. The first half
// (the right page) folds from flat onto its spine at the left; the second
// (the left page) unfolds from its spine at the right. t runs 0..1 in each
// half; w, h are the picture's size, surfaceW, surfaceH its texture's, and
// (left, top) the page's corner.
void BuildDiaryTurnMesh(DiaryVertex_t out[kDiaryTurnVertices], bool firstHalf, float t, float w, float h,
                        float surfaceW, float surfaceH, float left, float top);

// Copies the photo's pixels into the page at (ox, oy) where the page's pixel
// is see-through (alpha below 100); pixels outside the page are clipped.
// Pitches are in pixels.
void PastePhotoPixels(const uint32_t* photo, int32_t photoW, int32_t photoH, int32_t photoPitch, uint32_t* page,
                      int32_t pageW, int32_t pageH, int32_t pagePitch, int32_t ox, int32_t oy);
