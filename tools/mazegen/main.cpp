// mazegen: the quarter pictures of the demo's hedge maze (the grid-walk
// mini-game), drawn from the game's fixed maze and cell bounds so no binary
// is committed.
//
//   mazegen OUT.png QUARTER [--size WxH]
//       quarter 0 top left, 1 top right, 2 bottom left, 3 bottom right of a
//       field of WxH (834x768 by default): sandy paths between clipped hedges
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Maps each field pixel to a maze cell through the column and row bound tables, colours hedge
// cells as noisy greens darkened near paths and path cells as pebbled sand, and writes one quarter
// of the field as an 8-bit RGBA PNG. kMaze holds 15 rows of 15 cells, '#' for hedge and '.' for
// path, indexed by row and then column.
const char* const kMaze[15] = {
    "########..#####", "##.......###..#", "##.##########.#", "##.##########.#", "##.........##.#",
    "#####.#######.#", "#####.#######.#", "#####.#######.#", "#####.#######.#", "#.............#",
    "#.#######.#####", "#.#######.#####", "#.#######.#####", "#.............#", "###############",
};
// Sixteen ascending left edges in field pixels; Cell reads only the first 15, and pixels past the
// last read edge fall in the last cell.
const int kColumns[16] = {0, 57, 105, 175, 215, 257, 322, 383, 450, 512, 555, 597, 658, 727, 786, 1024};
const int kRows[16] = {0, 88, 132, 198, 268, 317, 351, 391, 433, 481, 521, 569, 622, 665, 696, 768};

// Returns the last i with bounds[i] < v: for columns v = 57 gives 0 and v = 58 gives 1; any v of 0
// or below, as from the edge probes, gives 0.
int Cell(const int* bounds, int v) {
  int c = 0;
  for (int i = 0; i < 15; ++i) {
    if (bounds[i] < v) c = i;
  }
  return c;
}

// A small repeatable noise in 0..1.
float Noise(int x, int y) {
  // Multiplies wrap modulo 2^32 on unsigned values, so the hash is the same on every run; its low
  // 16 bits over 65535 land in 0..1.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

bool Wall(int x, int y) {
  const int c = Cell(kColumns, x), r = Cell(kRows, y);
  return kMaze[r][c] == '#';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mazegen OUT.png QUARTER [--size WxH]\n");
    return 2;
  }
  int fieldW = 834, fieldH = 768;
  for (int i = 3; i + 1 < argc; ++i) {
    // Only a --size followed by a value is read; a value not of the form WxH ends with status 2,
    // and other arguments are ignored.
    if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &fieldW, &fieldH) != 2) return 2;
  }
  const int quarter = std::atoi(argv[2]);
  if (quarter < 0 || quarter > 3 || fieldW < 2 || fieldH < 2) return 2;
  const int w = fieldW / 2, h = fieldH / 2;
  // A quarter is half the field, rounded down: 834 wide gives w = 417 and left 0 or 417; an odd
  // width drops its last column.
  const int left = (quarter & 1) ? fieldW / 2 : fieldW / 2 - w;
  const int top = (quarter & 2) ? fieldH / 2 : fieldH / 2 - h;
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int fx = left + x, fy = top + y;
      float r, g, b;
      if (Wall(fx, fy)) {
        // Hedge: leafy greens, darker towards the path edges.
        const float leaf = Noise(fx / 3, fy / 3) * 0.6f + Noise(fx, fy) * 0.4f;
        r = 30 + 30 * leaf;
        g = 80 + 70 * leaf;
        b = 30 + 25 * leaf;
        bool edge = false;
        // A hedge pixel with a path within 6 pixels in any of the four directions is darkened to
        // 60 percent.
        for (int d = 1; d <= 6 && !edge; ++d) {
          edge = !Wall(fx + d, fy) || !Wall(fx - d, fy) || !Wall(fx, fy + d) || !Wall(fx, fy - d);
        }
        if (edge) r *= 0.6f, g *= 0.6f, b *= 0.6f;
      } else {
        // Sand with pebbles.
        const float grain = Noise(fx, fy);
        r = 196 + 30 * grain;
        g = 170 + 26 * grain;
        b = 120 + 20 * grain;
        // Pebbles take about 3 percent of 4 by 4 pixel blocks, each darkened evenly.
        if (Noise(fx / 4 + 7, fy / 4 + 3) > 0.97f) r -= 50, g -= 50, b -= 45;
      }
      uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = uint8_t(std::clamp(r, 0.0f, 255.0f));
      p[1] = uint8_t(std::clamp(g, 0.0f, 255.0f));
      p[2] = uint8_t(std::clamp(b, 0.0f, 255.0f));
      p[3] = 255;
    }
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Every libpng error jumps back here, freeing the write struct and closing the file before exit
  // status 1.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return 1;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32_t(w), uint32_t(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &rgba[size_t(y) * size_t(w) * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return 0;
}
