// streetgen: pictures for the demo's traffic junction game, drawn from
// numbers so no binary is committed.
//
//   streetgen OUT.png WxH map --vroads X1,X2,.. --hroads Y1,Y2,.. [--finish X,Y] [--seed N]
//       grass, houses and trees between asphalt roads with kerbs and dashed
//       centre lines; a chequered square at the finish
//   streetgen OUT.png WxH car --color RRGGBB
//       a car seen from above, pointing right
//   streetgen OUT.png WxH shadow
//       a soft dark blot for under a car
//   streetgen OUT.png WxH light --open vertical|horizontal [--hover]
//       a junction light: green bars along the open flow, red across it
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

// Straight (not premultiplied) colour with alpha, one byte per channel, in the order an RGBA PNG
// row expects.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Pixels are stored row-major from the top, and a new canvas is fully transparent. at() does no
// bounds checking, while Blend clips to the canvas.
struct Canvas {
  int w = 0, h = 0;
  std::vector<Rgba> px;
  Canvas(int w, int h) : w(w), h(h), px(size_t(w) * size_t(h)) {}
  Rgba& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
  // Blends a colour over the pixel with the given coverage.
  void Blend(int x, int y, Rgba c, float cover) {
    if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0) return;
    // Effective coverage includes the colour's own alpha, e.g. alpha 70 at full cover gives about
    // 0.27.
    cover = std::min(cover, 1.0f) * float(c.a) / 255.0f;
    Rgba& p = at(x, y);
    const float pa = float(p.a) / 255.0f;
    // Over compositing: the result alpha is the new coverage plus what shows of the old pixel.
    // Over opaque grass with cover 0.27 the alpha stays 1 and each channel becomes 0.27 * src +
    // 0.73 * dst. Over a transparent pixel the colour is taken as is, with alpha equal to cover.
    const float oa = cover + pa * (1 - cover);
    if (oa <= 0) return;
    auto mix = [&](uint8_t src, uint8_t dst) {
      return uint8_t(std::lround((float(src) * cover + float(dst) * pa * (1 - cover)) / oa));
    };
    p = {mix(c.r, p.r), mix(c.g, p.g), mix(c.b, p.b), uint8_t(std::lround(oa * 255))};
  }
  // A rounded rectangle with soft edges.
  void RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
    for (int y = int(y0) - 1; y <= int(y1) + 1; ++y) {
      for (int x = int(x0) - 1; x <= int(x1) + 1; ++x) {
        // Clamping the pixel centre into the rectangle shrunk by radius gives the nearest point of
        // the inner core. Its distance minus radius is the signed distance to the rounded edge,
        // negative inside.
        const float cx = std::clamp(float(x) + 0.5f, x0 + radius, x1 - radius);
        const float cy = std::clamp(float(y) + 0.5f, y0 + radius, y1 - radius);
        const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - radius;
        // Coverage 0.5 - d is full from half a pixel inside the edge and zero half a pixel
        // outside, giving a one-pixel soft edge. The loops run one pixel past the bounds to catch
        // it.
        Blend(x, y, c, 0.5f - d);
      }
    }
  }
  void Disc(float cx, float cy, float radius, Rgba c, float soft = 1.0f) {
    for (int y = int(cy - radius) - 2; y <= int(cy + radius) + 2; ++y) {
      for (int x = int(cx - radius) - 2; x <= int(cx + radius) + 2; ++x) {
        const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - radius;
        // soft widens the falloff. With soft 3, coverage runs from 1 at 1.5 pixels inside the
        // circle to 0 at 1.5 pixels outside, which stays within the loops' 2-pixel margin.
        Blend(x, y, c, 0.5f - d / soft);
      }
    }
  }
};

Rgba Hex(const std::string& s, uint8_t alpha = 255) {
  // Reads RRGGBB as one hexadecimal number and takes bits 16-23, 8-15 and 0-7, e.g. 102030 gives
  // 0x10, 0x20, 0x30. Text that does not parse gives black.
  const unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
  return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), alpha};
}

Rgba Shade(Rgba c, float f) {
  // Scales the colour channels by f and clamps them to 0..255, leaving alpha alone; f above 1
  // brightens.
  auto s = [f](uint8_t v) { return uint8_t(std::clamp(float(v) * f, 0.0f, 255.0f)); };
  return {s(c.r), s(c.g), s(c.b), c.a};
}

std::vector<int> Numbers(const std::string& list) {
  std::vector<int> out;
  const char* p = list.c_str();
  // Parses comma-separated integers and stops at the first item that is not a number, e.g.
  // 10,20,x,30 gives 10 and 20, and an empty list gives none.
  while (*p) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) break;
    out.push_back(int(v));
    p = *end == ',' ? end + 1 : end;
  }
  return out;
}

uint32_t gSeed = 1;
float Random() {
  // A linear congruential step that wraps modulo 2^32 in uint32_t; the top 24 bits divided by 2^24
  // give a value in [0, 1). Only the map uses it, in a fixed order, so a given seed always gives
  // the same map.
  gSeed = gSeed * 1664525u + 1013904223u;
  return float(gSeed >> 8) / float(1u << 24);
}

