// Pack directories: any bytes as a pack file; every entry that opens must read
// within the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/files/filepath.h"
#include "core/files/packfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SetLogFolder(nullptr), true);
  (void)quiet;
  // The path is built once per process and carries its pid, so fuzzing processes running side by
  // side each write their own pack file.
  static const std::string path = "/tmp/qx_fuzz_pack_" + std::to_string(getpid()) + ".qxp";
  ResetFileSystemForTests();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  // The pack's directory goes into the path map; the loop below opens every name it now holds, in
  // binary and then in text mode.
  OpenPackFile(GetPathMap(), path);
  std::string key;
  char buf[256];
  for (const auto& [name, target] : GetPathMap()) {
    for (int mode : {kFileReadBinary, kFileReadText}) {
      TFile* file = FileOpen(name, mode);
      if (!file) continue;
      while (FileRead(file, buf, sizeof buf) > 0) {
      }
      // Each entry is first read to its end, then stepped back three bytes, ungot and read one
      // character, probing the edges around the entry's end.
      FileSeek(file, -3, kSeekCurrent);
      FileUnget(file);
      FileGetc(file);
      FileClose(file);
    }
  }
  // The file system is reset on both sides of each run, and the pack file is removed once nothing
  // is left open.
  ResetFileSystemForTests();
  std::remove(path.c_str());
  return 0;
}
