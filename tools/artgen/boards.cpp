#include "boards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "glyphs.h"
#include "shapes.h"

namespace {

const TColor kDark{0.05f, 0.04f, 0.04f, 1};
const TColor kLight{1, 0.97f, 0.88f, 1};

bool ParseNumbers(const std::string& text, std::vector<int>& out, size_t count) {
  out.clear();
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    char* end = nullptr;
    const long v = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || *end != '\0' || v < -8192 || v > 8192) return false;
    out.push_back(int(v));
  }
  return out.size() == count;
}

bool ParsePair(const std::string& text, char separator, int& a, int& b) {
  const size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  char* end = nullptr;
  a = int(std::strtol(text.c_str(), &end, 10));
  if (end != text.c_str() + at) return false;
  b = int(std::strtol(text.c_str() + at + 1, &end, 10));
  return *end == '\0';
}

bool Colour(std::map<std::string, std::string>& opt, const char* key, const char* fallback, TColor& c) {
  const std::string text = opt.count(key) ? opt[key] : fallback;
  if (ParseHexColor(text, c)) return true;
  std::fprintf(stderr, "artgen: bad colour '%s' for --%s\n", text.c_str(), key);
  return false;
}

// Coverage (0..1) of a rounded rectangle at the pixel x, y.
float RoundRectCover(int x, int y, float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  radius = std::clamp(radius, 0.0f, std::min(hw, hh));
  const float qx = std::fabs(float(x) + 0.5f - cx) - (hw - radius);
  const float qy = std::fabs(float(y) + 0.5f - cy) - (hh - radius);
  const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// A rim of `width` pixels in `border` around a fill that keeps its own
// alpha: the inside is set, not blended, so a nearly clear fill stays clear.
void PaintFrame(TCanvas& canvas, const TColor& fill, const TColor& border, float width, float radius) {
  const float w = float(canvas.Width()), h = float(canvas.Height());
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const float outer = RoundRectCover(x, y, 0, 0, w, h, radius);
      const float inner = RoundRectCover(x, y, width, width, w - width, h - width, std::max(0.0f, radius - width));
      const TColor mixed = Mix(border, fill, inner);
      // The rim is lit from the top left.
      TColor c = inner < 1 ? Scaled(mixed, float(x + y) < (w + h) / 2 ? 1.25f : 0.8f) : mixed;
      c.a = mixed.a * outer;
      canvas.At(x, y) = c;
    }
}

// An inset tray: dark inside, shaded at the top left, a light lip at the bottom right.
void Recess(TCanvas& c, int x, int y, int w, int h) {
  const float r = float(std::min(w, h)) / 10;
  FillRoundRect(c, float(x - 3), float(y - 3), float(x + w + 3), float(y + h + 3), r + 3, {1, 0.95f, 0.85f, 0.35f});
  FillRoundRect(c, float(x), float(y), float(x + w), float(y + h), r, {0.08f, 0.07f, 0.06f, 0.85f});
  for (int i = 0; i < 8; ++i) {  // the inner shadow under the top and left edges
    const TColor shade{0, 0, 0, 0.09f};
    FillRoundRect(c, float(x), float(y + i), float(x + w), float(y + i + 1), 0, shade);
    FillRoundRect(c, float(x + i), float(y), float(x + i + 1), float(y + h), 0, shade);
  }
}

// A black slit from x0 to x1 centred on the line, with a light lip below.
void Slit(TCanvas& c, int x0, int x1, int line, int slit) {
  FillRoundRect(c, float(x0), float(line - slit / 2), float(x1), float(line + slit / 2), float(slit) / 2, kDark);
  FillRoundRect(c, float(x0), float(line + slit / 2), float(x1), float(line + slit / 2 + 2), 1, {1, 1, 1, 0.45f});
}

// A metal plate with a black slit across its lower part, where a card goes in.
void Slot(TCanvas& c, int x, int y, int w, int h) {
  FillRoundRect(c, float(x), float(y), float(x + w), float(y + h), 10, {0.25f, 0.27f, 0.3f, 1});
  FillRoundRect(c, float(x + 3), float(y + 3), float(x + w - 3), float(y + h - 3), 8, {0.62f, 0.64f, 0.68f, 1});
  Slit(c, x + 12, x + w - 12, y + h * 3 / 4, std::max(6, h / 12));
}

