#pragma once
// Picture files (the demo's own, or ones a test wrote) decoded for the
// checks that look at their pixels.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/graphics/imagedecode.h"

// A file's bytes; empty when it cannot be read.
inline std::vector<uint8_t> PictureFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A PNG file decoded; false when it is missing or not a PNG that decodes.
inline bool DecodePngFile(const std::filesystem::path& file, TDecodedImage& image) {
  const std::vector<uint8_t> bytes = PictureFileBytes(file);
  if (bytes.empty()) return false;
  TMemoryImageSource source(bytes.data(), bytes.size());
  return DecodePng(source, image);
}

// A PNG file's width and height; false when it cannot be decoded.
inline bool PngSize(const std::filesystem::path& png, int& w, int& h) {
  TDecodedImage image;
  if (!DecodePngFile(png, image)) return false;
  w = image.width, h = image.height;
  return true;
}

// A PNG or JPEG file decoded, the kind told by its first bytes; false when
// it is missing or does not decode.
inline bool DecodePictureFile(const std::filesystem::path& file, TDecodedImage& image) {
  const std::vector<uint8_t> bytes = PictureFileBytes(file);
  if (bytes.size() < 8) return false;
  TMemoryImageSource source(bytes.data(), bytes.size());
  return bytes[0] == 0x89 ? DecodePng(source, image) : DecodeJpeg(source, image);
}
