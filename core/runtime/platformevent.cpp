/*
 * Maps Windows virtual-key codes to the framework's key codes. The listed codes become the cursor
 * and editing constants or punctuation characters. Any other code is returned unchanged.
 */
#include "core/runtime/platformevent.h"

int32_t TranslateVirtualKey(int32_t vk) {
  switch (vk) {
    case 0x26: return kKeyUp;
    case 0x28: return kKeyDown;
    case 0x25: return kKeyLeft;
    case 0x27: return kKeyRight;
    case 0x2D: return kKeyInsert;
    case 0x21: return kKeyPageUp;
    case 0x22: return kKeyPageDown;
    case 0x2E: return kKeyDelete;
    case 0x6A: return '*';
    case 0x6B:
    case 0xBB: return '+';
    case 0x6C: return 10;
    case 0x6D:
    case 0xBD: return '-';
    case 0x6E:
    case 0xBE: return '.';
    case 0x6F:
    case 0xBF: return '/';
    case 0xBA: return ';';
    case 0xBC: return ',';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: break;
  }
  // The ten-code range maps to digit characters, for example 0x63 gives '3'.
  if (vk >= 0x60 && vk <= 0x69) return '0' + (vk - 0x60);
  return vk;
}
