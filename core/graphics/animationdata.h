#pragma once
// The frames of a sprite sheet and the two file forms they are read from: an
// XML description and the binary ".anm" file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "core/base/xform.h"

class TXmlNode;

struct TAnimationAnchor {
  TSharedString name;
  int32_t x = 0;
  int32_t y = 0;
};

struct TAnimationFrame {
  // Value of transform[0] that means "no transform".
  static constexpr float kNoTransform = -10000000.0f;

  TSharedString name;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t regX = 0, regY = 0;
  std::vector<TAnimationAnchor> anchors;
  // a, b, c, d, e, f: the rows (a, b, 0), (c, d, 0), (e, f, 1).
  float transform[6] = {kNoTransform, 0, 0, 0, 0, 0};
  float alpha = 1.0f;

  bool HasTransform() const { return transform[0] != kNoTransform; }
  TXform3x3 GetTransform() const;
  TPixelRect GetRect() const { return TPixelRect(x, y, x + width, y + height); }
};

struct TAnimationData {
  TSharedString name;
  TSharedString source;
  TSharedString fileName;
  TSharedString imageName;
  TSharedString maskName;
  TSharedString folder;
  TSharedString script;
  int32_t maxFrameWidth = 0, maxFrameHeight = 0;
  int32_t currentFrame = 0;
  int32_t regX = 0, regY = 0, width = 0, height = 0;
  std::vector<TAnimationFrame> frames;

  int32_t GetFrameCount() const { return int32_t(frames.size()); }
  // The current frame, or null when it is not a frame index.
  const TAnimationFrame* GetCurrentFrame() const;
};

// "function DoAnim()" with delay(60) and the list of all frames.
TSharedString MakeDefaultAnimationScript(int32_t frameCount);

// Readers. Both fill `data` (whose fileName names the file in log lines) and
// log why they fail; a failed read may leave the record partly filled.
// `document` holds the parsed file's top-level elements.
bool ReadAnimationXml(const TXmlNode& document, TAnimationData& data);
bool ReadAnimationBinary(const uint8_t* bytes, size_t size, TAnimationData& data);
