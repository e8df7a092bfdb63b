/*
 * Keeps one service table in a function-local static, made on first use and shared by every
 * caller.
 */
#include "core/platform/services.h"

TPlatformServices& GetPlatformServices() {
  static TPlatformServices services;
  return services;
}
