/*
 * Holds one close-up screen's settings, read from its XML element, together with the overlay and
 * light mask built from them. Load fills the fields. When a shadow overlay parses, Load hides it
 * at once and builds the light mask from it. BuildLightMask can run again later to remake the mask
 * from the same overlay.
 */
#include "game/play/screens/gamescreen.h"

#include <tinyxml.h>

#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "game/data/xmldocs.h"
#include "game/pictures/pictsmall.h"
#include "game/play/screens/lightmask.h"
#include "game/ui/shadowoverlay.h"
#include "game/play/tools/tool.h"
#include "game/ui/cursormanager.h"

GameScreen_t::GameScreen_t()
    : gameCursor(CursorManager_t::GetDefaultCursorName()), switchCursor(CursorManager_t::GetDefaultCursorName()) {}

GameScreen_t::~GameScreen_t() = default;

void GameScreen_t::Load(const TiXmlElement& e) {
  if (const char* value = e.Attribute("gameCursor")) gameCursor = value;
  if (const char* value = e.Attribute("switchCursor")) switchCursor = value;
  ReadIntAttr(&e, "x", x);
  ReadIntAttr(&e, "y", y);
  ReadIntAttr(&e, "w", w);
  ReadIntAttr(&e, "h", h);
  ReadIntAttr(&e, "dx", dx);
  ReadIntAttr(&e, "dy", dy);
  // Only an exact 1 makes the screen round; a missing attribute or any other integer leaves it
  // square.
  int32_t circle = 0;
  ReadIntAttr(&e, "CircleClip", circle);
  round = circle == 1;
  // A missing needTool counts as 1, so by default the screen needs a tool and gets the frame ring;
  // both flags come from the same test.
  int32_t needTool = 1;
  ReadIntAttr(&e, "needTool", needTool);
  needsTool = frameRing = needTool == 1;
  ReadIntAttr(&e, "MaxIndNotShadowImage", maxIndNotShadowImage);
  if (const char* value = e.Attribute("toolIdForObjSelect")) toolIdForObjSelect = value;
  if (const char* value = e.Attribute("sound")) sound = value;
  if (const char* descriptor = e.Attribute("shadowScreen")) {
    auto shade = std::make_unique<ShadowOverlay_t>();
    if (shade->Load(descriptor)) {
      shade->HideAtOnce();
      overlay = std::move(shade);
      // The mask needs the overlay's full alpha, so it is built only after the overlay is kept.
      BuildLightMask();
    } else {
      LogPrintf("ERROR: ScreenInfo: shadowScreen '%s' does not parse; the screen is not darkened", descriptor);
    }
  }
}

void GameScreen_t::BuildLightMask() {
  if (!overlay) return;
  // lightAlpha is filled only for round screens; square ones pass null.
  lightMask = CreateLightMask(overlay->GetFullAlpha(), round ? &lightAlpha : nullptr);
}

// Example: with x=10 and w=100, px 10.5 and 109.9 are inside, but 10 and 110 are not.
bool GameScreen_t::ContainsStrictly(float px, float py) const {
  return static_cast<float>(x) < px && px < static_cast<float>(x + w) && static_cast<float>(y) < py &&
         py < static_cast<float>(y + h);
}

TPixelRect GameScreenRect(const GameScreen_t& screen) { return screen.GetRect(); }
