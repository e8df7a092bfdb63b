#include "core/platform/basicappobject.h"
#include "core/platform/services.h"
#include "core/sound/soundservices.h"

void InstallFrameworkServices(TPlatformServices& services) {
  services.createAppObject = [](const std::string&, bool) -> std::unique_ptr<TAppObject> {
    return std::make_unique<TBasicAppObject>();
  };
  InstallSoundServices(services);
}
