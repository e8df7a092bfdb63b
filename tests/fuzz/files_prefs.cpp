// Preference records: any bytes as "user:prefs.dat", loaded without saving.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/files/filepath.h"
#include "core/files/log.h"
#include "core/files/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The folder is made once per process, named by pid, and serves as every file root, so the prefs
  // file written below sits where the loader looks.
  static const std::string folder = "/tmp/qx_fuzz_prefs_" + std::to_string(getpid());
  static bool ready = (SetLogFolder(nullptr), std::filesystem::create_directories(folder), true);
  (void)ready;
  ResetFileSystemForTests();
  SetFileRoots(folder, folder, folder);
  const std::string path = folder + "/prefs.dat";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  TPrefsConfig config;
  config.encryptionKey = "abcdefghIJKL";
  config.installKey = "/opt/game/";
  // The config stays the same on every run, so only the bytes on disk change from one input to the
  // next.
  TPrefs prefs(false, config);
  // Users run from -1 up to the announced count, capped at 8 so a huge count stays quick; a count
  // of 3 gives -1, 0, 1, 2.
  for (int u = -1; u < prefs.GetUserCount() && u < 8; ++u) {
    prefs.GetString("name", "", u);
    prefs.GetData("blob", nullptr, 0, u);
  }
  ResetFileSystemForTests();
  return 0;
}
