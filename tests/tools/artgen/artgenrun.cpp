/*
 * Runs the built artgen through the shell with its error output dropped, and reads a PNG it wrote
 * back into a decoded image.
 */
#include "tests/tools/artgen/artgenrun.h"

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int Artgen(const std::string& arguments) {
  // The arguments go into the shell line unquoted, so callers quote paths themselves.
  const std::string command = std::string(QX_BINARY_DIR) + "/bin/artgen " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool LoadPng(const std::string& file, TDecodedImage& image) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMemoryImageSource source(bytes.data(), bytes.size());
  // A missing or empty file gives no bytes and fails here before DecodePng is tried.
  return !bytes.empty() && DecodePng(source, image);
}
