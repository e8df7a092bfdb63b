/*
 * A function-local static, so the hooks exist before any part installs them.
 */
#include "core/runtime/services.h"

TPlatformServices& GetPlatformServices() {
  static TPlatformServices services;
  return services;
}
