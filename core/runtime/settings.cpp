#include "core/runtime/settings.h"

#include <cstring>

#include "core/runtime/platform.h"

TSettingsMap& GetSettingsMap() {
  static TSettingsMap map;
  return map;
}

bool GetSettingFlag(const TSharedString& key) { return TPlatform::GetSetting(key, TSharedString()).ToInt() != 0; }

const TSettingInfo kKnownSettings[kKnownSettingCount] = {
    {"cheatmode", ""},         {"downloadurl", ""},       {"computerid", ""},
    {"firstpeek", "0"},        {"installkey", ""},        {"buildtag", ""},
    {"gamename", ""},          {"publisher", ""},         {"version", ""},
    {"encryptionkey", ""},     {"hiscorelocal", ""},      {"hiscoreanon", ""},
    {"flashmajorversion", ""}, {"hittestchildren", "0"},  {"fixbuttonmask", "0"},
    {"animatedparticles", "0"}, {"vsync", ""},            {"monitorfrequency", ""},
    {"textspriterender", ""},  {"utf8mode", "0"},         {"automergemask", "0"},
    {"overlaymouse", "0"},     {"verbosedebug", "0"},     {"qxgamehandle", ""},
    {"qxgamemodename", ""},    {"qxgamemedalname", ""},   {"fpuprecision", "0"},
    {"keepogguncompressed", "0"}, {"softwaretextureculling", "0"}, {"largevramusage", "0"},
};

const TSettingInfo kOtherSettings[] = {
    {"memorymax", "100000000"},
    {"texturememorymax", "100000000"},
    {"stringtest", ""},
    {"utf8modeinit", ""},
    {"activex", ""},
    {"hwnd", ""},
    {"startupdir", ""},
    {"cheatcode", ""},
    {"legacylinewrap", ""},
    {"viewportscale", ""},
    {"dxbroken", ""},
    {"brokenindexedverts", ""},
    {"lpsonescript", "0"},
    {"current_sprite_count", ""},
    {"texture_ram_allocated", ""},
    {"max_texture_ram_allocated", ""},
};
const int kOtherSettingCount = static_cast<int>(sizeof kOtherSettings / sizeof kOtherSettings[0]);

const char* GetSettingDefault(const char* key) {
  if (!key) return "";
  for (const TSettingInfo& s : kKnownSettings)
    if (std::strcmp(s.key, key) == 0) return s.defaultValue;
  for (int i = 0; i < kOtherSettingCount; ++i)
    if (std::strcmp(kOtherSettings[i].key, key) == 0) return kOtherSettings[i].defaultValue;
  return "";
}