// The top of a card standing in a slit as a slot item paints it (the slit's
// x, y, width and height), the card's edge showing the w pixels of its middle
// that stand h pixels above the slit: what is left of a card that went in.
void CardInSlit(TCanvas& c, const std::vector<int>& n, const TColor& fill, const TColor& rim) {
  const int x = n[0], w = n[2], line = n[1] + n[3] / 2, slit = n[3], cw = n[4], ch = n[5];
  const float left = float(x + (w - cw) / 2), right = left + float(cw), top = float(line - ch);
  FillRoundRect(c, left, top, right, float(line), 8, rim);
  FillRoundRect(c, left + 3, top + 3, right - 3, float(line), 6, fill);
  FillRoundRect(c, left + 8, top + 5, right - 8, top + 7, 1, {1, 1, 1, 0.35f});
  Slit(c, x, x + w, line, slit);
}

// An empty lamp socket: a dark glass in a metal ring.
void Socket(TCanvas& c, int cx, int cy, int d) {
  const float r = float(d) / 2;
  FillEllipse(c, float(cx), float(cy), r + 4, r + 4, {0.55f, 0.57f, 0.6f, 1});
  FillEllipse(c, float(cx), float(cy), r, r, {0.12f, 0.12f, 0.13f, 1});
  FillEllipse(c, float(cx) - r * 0.35f, float(cy) - r * 0.35f, r * 0.25f, r * 0.18f, {1, 1, 1, 0.25f});
}

// A raised round pad that something stands on.
void Pad(TCanvas& c, int cx, int cy, int d) {
  const float r = float(d) / 2;
  FillEllipse(c, float(cx + 4), float(cy + 6), r, r, {0, 0, 0, 0.35f});
  FillEllipse(c, float(cx), float(cy), r, r, {0.36f, 0.24f, 0.15f, 1});
  FillEllipse(c, float(cx), float(cy) - r * 0.08f, r * 0.9f, r * 0.88f, {0.5f, 0.35f, 0.22f, 1});
}

// A small bolted plate.
void Plate(TCanvas& c, int x, int y, int w, int h) {
  FillRoundRect(c, float(x), float(y), float(x + w), float(y + h), 8, {0.2f, 0.21f, 0.23f, 1});
  FillRoundRect(c, float(x + 2), float(y + 2), float(x + w - 2), float(y + h - 2), 6, {0.5f, 0.52f, 0.56f, 1});
  for (int bx : {x + 8, x + w - 8})
    for (int by : {y + 8, y + h - 8}) FillEllipse(c, float(bx), float(by), 3, 3, {0.25f, 0.25f, 0.27f, 1});
}

// A glyph or words pressed into the surface: a dark body with a light edge below.
void Engrave(TCanvas& c, const TMask& mask, int x, int y, float strength) {
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx) {
      c.Blend(x + mx, y + my + 1, {1, 1, 1, 0.3f * strength}, mask.At(mx, my));
      c.Blend(x + mx, y + my, {0, 0, 0, 0.55f * strength}, mask.At(mx, my));
    }
}

// A flat card of one colour laid on the board, its edge a thin dark rim with
// a shadow: a picture of the same colour and size drawn over it hides
// whatever the board shows inside it, so that it shows when that picture fades.
void Card(TCanvas& c, int x, int y, int w, int h, const TColor& colour) {
  FillRoundRect(c, float(x - 1), float(y + 1), float(x + w + 5), float(y + h + 6), 6, {0, 0, 0, 0.3f});
  FillRoundRect(c, float(x - 3), float(y - 3), float(x + w + 3), float(y + h + 3), 5, Scaled(colour, 0.55f));
  for (int py = y; py < y + h; ++py)
    for (int px = x; px < x + w; ++px)
      if (px >= 0 && py >= 0 && px < c.Width() && py < c.Height()) c.At(px, py) = colour;
}

