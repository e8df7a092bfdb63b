/*
 * Default bodies for the display host: a millisecond clock, sleeping, an in-memory settings map,
 * process exit, and reading and writing the display settings file. GetDisplayHost returns the host
 * stored by SetDisplayHost, or a function-local default instance while none is stored or after a
 * null one is set.
 */
#include "core/graphics/displayhandlerhost.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/files/datanames.h"
#include "core/files/file.h"

namespace {

TDisplayHost* gHost = nullptr;

}  // namespace

uint32_t TDisplayHost::GetTime() {
  using namespace std::chrono;
  // The start point is fixed on the first call, so times count from then and wrap after about 49.7
  // days of uint32 milliseconds.
  static const steady_clock::time_point start = steady_clock::now();
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void TDisplayHost::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string TDisplayHost::GetSetting(const std::string& key, const std::string& defaultValue) {
  auto it = settings_.find(key);
  return it == settings_.end() ? defaultValue : it->second;
}

void TDisplayHost::SetSetting(const std::string& key, const std::string& value) { settings_[key] = value; }

bool TDisplayHost::GetSettingFlag(const std::string& key) {
  const std::string v = GetSetting(key, "");
  // A flag is set only when the value parses as a nonzero decimal number: "1" and "12" are true,
  // while "", "0" and "yes" are false.
  return !v.empty() && std::strtol(v.c_str(), nullptr, 10) != 0;
}

void TDisplayHost::ExitProcess(int code) { std::exit(code); }

bool TDisplayHost::ReadDisplaySettings(std::string& text) {
  const TOwnFiles own;
  return FileReadAll("common:display.xml", text, kFileReadText, 1u << 16);
}

bool TDisplayHost::WriteDisplaySettings(const std::string& text) {
  TFile file;
  if (!file.Open("common:display.xml", kFileWriteText)) return false;
  return file.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
}

TDisplayHost& GetDisplayHost() {
  static TDisplayHost fallback;
  return gHost ? *gHost : fallback;
}

void SetDisplayHost(TDisplayHost* host) { gHost = host; }
