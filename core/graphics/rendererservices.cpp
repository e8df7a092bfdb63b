#include "core/graphics/rendererservices.h"

#include "core/graphics/displayhandler.h"
#include "core/graphics/renderer.h"
#include "core/runtime/services.h"

void InstallRendererServices(TPlatformServices& services) {
  services.createRenderer = [] { GetRenderer(); };
  services.destroyRenderer = [] { DestroyRenderer(); };
  services.resetRenderer = [](int width, int height, bool fullScreen) {
    TRenderer* renderer = GetRenderer();
    const bool first = !renderer->Backend().GetDevice();
    renderer->Backend().SetDisplay(width, height, fullScreen);
    // The pixel-centre calibration needs a device, so it runs once the first mode is set.
    if (first && renderer->Backend().GetDevice()) renderer->Backend().TestRenderTarget();
  };
}
