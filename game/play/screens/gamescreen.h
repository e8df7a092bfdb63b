#pragma once
// One close-up ("hot-spot") screen of a location: a panel that opens over
// the scene when the player clicks a picture whose switch_to_screen names
// it. The screen set (gamescreenset.h) owns the records; tools read them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/rect.h"

class PictSmall_t;
class ShadowOverlay_t;
class TTexture;
class TiXmlElement;

class GameScreen_t {
 public:
  GameScreen_t();
  ~GameScreen_t();
  GameScreen_t(const GameScreen_t&) = delete;
  GameScreen_t& operator=(const GameScreen_t&) = delete;

  // Reads the keys of a "screen" element; absent or non-integer values keep
  // their defaults. A "shadowScreen" overlay is shown at once and gets its
  // light mask.
  void Load(const TiXmlElement& element);
  // Builds the light mask (and, on a round screen, the table of its alphas)
  // from the overlay; nothing without an overlay.
  void BuildLightMask();

  // The screen's rectangle on the display.
  TPixelRect GetRect() const { return TPixelRect(x, y, x + w, y + h); }
  // Edges excluded, as the tools test the pointer.
  bool ContainsStrictly(float px, float py) const;

  std::string gameCursor;
  std::string switchCursor;
  int32_t dx = 0, dy = 0, x = 0, y = 0, w = 0, h = 0;
  std::unique_ptr<ShadowOverlay_t> overlay;
  // The flash light's mask: kLightMaskSize square, transparent in the middle.
  std::shared_ptr<TTexture> lightMask;
  // The mask's alpha per texel, row by row; only round screens with an overlay.
  std::vector<int32_t> lightAlpha;
  // Not owned: the picture set owns them.
  std::vector<PictSmall_t*> pictures;
  int32_t maxIndNotShadowImage = -1;
  std::string toolIdForObjSelect;
  bool hasItems = false;
  std::string sound;
  bool round = false;
  bool needsTool = true;
  bool frameRing = true;
  // The frame ring picture's pixels before clipping, so that clipping again
  // after a device restore darkens it only once.
  std::vector<uint32_t> ringSource;
};