bool WritePng(const std::string& path, Canvas& c) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32_t(c.w), uint32_t(c.h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each row is handed over straight from canvas memory as w four-byte pixels, matching the RGBA
  // header above.
  for (int y = 0; y < c.h; ++y) png_write_row(png, reinterpret_cast<png_bytep>(&c.at(0, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// Half the asphalt width: each road is 64 pixels wide, centred on its coordinate, and spans the
// whole canvas.
constexpr int kRoadHalf = 32;

bool OnRoad(int x, int y, const std::vector<int>& vroads, const std::vector<int>& hroads, int margin) {
  // A point is on a road if it lies within half a road plus margin of any vertical road's x or any
  // horizontal road's y.
  for (int rx : vroads)
    if (std::abs(x - rx) < kRoadHalf + margin) return true;
  for (int ry : hroads)
    if (std::abs(y - ry) < kRoadHalf + margin) return true;
  return false;
}

void DrawMap(Canvas& c, const std::vector<int>& vroads, const std::vector<int>& hroads, const std::vector<int>& finish) {
  const Rgba grass{96, 150, 72, 255};
  // Each grass pixel gets a random brightness between 0.9 and 1.1 times the base colour.
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.at(x, y) = Shade(grass, 0.9f + 0.2f * Random());
  // Houses with roofs and trees in the blocks between the roads.
  const Rgba roofs[] = {{170, 80, 60, 255}, {120, 110, 150, 255}, {190, 150, 90, 255}, {90, 120, 140, 255}};
  for (int i = 0; i < 160; ++i) {
    const float x = Random() * float(c.w), y = Random() * float(c.h);
    const bool house = Random() < 0.45f;
    const float size = house ? 34 + Random() * 26 : 12 + Random() * 10;
    // Objects whose centre lies too near a road are dropped. The margin grows with size, so larger
    // objects keep clear of the kerb.
    if (OnRoad(int(x), int(y), vroads, hroads, int(size * 0.8f) + 6)) continue;
    if (house) {
      const Rgba roof = roofs[int(Random() * 4) & 3];
      // A translucent black copy, offset 4 pixels down and right, is drawn first as the house's
      // shadow, then the roof, then a darker strip across the middle as the ridge.
      c.RoundRect(x - size / 2 + 4, y - size / 2 + 4, x + size / 2 + 4, y + size / 2 + 4, 3, {0, 0, 0, 70});
      c.RoundRect(x - size / 2, y - size / 2, x + size / 2, y + size / 2, 3, roof);
      c.RoundRect(x - size / 2, y - 1.5f, x + size / 2, y + 1.5f, 1, Shade(roof, 0.7f));
    } else {
      // Trees are drawn as an offset shadow, then the crown, then a smaller lighter disc up and to
      // the left as a highlight.
      c.Disc(x + 3, y + 3, size, {0, 0, 0, 60}, 3);
      c.Disc(x, y, size, {52, 110, 48, 255}, 2);
      c.Disc(x - size / 3, y - size / 3, size / 2, {80, 140, 64, 255}, 2);
    }
  }
  // Pavement, asphalt, then the dashed centre lines.
  const Rgba kerb{185, 180, 170, 255}, asphalt{70, 72, 76, 255}, paint{235, 235, 225, 255};
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      // Kerb is drawn 6 pixels wider than the road, then asphalt overwrites the inner part,
      // leaving a 6-pixel kerb border; this order is what keeps the kerb visible.
      if (OnRoad(x, y, vroads, hroads, 6)) c.at(x, y) = Shade(kerb, 0.95f + 0.1f * Random());
      if (OnRoad(x, y, vroads, hroads, 0)) c.at(x, y) = Shade(asphalt, 0.92f + 0.16f * Random());
    }
  }
  // True within 36 pixels of a crossing of any vertical and horizontal road, on both axes, so
  // dashes stop short of junctions.
  auto nearJunction = [&](int x, int y) {
    for (int rx : vroads)
      for (int ry : hroads)
        if (std::abs(x - rx) < kRoadHalf + 4 && std::abs(y - ry) < kRoadHalf + 4) return true;
    return false;
  };
  // Dashes are 14 pixels painted and 14 left out, 3 pixels wide and centred on the road line.
  for (int rx : vroads)
    for (int y = 0; y < c.h; ++y)
      if ((y / 14) % 2 == 0 && !nearJunction(rx, y))
        for (int x = rx - 1; x <= rx + 1; ++x) c.Blend(x, y, paint, 1);
  for (int ry : hroads)
    for (int x = 0; x < c.w; ++x)
      if ((x / 14) % 2 == 0 && !nearJunction(x, ry))
        for (int y = ry - 1; y <= ry + 1; ++y) c.Blend(x, y, paint, 1);
  if (finish.size() == 2) {
    const int s = 8;
    // A 48 by 48 chequer of 8-pixel squares centred on the finish point; coverage 0.85 lets a
    // little of the road show through. It is drawn only when exactly two numbers were given.
    for (int y = -3 * s; y < 3 * s; ++y)
      for (int x = -3 * s; x < 3 * s; ++x) {
        const bool dark = ((x + 3 * s) / s + (y + 3 * s) / s) % 2 == 0;
        c.Blend(finish[0] + x, finish[1] + y, dark ? Rgba{20, 20, 20, 255} : Rgba{245, 245, 245, 255}, 0.85f);
      }
  }
}

void DrawCar(Canvas& c, Rgba body) {
  const float w = float(c.w), h = float(c.h);
  // A darker body copy, one pixel larger all round, shows as an outline around the body.
  c.RoundRect(1, 1, w - 1, h - 1, h * 0.3f, Shade(body, 0.55f));
  c.RoundRect(2, 2, w - 2, h - 2, h * 0.28f, body);
  // Wheels peeking out, windscreen at the front (right), rear window, roof.
  for (float wx : {w * 0.22f, w * 0.72f}) {
    // Wheels are short dark strips at 22% and 72% of the length, along the top and bottom edges.
    c.RoundRect(wx, 0, wx + w * 0.14f, 3, 1, {25, 25, 25, 255});
    c.RoundRect(wx, h - 3, wx + w * 0.14f, h, 1, {25, 25, 25, 255});
  }
  const Rgba glass{60, 80, 100, 255};
  c.RoundRect(w * 0.58f, h * 0.18f, w * 0.74f, h * 0.82f, 2, glass);
  c.RoundRect(w * 0.16f, h * 0.22f, w * 0.27f, h * 0.78f, 2, glass);
  c.RoundRect(w * 0.29f, h * 0.2f, w * 0.56f, h * 0.8f, 2, Shade(body, 1.2f));
  // Headlights sit 3 pixels from the right edge, marking the front.
  c.Disc(w - 3, h * 0.25f, 1.5f, {255, 250, 200, 255});
  c.Disc(w - 3, h * 0.75f, 1.5f, {255, 250, 200, 255});
}

void DrawLight(Canvas& c, bool vertical, bool hover) {
  const float w = float(c.w), h = float(c.h);
  // Hover adds a bright border by drawing a larger rounded rectangle behind the slightly
  // translucent dark panel.
  if (hover) c.RoundRect(0, 0, w, h, w * 0.25f, {255, 220, 60, 255});
  c.RoundRect(2, 2, w - 2, h - 2, w * 0.22f, {35, 35, 40, 235});
  const Rgba go = hover ? Rgba{120, 255, 140, 255} : Rgba{60, 220, 90, 255};
  const Rgba stop{230, 50, 40, 255};
  const float m = w * 0.5f, t = w * 0.12f, len = w * 0.3f;
  // The green bar lies along the open direction, with the two red dots across it, one on each
  // side.
  if (vertical) {
    c.RoundRect(m - t, h * 0.5f - len, m + t, h * 0.5f + len, t, go);
    c.Disc(w * 0.2f, h * 0.5f, t * 1.1f, stop);
    c.Disc(w * 0.8f, h * 0.5f, t * 1.1f, stop);
  } else {
    c.RoundRect(m - len, h * 0.5f - t, m + len, h * 0.5f + t, t, go);
    c.Disc(m, h * 0.2f, t * 1.1f, stop);
    c.Disc(m, h * 0.8f, t * 1.1f, stop);
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: streetgen OUT.png WxH map --vroads X,.. --hroads Y,.. [--finish X,Y] [--seed N]\n"
               "       streetgen OUT.png WxH car --color RRGGBB\n"
               "       streetgen OUT.png WxH shadow\n"
               "       streetgen OUT.png WxH light --open vertical|horizontal [--hover]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string out = argv[1];
  int w = 0, h = 0;
  // Each side of the canvas must be 1 to 4096 pixels.
  if (std::sscanf(argv[2], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096) return Usage();
  const std::string kind = argv[3];
  std::string vroads, hroads, finish, color = "C03030", open = "vertical";
  bool hover = false;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    // Returns the option's value, or an empty string when the option comes last. That empty value
    // then acts as no roads, no finish, seed 0, black or a horizontal light.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    // Options are accepted for every kind, and those a kind does not use are ignored; an unknown
    // option prints usage.
    if (a == "--vroads") vroads = next();
    else if (a == "--hroads") hroads = next();
    else if (a == "--finish") finish = next();
    else if (a == "--seed") gSeed = uint32_t(std::strtoul(next().c_str(), nullptr, 10));
    else if (a == "--color") color = next();
    else if (a == "--open") open = next();
    else if (a == "--hover") hover = true;
    else return Usage();
  }
  Canvas canvas(w, h);
  if (kind == "map") {
    DrawMap(canvas, Numbers(vroads), Numbers(hroads), Numbers(finish));
  } else if (kind == "car") {
    DrawCar(canvas, Hex(color));
  } else if (kind == "shadow") {
    canvas.RoundRect(2, 2, float(w) - 2, float(h) - 2, float(h) * 0.35f, {0, 0, 0, 90});
  } else if (kind == "light") {
    // Any --open value other than vertical gives a horizontal light.
    DrawLight(canvas, open == "vertical", hover);
  } else {
    return Usage();
  }
  if (!WritePng(out, canvas)) {
    std::fprintf(stderr, "streetgen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
