// Runs the built artgen and reads back the PNG it wrote, for the artgen tests.
#pragma once

#include <string>

#include "core/graphics/imagedecode.h"

// artgen with these arguments; its exit code, or -1 when it did not exit.
int Artgen(const std::string& arguments);

// Decodes a PNG file; false when it is missing or not a PNG.
bool LoadPng(const std::string& file, TDecodedImage& image);
