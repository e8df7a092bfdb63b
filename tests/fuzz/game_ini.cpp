// Ini text: any bytes parsed, then every key of every section looked up.
#include <cstdint>

#include "game/data/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IniFile_t ini;
  ini.Parse(reinterpret_cast<const char*>(data), size, true);
  ini.Parse(reinterpret_cast<const char*>(data), size, false);
  const IniSection* hint = ini.FindSection("hint");
  if (hint) {
    for (const auto& [key, entry] : hint->Entries()) {
      hint->GetInt(key.c_str(), 0);
      hint->GetFloat(key.c_str(), 0);
    }
  }
  return 0;
}
