#include "core/text/textservices.h"

#include "core/graphics/displayhandler.h"
#include "core/graphics/renderer.h"
#include "core/platform/services.h"
#include "core/text/qxminivecdraw.h"

namespace {

bool HasDevice() {
  TRenderer* renderer = PeekRenderer();
  return renderer && renderer->Backend().GetDevice();
}

}  // namespace

void InstallTextServices(TPlatformServices& services) {
  auto reset = services.resetRenderer;
  services.resetRenderer = [reset](int width, int height) {
    if (reset) reset(width, height);
    if (HasDevice() && !GetMiniVecDraw().IsCalibrated()) GetMiniVecDraw().CalibrateLines();
  };
  services.destroyVectorDraw = [] { DestroyMiniVecDraw(); };
}
