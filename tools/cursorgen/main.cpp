// Draws the demo's cursor pictures: a pointer arrow, footprints and the
// invisible picture, on the magenta key that marks transparent cursor pixels
// (also transparent by alpha). "key" turns a picture drawn with alpha into
// such a picture: a cursor is set in the slot that keys magenta and draws
// every other pixel opaque, so what lies outside the shape must be magenta.
//   cursorgen OUT.png arrow|footsteps|empty [--size N] [--color RRGGBB]
//   cursorgen OUT.png key IN.png
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Point {
  double x, y;
};

// The key: magenta, and fully transparent, so a cursor picture drawn as an
// ordinary texture (a named cursor) shows no magenta box either.
constexpr uint32_t kKey = 0x00FF00FF;
// Pixels under this alpha lie outside the shape.
constexpr uint32_t kShapeAlpha = 128;

struct Picture {
  int size = 32;  // width
  int height = 32;
  std::vector<uint32_t> argb;  // 0xAARRGGBB
  explicit Picture(int n) : size(n), height(n), argb(static_cast<size_t>(n) * n, kKey) {}
  Picture(int w, int h) : size(w), height(h), argb(static_cast<size_t>(w) * h, kKey) {}
  uint32_t& At(int x, int y) { return argb[static_cast<size_t>(y) * size + x]; }
  uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * size + x]; }
};

bool Inside(const std::vector<Point>& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Fills a shape given by a test of pixel centres, with a one-pixel dark outline.
template <typename Test>
void FillOutlined(Picture& p, Test inside, uint32_t fill, uint32_t outline) {
  std::vector<uint8_t> mask(p.argb.size());
  for (int y = 0; y < p.size; ++y)
    for (int x = 0; x < p.size; ++x) mask[static_cast<size_t>(y) * p.size + x] = inside(x + 0.5, y + 0.5);
  auto on = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < p.size && y < p.size && mask[static_cast<size_t>(y) * p.size + x];
  };
  for (int y = 0; y < p.size; ++y)
    for (int x = 0; x < p.size; ++x) {
      if (!on(x, y)) continue;
      const bool edge = !on(x - 1, y) || !on(x + 1, y) || !on(x, y - 1) || !on(x, y + 1);
      p.At(x, y) = 0xFF000000u | (edge ? outline : fill);
    }
}

void DrawArrow(Picture& p, uint32_t colour) {
  const double s = p.size / 22.0;
  std::vector<Point> arrow = {{0.5, 0.5}, {0.5, 17}, {4.5, 13.2}, {7.6, 20.5}, {10.6, 19.2},
                              {7.6, 12.2}, {13, 12.2}};
  for (Point& q : arrow) q = {q.x * s, q.y * s};
  FillOutlined(p, [&](double x, double y) { return Inside(arrow, x, y); }, colour, 0x101010);
}

void DrawFootsteps(Picture& p, uint32_t colour) {
  const double n = p.size;
  auto foot = [&](double cx, double cy, double x, double y) {
    const double sole = std::pow((x - cx) / (n * 0.12), 2) + std::pow((y - cy) / (n * 0.2), 2) <= 1.0;
    const double heel = std::pow((x - cx) / (n * 0.09), 2) + std::pow((y - cy - n * 0.3) / (n * 0.1), 2) <= 1.0;
    return sole || heel;
  };
  FillOutlined(p, [&](double x, double y) { return foot(n * 0.3, n * 0.45, x, y) || foot(n * 0.7, n * 0.25, x, y); },
               colour, 0x2A1A0A);
}

bool WritePng(const std::string& path, const Picture& p) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, p.size, p.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(p.size) * 4);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.size; ++x) {
      const uint32_t c = p.At(x, y);
      row[x * 4] = c >> 16 & 255;
      row[x * 4 + 1] = c >> 8 & 255;
      row[x * 4 + 2] = c & 255;
      row[x * 4 + 3] = c >> 24;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool ReadPng(const std::string& path, Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  p = Picture(static_cast<int>(image.width), static_cast<int>(image.height));
  return png_image_finish_read(&image, nullptr, p.argb.data(), 0, nullptr) != 0;
}

// Outside the shape becomes the key; inside, a colour that happens to be
// the key's is moved just off it, so that it is still drawn.
void KeyOutside(Picture& p) {
  for (uint32_t& c : p.argb) {
    const uint32_t a = c >> 24, r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    if (a < kShapeAlpha) {
      c = kKey;
    } else if (r > 247 && g == 0 && b > 247) {
      c = a << 24 | 247u << 16 | 247u;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: cursorgen OUT.png arrow|footsteps|empty [--size N] [--color RRGGBB]\n"
                 "       cursorgen OUT.png key IN.png\n");
    return 2;
  }
  const std::string out = argv[1], kind = argv[2];
  if (kind == "key") {
    Picture p(1);
    if (argc < 4 || !ReadPng(argv[3], p)) {
      std::fprintf(stderr, "cursorgen: cannot read %s\n", argc < 4 ? "(no picture given)" : argv[3]);
      return 1;
    }
    KeyOutside(p);
    if (!WritePng(out, p)) {
      std::fprintf(stderr, "cursorgen: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }
  int size = 32;
  uint32_t colour = kind == "footsteps" ? 0x8B5A2B : 0xFFFFFF;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--size") size = std::atoi(argv[i + 1]);
    else if (a == "--color") colour = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 16)) & 0xFFFFFF;
  }
  if (size < 8 || size > 256) {
    std::fprintf(stderr, "cursorgen: size must be 8 to 256\n");
    return 2;
  }
  Picture p(size);
  if (kind == "arrow") {
    DrawArrow(p, colour);
  } else if (kind == "footsteps") {
    DrawFootsteps(p, colour);
  } else if (kind != "empty") {
    std::fprintf(stderr, "cursorgen: unknown picture %s\n", kind.c_str());
    return 2;
  }
  if (!WritePng(out, p)) {
    std::fprintf(stderr, "cursorgen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