// "X,Y,W,H,SIZE,FILL,OUTLINE,WORDS": words painted as the text kind paints them.
bool Ink(TCanvas& c, const std::string& args) {
  std::vector<std::string> f;
  std::stringstream in(args);
  for (std::string part; f.size() < 7 && std::getline(in, part, ',');) f.push_back(part);
  std::string words;
  std::getline(in, words);
  std::vector<int> n;
  TColor fill, outline;
  if (f.size() != 7 || words.empty() || !ParseNumbers(f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4], n, 5) ||
      n[2] < 1 || n[3] < 1 || n[4] < 1 || !ParseHexColor(f[5], fill) || !ParseHexColor(f[6], outline))
    return false;
  TMask mask;
  if (!RenderTextMask(words, n[2], n[3], n[4], FontCandidates(""), mask)) return false;
  DrawSticker(c, mask, n[0], n[1], fill, outline, std::max(1.0f, float(std::min(n[2], n[3])) / 40.0f));
  return true;
}

bool PaintItem(TCanvas& c, const std::string& item) {
  const size_t colon = item.find(':');
  if (colon == std::string::npos) return false;
  const std::string name = item.substr(0, colon);
  std::string args = item.substr(colon + 1);
  std::vector<int> n;
  if (name == "recess" && ParseNumbers(args, n, 4)) return Recess(c, n[0], n[1], n[2], n[3]), true;
  if (name == "slot" && ParseNumbers(args, n, 4)) return Slot(c, n[0], n[1], n[2], n[3]), true;
  if (name == "plate" && ParseNumbers(args, n, 4)) return Plate(c, n[0], n[1], n[2], n[3]), true;
  if (name == "socket" && ParseNumbers(args, n, 3)) return Socket(c, n[0], n[1], n[2]), true;
  if (name == "pad" && ParseNumbers(args, n, 3)) return Pad(c, n[0], n[1], n[2]), true;
  if (name == "card") {
    const size_t last = args.rfind(',');
    TColor colour;
    if (last == std::string::npos || !ParseNumbers(args.substr(0, last), n, 4) || n[2] < 1 || n[3] < 1 ||
        !ParseHexColor(args.substr(last + 1), colour))
      return false;
    return Card(c, n[0], n[1], n[2], n[3], colour), true;
  }
  if (name == "cardin") {
    // "X,Y,W,H,CW,CH,FILL,RIM": the slit's box, the card's shown width and height, its colours.
    const size_t rimAt = args.rfind(','), fillAt = rimAt == std::string::npos ? rimAt : args.rfind(',', rimAt - 1);
    TColor fill, rim;
    if (fillAt == std::string::npos || !ParseNumbers(args.substr(0, fillAt), n, 6) || n[3] < 2 || n[4] < 1 ||
        n[5] < 1 || !ParseHexColor(args.substr(fillAt + 1, rimAt - fillAt - 1), fill) ||
        !ParseHexColor(args.substr(rimAt + 1), rim))
      return false;
    return CardInSlit(c, n, fill, rim), true;
  }
  if (name == "ink") return Ink(c, args);
  if (name == "mark" || name == "label") {
    // The last field is the glyph (U+XXXX) or the words ("_" for a blank).
    const size_t last = args.rfind(',');
    if (last == std::string::npos || !ParseNumbers(args.substr(0, last), n, 4)) return false;
    std::string what = args.substr(last + 1);
    TMask mask;
    if (name == "mark") {
      if (what.rfind("U+", 0) != 0) return false;
      const uint32_t cp = uint32_t(std::strtoul(what.c_str() + 2, nullptr, 16));
      if (!RenderGlyphMask(cp, n[2], n[3], float(std::min(n[2], n[3])) * 0.1f, FontCandidates(""), mask)) return false;
    } else {
      std::replace(what.begin(), what.end(), '_', ' ');
      if (!RenderTextMask(what, n[2], n[3], n[3], FontCandidates(""), mask)) return false;
    }
    Engrave(c, mask, n[0], n[1], name == "mark" ? 0.6f : 1.0f);
    return true;
  }
  return false;
}

