#pragma once
// Pictures made by the imagegen tool for the graphics tests, with the pixels
// a decoder must deliver for them.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/core/files/tempfolder.h"

// Runs imagegen; `args` follow the output path. False when it failed.
inline bool MakeImage(const std::string& path, const std::string& args) {
  const std::string command = std::string(QX_BINARY_DIR) + "/bin/imagegen '" + path + "' " + args;
  return std::system(command.c_str()) == 0;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string data = TempFolder::ReadFile(path);
  return std::vector<uint8_t>(data.begin(), data.end());
}
