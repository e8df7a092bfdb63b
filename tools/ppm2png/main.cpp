// ppm2png IN.ppm OUT.png [WxH]
// Converts a binary PPM (P6, 8 bits per channel), as the end-to-end harness
// writes its frames, into a PNG; with WxH the picture is first reduced by
// averaging the source pixels under each target pixel (no upscaling).
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Holds an image as tightly packed rows of 8-bit R, G, B triples, top row first, so pixel (x, y)
// starts at byte (y * width + x) * 3 and rgb.size() is width * height * 3.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// Skips blanks and '#' comments between header fields.
bool ReadHeaderNumber(std::istream& in, int& value) {
  // Leaves the stream at the first character of the next field. At end of input peek returns EOF,
  // the loop stops and the extraction below fails, so a short header yields false.
  for (;;) {
    int c = in.peek();
    if (c == '#') {
      std::string line;
      std::getline(in, line);
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      in.get();
    } else {
      break;
    }
  }
  return static_cast<bool>(in >> value);
}

bool ReadPpm(const std::string& path, Picture& pic) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "ppm2png: cannot open " << path << "\n";
    return false;
  }
  char magic[2] = {0, 0};
  in.read(magic, 2);
  int maxValue = 0;
  if (magic[0] != 'P' || magic[1] != '6' || !ReadHeaderNumber(in, pic.width) ||
      !ReadHeaderNumber(in, pic.height) || !ReadHeaderNumber(in, maxValue)) {
    std::cerr << "ppm2png: " << path << " is not a binary PPM\n";
    return false;
  }
  // Only maxval 255 is accepted, so every sample is exactly one byte and the raster can be read in
  // one block. The 16384 cap keeps width * height * 3 within size_t and streamsize.
  if (pic.width <= 0 || pic.height <= 0 || pic.width > 16384 || pic.height > 16384 || maxValue != 255) {
    std::cerr << "ppm2png: " << path << ": unsupported size " << pic.width << "x" << pic.height
              << " or depth " << maxValue << "\n";
    return false;
  }
  in.get();  // the single blank after the header
  pic.rgb.resize(static_cast<size_t>(pic.width) * pic.height * 3);
  in.read(reinterpret_cast<char*>(pic.rgb.data()), static_cast<std::streamsize>(pic.rgb.size()));
  // gcount is the number of bytes the block read actually delivered. Anything short of the full
  // raster counts as truncation, while extra trailing bytes are ignored.
  if (in.gcount() != static_cast<std::streamsize>(pic.rgb.size())) {
    std::cerr << "ppm2png: " << path << " is truncated\n";
    return false;
  }
  return true;
}

Picture Reduce(const Picture& src, int w, int h) {
  Picture dst;
  dst.width = w;
  dst.height = h;
  dst.rgb.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    // Source rows [y0, y1) feed target row y, and max keeps at least one row. Example: height 10
    // reduced to 4 gives rows 0-1, 2-4, 5-6 and 7-9.
    const int y0 = y * src.height / h, y1 = std::max(y0 + 1, (y + 1) * src.height / h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * src.width / w, x1 = std::max(x0 + 1, (x + 1) * src.width / w);
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += src.rgb[(static_cast<size_t>(sy) * src.width + sx) * 3 + c];
      // n is the block's pixel count. Adding n / 2 before dividing rounds the average to nearest,
      // e.g. sum 5 over n 2 gives 3.
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; ++c)
        dst.rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<unsigned char>((sum[c] + n / 2) / n);
    }
  }
  return dst;
}

bool WritePng(const std::string& path, const Picture& pic) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::cerr << "ppm2png: cannot write " << path << "\n";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back here, so this branch handles both a failed allocation
  // and any later write error, freeing the structs and closing the file.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::cerr << "ppm2png: writing " << path << " failed\n";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, pic.width, pic.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Level 9 is zlib's strongest compression; it changes only file size and speed, not the pixels.
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  // Rows are fed in order, each width * 3 bytes taken straight from the raster, matching the 8-bit
  // RGB non-interlaced header.
  for (int y = 0; y < pic.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&pic.rgb[static_cast<size_t>(y) * pic.width * 3]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // fclose's result is returned so a failed final flush still counts as a write failure.
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means bad usage and 1 a failed read or write.
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: ppm2png IN.ppm OUT.png [WxH]\n";
    return 2;
  }
  Picture pic;
  if (!ReadPpm(argv[1], pic)) return 1;
  if (argc == 4) {
    int w = 0, h = 0;
    // The size must parse as two integers and fit inside the source, so Reduce only ever shrinks;
    // an equal size copies each pixel unchanged.
    if (std::sscanf(argv[3], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > pic.width || h > pic.height) {
      std::cerr << "ppm2png: size " << argv[3] << " must be WxH no larger than " << pic.width << "x"
                << pic.height << "\n";
      return 2;
    }
    pic = Reduce(pic, w, h);
  }
  return WritePng(argv[2], pic) ? 0 : 1;
}