// The board kind: a painted scene or a panel, with items on it.
int PaintBoard(TCanvas& canvas, std::map<std::string, std::string>& opt, bool& opaque) {
  if (opt.count("scene")) {
    const uint32_t seed = opt.count("seed") ? uint32_t(std::strtoul(opt["seed"].c_str(), nullptr, 10)) : 1;
    if (!PaintScene(canvas, opt["scene"], seed)) {
      std::fprintf(stderr, "artgen: unknown palette '%s'\n", opt["scene"].c_str());
      return 2;
    }
    const float dim = opt.count("dim") ? float(std::atof(opt["dim"].c_str())) : 1.0f;
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) canvas.At(x, y) = Scaled(canvas.At(x, y), dim);
    opaque = true;
  } else {
    TColor fill, border;
    if (!Colour(opt, "color", "41594C", fill) || !Colour(opt, "border", "1C2822", border)) return 2;
    const float radius = opt.count("radius") ? float(std::atof(opt["radius"].c_str())) : 24;
    PaintPanel(canvas, fill, border, radius);
  }
  std::stringstream items(opt.count("items") ? opt["items"] : "");
  for (std::string item; std::getline(items, item, '/');) {
    if (item.empty()) continue;
    if (!PaintItem(canvas, item)) {
      std::fprintf(stderr, "artgen: bad board item '%s'\n", item.c_str());
      return 2;
    }
  }
  return 0;
}

struct TMosaic {
  int pictureW = 0, pictureH = 0, columns = 0, rows = 0;
  int TileW() const { return pictureW / columns; }
  int TileH() const { return pictureH / rows; }
};

// The tile's part of the picture, 1-based in reading order.
TCanvas Tile(const TCanvas& picture, const TMosaic& m, int index) {
  const int tx = ((index - 1) % m.columns) * m.TileW(), ty = ((index - 1) / m.columns) * m.TileH();
  TCanvas tile(m.TileW(), m.TileH());
  for (int y = 0; y < tile.Height(); ++y)
    for (int x = 0; x < tile.Width(); ++x) tile.At(x, y) = picture.At(tx + x, ty + y);
  return tile;
}

// A loose tile's edge: light at the top left, dark at the bottom right.
void Bevel(TCanvas& c, int width) {
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const int edge = std::min({x, y, c.Width() - 1 - x, c.Height() - 1 - y});
      if (edge >= width) continue;
      const bool lit = std::min(x, y) < std::min(c.Width() - 1 - x, c.Height() - 1 - y);
      c.Blend(x, y, lit ? kLight : kDark, 0.55f);
    }
}

TCanvas Shrunk(const TCanvas& from, int w, int h) {
  TCanvas to(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int x0 = x * from.Width() / w, x1 = std::max(x0 + 1, (x + 1) * from.Width() / w);
      const int y0 = y * from.Height() / h, y1 = std::max(y0 + 1, (y + 1) * from.Height() / h);
      TColor sum{0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const TColor& p = from.At(sx, sy);
          sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
        }
      const float n = float((x1 - x0) * (y1 - y0));
      to.At(x, y) = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
    }
  return to;
}

// The field behind the mosaic: a dim wall, a wooden frame round the picture's
// place with every tile's outline over a faint grey copy of its part, and
// the tray's shelf.
void MosaicBack(TCanvas& field, const TCanvas& picture, const TMosaic& m, int atX, int atY,
                const std::vector<int>& tray, uint32_t seed, const std::string& wall) {
  PaintScene(field, wall, seed + 7);
  for (int y = 0; y < field.Height(); ++y)
    for (int x = 0; x < field.Width(); ++x) field.At(x, y) = Scaled(field.At(x, y), 0.55f);
  const float margin = 18;
  FillRoundRect(field, float(atX) - margin + 6, float(atY) - margin + 8, float(atX + m.pictureW) + margin + 6,
                float(atY + m.pictureH) + margin + 8, 10, {0, 0, 0, 0.4f});
  FillRoundRect(field, float(atX) - margin, float(atY) - margin, float(atX + m.pictureW) + margin,
                float(atY + m.pictureH) + margin, 10, {0.18f, 0.11f, 0.06f, 1});
  FillRoundRect(field, float(atX) - margin + 3, float(atY) - margin + 3, float(atX + m.pictureW) + margin - 3,
                float(atY + m.pictureH) + margin - 3, 8, {0.45f, 0.29f, 0.16f, 1});
  for (int y = 0; y < m.pictureH; ++y)
    for (int x = 0; x < m.pictureW; ++x) {
      const TColor& p = picture.At(x, y);
      const float grey = 0.3f * p.r + 0.55f * p.g + 0.15f * p.b;
      TColor ghost = Scaled(Mix(p, {grey, grey, grey, 1}, 0.7f), 0.4f);
      ghost.a = 1;
      field.At(atX + x, atY + y) = ghost;
    }
  const TColor line{0.95f, 0.86f, 0.62f, 0.9f};
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.columns; ++c) {
      const int x0 = atX + c * m.TileW(), y0 = atY + r * m.TileH(), x1 = x0 + m.TileW() - 1, y1 = y0 + m.TileH() - 1;
      for (int x = x0; x <= x1; ++x) field.Blend(x, y0, line, 1), field.Blend(x, y1, line, 1);
      for (int y = y0; y <= y1; ++y) field.Blend(x0, y, line, 1), field.Blend(x1, y, line, 1);
    }
  if (tray.size() == 4) Recess(field, tray[0], tray[1], tray[2], tray[3]);
}

