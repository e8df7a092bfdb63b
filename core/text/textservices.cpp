/*
 * Wires the text system into the platform services. The renderer-reset hook is wrapped so the
 * rasteriser calibrates its lines once a device exists. The vector-draw teardown drops the
 * overlay's block and then destroys the rasteriser. The statistics overlay draws through one
 * lazily made block.
 */
#include "core/text/textservices.h"

#include "core/graphics/displayhandler.h"
#include "core/graphics/renderer.h"
#include "core/runtime/services.h"
#include "core/text/qxminivecdraw.h"
#include "core/text/textblock.h"

namespace {

bool HasDevice() {
  TRenderer* renderer = PeekRenderer();
  return renderer && renderer->Backend().GetDevice();
}

// The statistics overlay's text: red 16-pixel mark-up in a 512-pixel square.
std::unique_ptr<TTextBlock>& OverlayBlock() {
  static std::unique_ptr<TTextBlock> block;
  return block;
}

void DrawOverlayText(const std::string& markup) {
  std::unique_ptr<TTextBlock>& block = OverlayBlock();
  if (!block) block = CreateTextBlock(TSharedString(), 512, 512, 0, TSharedString(), 16, TRgbaColor(1, 0, 0, 1));
  if (!block) return;
  const TSharedString text(markup.c_str());
  // Comparing first skips a new layout each frame while the overlay text is unchanged.
  if (!(block->GetText() == text)) block->SetText(text);
  DrawTextInRect(block.get(), TPixelRect(0, 0, 512, 512), 1.0f, 0, 1.0f, false, nullptr);
}

}  // namespace

void InstallOverlayText() { SetOverlayTextDrawer(&DrawOverlayText); }

void InstallTextServices(TPlatformServices& services) {
  auto reset = services.resetRenderer;
  services.resetRenderer = [reset](int width, int height, bool fullScreen) {
    // The earlier hook runs first so that a device made by the reset is seen by the check.
    if (reset) reset(width, height, fullScreen);
    if (HasDevice() && !GetMiniVecDraw().IsCalibrated()) GetMiniVecDraw().CalibrateLines();
  };
  services.destroyVectorDraw = [] {
    OverlayBlock().reset();
    DestroyMiniVecDraw();
  };
  InstallOverlayText();
}