int PaintMosaic(TCanvas& canvas, std::map<std::string, std::string>& opt, bool& opaque) {
  TMosaic m;
  const std::string part = opt.count("part") ? opt["part"] : "";
  if (!opt.count("picture") || !ParsePair(opt["picture"], 'x', m.pictureW, m.pictureH) || !opt.count("grid") ||
      !ParsePair(opt["grid"], 'x', m.columns, m.rows) || m.columns < 1 || m.rows < 1 || m.pictureW < m.columns ||
      m.pictureH < m.rows || m.pictureW > 4096 || m.pictureH > 4096 || m.pictureW % m.columns || m.pictureH % m.rows) {
    std::fprintf(stderr, "artgen: mosaic needs --picture WxH and --grid CxR that divides it\n");
    return 2;
  }
  const uint32_t seed = opt.count("seed") ? uint32_t(std::strtoul(opt["seed"].c_str(), nullptr, 10)) : 1;
  TCanvas picture(m.pictureW, m.pictureH);
  if (!PaintScene(picture, opt.count("palette") ? opt["palette"] : "garden", seed)) {
    std::fprintf(stderr, "artgen: unknown palette '%s'\n", opt["palette"].c_str());
    return 2;
  }
  if (part == "back") {
    int atX = 0, atY = 0;
    std::vector<int> tray;
    if (!opt.count("at") || !ParsePair(opt["at"], ',', atX, atY) ||
        (opt.count("tray") && !ParseNumbers(opt["tray"], tray, 4))) {
      std::fprintf(stderr, "artgen: mosaic back needs --at X,Y and takes --tray X,Y,W,H\n");
      return 2;
    }
    MosaicBack(canvas, picture, m, atX, atY, tray, seed, opt.count("wall") ? opt["wall"] : "attic");
    opaque = true;
    return 0;
  }
  const int index = opt.count("index") ? std::atoi(opt["index"].c_str()) : 0;
  if (index < 1 || index > m.columns * m.rows) {
    std::fprintf(stderr, "artgen: mosaic %s needs --index 1..%d\n", part.c_str(), m.columns * m.rows);
    return 2;
  }
  TCanvas tile = Tile(picture, m, index);
  if (part == "set") {
    canvas.Paste(tile, 0, 0);
  } else if (part == "piece") {
    Bevel(tile, 3);
    canvas.Paste(tile, 0, 0);
  } else if (part == "preview") {
    TCanvas small = Shrunk(tile, canvas.Width(), canvas.Height());
    Bevel(small, 2);
    canvas.Paste(small, 0, 0);
  } else {
    std::fprintf(stderr, "artgen: mosaic --part is back, piece, set or preview\n");
    return 2;
  }
  opaque = true;
  return 0;
}

}  // namespace

int PaintBoardKind(const std::string& kind, TCanvas& canvas, std::map<std::string, std::string>& opt, bool& opaque) {
  if (kind == "frame") {
    TColor fill, border;
    if (!Colour(opt, "color", "FFFFFF20", fill) || !Colour(opt, "border", "5A3A1C", border)) return 2;
    const float width = opt.count("width") ? float(std::atof(opt["width"].c_str())) : 6;
    const float radius = opt.count("radius") ? float(std::atof(opt["radius"].c_str())) : 10;
    if (width < 1 || width * 2 >= float(std::min(canvas.Width(), canvas.Height()))) {
      std::fprintf(stderr, "artgen: frame --width must leave an inside\n");
      return 2;
    }
    PaintFrame(canvas, fill, border, width, radius);
    return 0;
  }
  if (kind == "board") return PaintBoard(canvas, opt, opaque);
  if (kind == "mosaic") return PaintMosaic(canvas, opt, opaque);
  return -1;
}
