// artgen: paints the demo game's pictures.
//
//   artgen OUT WIDTHxHEIGHT glyph --char U+2602 [--color RRGGBB] [--outline RRGGBB] [--font FILE] [--frames N]
//        [--glow RRGGBB[AA]]: a soft halo round the glyph
//   artgen OUT WIDTHxHEIGHT scene --seed N [--palette NAME]
//   artgen OUT WIDTHxHEIGHT panel [--color RRGGBB[AA]] [--border RRGGBB[AA]] [--radius N] [--alpha A] [--frames N]
//        [--hole R]: a transparent round window of radius R in the middle
//                                 [--char U+XXXX [--ink RRGGBB] [--outline RRGGBB]]
//   artgen OUT WIDTHxHEIGHT text --text WORDS [--size PX] [--color RRGGBB] [--outline RRGGBB] [--font FILE]
//        [--ground RRGGBB]: an opaque ground of that colour under the words
//   artgen OUT WIDTHxHEIGHT emoji --char U+1F511|--painted NAME [--turn DEG] [--mirror 1] [--light RRGGBBAA]
//                                 [--silhouette RRGGBB] [--outline RRGGBB [--width PX]] [--margin PX] [--font FILE]
//                                 [--frames N]
//   artgen OUT WIDTHxHEIGHT frame [--color RRGGBBAA] [--border RRGGBB] [--width N] [--radius N]
//   artgen OUT WIDTHxHEIGHT board [--scene PALETTE --seed N [--dim F] | --color --border --radius] --items LIST
//   artgen OUT WIDTHxHEIGHT mosaic --picture WxH --grid CxR --palette P --seed N --part back|piece|set|preview
//        [--index K] [--at X,Y] [--tray X,Y,W,H] [--wall PALETTE]
//   artgen OUT WIDTHxHEIGHT book --part spread|left|right|desk [--left R] [--right R] [--window R] [--seed N]
//   artgen OUT WIDTHxHEIGHT photo --from PICTURE [--tone sepia|colour] [--seed N]
//   artgen OUT WIDTHxHEIGHT letter [--writing Y] [--sketch stairs] [--seed N]
//   artgen OUT WIDTHxHEIGHT object --shape NAME [--seed N] [--outline RRGGBB]
//
// glyph: one character of the DejaVu fonts (or FILE), fitted into the box,
// with an outline and a soft shadow on a transparent ground. scene: a painted
// background; palettes garden, library, attic, harbour, lighthouse, night,
// sea, paper. panel: a rounded bevelled panel for buttons, panes and dialogs.
// panel --char: an icon button, the glyph drawn on the panel.
// frame: a rim round a fill that keeps its own alpha (a button whose whole
// face takes clicks and shows what lies under it). board: a game's face; LIST
// is items joined by "/": recess:X,Y,W,H (a tray), slot:X,Y,W,H (a card slot),
// plate:X,Y,W,H, socket:CX,CY,D (an empty lamp), pad:CX,CY,D, mark:X,Y,W,H,U+XXXX
// (a faint engraved sign), label:X,Y,W,H,WORDS ("_" for a blank), card:X,Y,W,H,RRGGBB
// (a flat card that a text picture with that --ground covers seamlessly),
// cardin:X,Y,W,H,CW,CH,FILL,RIM (the CW x CH top of a card standing in a slit
// of that box, as a slot paints it) and
// ink:X,Y,W,H,SIZE,FILL,OUTLINE,WORDS (words as the text kind paints them). mosaic:
// one painted picture cut into C x R tiles, numbered 1.. in reading order;
// back is the field with the frame, each tile's outline over a grey copy of
// its part, and the tray's shelf; piece is a loose tile, set a laid one and
// preview the tray's small copy (scaled to the output size).
// text: words on one line, fitted and centred. emoji: the colour picture of a
// code point from the colour emoji font, fitted into the box on a transparent
// ground, turned clockwise by DEG, tinted by a light (its alpha is the
// strength), or as a one-colour silhouette; --painted NAME in place of
// --char paints a thing the font lacks in its style (painted.h). --hitfill 1
// (any kind) gives the see-through pixels within the thing's outline (a
// ring's hole, a hook's curve) a faint alpha, so that the scene's hit test
// takes a click anywhere a player sees as on the thing. panel --emoji (in --emojibox) and scene --props
// draw such pictures on a panel and into a background ("U+XXXX@x,y,w,h[,deg]"
// separated by spaces, drawn in order, tinted by --light); scene --scatter
// strews small pictures over rectangles first (clutter that hides things);
// scene --fixtures paints what things stand on or hang from before both
// (shelves, posts, pegs, stones, shadows; see objects.h). Palettes chest and
// eaves paint the attic close-ups' insides. object: one painted thing on a
// transparent ground (plank, bridge, gap, door, door_locked, door_open,
// door_glow, chest, chest_open, corner, lamp_lit, frame), with --outline a hover rim round it. --frames N writes a strip of
// N frames side by side that pulse softly (for animations).
// book: the diary's desk, open book and pages, the rectangles R ("x,y,w,h") placing the
// pages and the photo window in the book. photo: a diary photo of a picture
// file. letter: folded letter paper, handwritten from height Y down when
// given, with an ink sketch in its middle. OUT ending in .jpg
// writes JPEG (scene pictures), .jp2 JPEG-2000, anything else PNG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "boards.h"
#include "book.h"
#include "canvas.h"
#include "emoji.h"
#include "glyphs.h"
#include "hull.h"
#include "objects.h"
#include "painted.h"
#include "shapes.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: artgen OUT WIDTHxHEIGHT glyph|scene|panel|text|emoji|glow|frame|board|mosaic|book|photo|letter|object [options]\n"
               "  glyph --char U+XXXX [--color RRGGBB] [--outline RRGGBB] [--font FILE] [--frames N] [--glow RRGGBB]\n"
               "  scene --seed N [--palette garden|library|attic|harbour|lighthouse|night|sea|paper]\n"
               "        [--scatter \"U+A,U+B@x0,y0,x1,y1,count,min,max ...\"] [--props \"U+XXXX@x,y,w,h[,deg] ...\"]\n"
               "        [--light RRGGBBAA] [--fixtures \"shelf:x,y,w peg:x,y post:x,y,w,h ...\"]\n"
               "  panel [--color RRGGBB[AA]] [--border RRGGBB[AA]] [--radius N] [--alpha A] [--frames N] [--hole R]\n"
               "        [--char U+XXXX [--ink RRGGBB] [--outline RRGGBB]] [--emoji U+XXXX [--emojibox X,Y,W,H]]\n"
               "  text --text WORDS [--size PX] [--color RRGGBB] [--outline RRGGBB] [--font FILE] [--ground RRGGBB]\n"
               "  emoji --char U+XXXX|--painted NAME [--turn DEG] [--mirror 1] [--light RRGGBBAA] [--silhouette RRGGBB]\n"
               "        [--outline RRGGBB [--width PX]] [--margin PX] [--font FILE] [--frames N]\n"
               "  any picture of one frame: [--hitfill 1]\n"
               "  glow [--color RRGGBB[AA]] [--rays N] [--cells C]   (C x C particle frames)\n"
               "  frame [--color RRGGBBAA] [--border RRGGBB] [--width N] [--radius N]\n"
               "  board [--scene PALETTE --seed N [--dim F] | --color --border --radius] --items A/B/..\n"
               "  mosaic --picture WxH --grid CxR --palette P --seed N --part back|piece|set|preview [--index K]\n"
               "         [--at X,Y] [--tray X,Y,W,H] [--wall PALETTE]\n"
               "  book --part spread|left|right|desk [--left X,Y,W,H] [--right X,Y,W,H] [--window X,Y,W,H] [--seed N]\n"
               "  photo --from PICTURE [--tone sepia|colour] [--seed N]\n"
               "  letter [--writing Y] [--sketch stairs] [--seed N]\n"
               "  object --shape NAME [--seed N] [--outline RRGGBB]\n");
  return 2;
}

// "WxH" with each side 1..8192.
bool ParseSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  char* end = nullptr;
  const long lw = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + x) return false;
  const long lh = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != '\0' || lw < 1 || lh < 1 || lw > 8192 || lh > 8192) return false;
  w = int(lw), h = int(lh);
  return true;
}

bool ParseCodePoint(std::string text, uint32_t& out) {
  if (text.rfind("U+", 0) == 0 || text.rfind("u+", 0) == 0) text = text.substr(2);
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  out = uint32_t(std::strtoul(text.c_str(), nullptr, 16));
  return out > 0 && out <= 0x10FFFF;
}

// "U+XXXX@x,y,w,h[,deg]" entries separated by spaces, each drawn from the emoji font.
bool DrawProps(TCanvas& canvas, const std::string& list, const std::string& font, const TEmojiStyle& base) {
  size_t start = 0;
  while (start < list.size()) {
    const size_t end = std::min(list.find_first_of(" ;", start), list.size());
    const std::string entry = list.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    const size_t at = entry.find('@');
    uint32_t cp = 0;
    int x = 0, y = 0, w = 0, h = 0;
    float turn = 0;
    const int fields = at == std::string::npos ? 0 : std::sscanf(entry.c_str() + at + 1, "%d,%d,%d,%d,%f", &x, &y, &w, &h, &turn);
    if (fields < 4 || w < 1 || h < 1 || !ParseCodePoint(entry.substr(0, at), cp)) {
      std::fprintf(stderr, "artgen: bad prop '%s' (U+XXXX@x,y,w,h[,deg])\n", entry.c_str());
      return false;
    }
    TEmojiStyle style = base;
    style.turnDegrees = turn;
    style.margin = 0;
    if (!DrawEmoji(canvas, x, y, w, h, cp, font, style)) return false;
  }
  return true;
}

// "U+A,U+B,...@x0,y0,x1,y1,count,min,max" entries separated by spaces: count
// pictures picked from the code points, each min..max pixels wide, turned a
// little, at places in the rectangle that the seed repeats.
bool DrawScatter(TCanvas& canvas, const std::string& list, const std::string& font, const TEmojiStyle& base,
                 uint32_t seed) {
  TRandom rnd(seed * 7919u + 17u);
  std::stringstream entries(list);
  for (std::string entry; entries >> entry;) {
    const size_t at = entry.find('@');
    std::vector<uint32_t> codes;
    std::stringstream names(entry.substr(0, at == std::string::npos ? 0 : at));
    for (std::string name; std::getline(names, name, ',');) {
      uint32_t cp = 0;
      if (!ParseCodePoint(name, cp)) codes.clear(), names.setstate(std::ios::failbit);
      else codes.push_back(cp);
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, count = 0, lo = 0, hi = 0;
    if (codes.empty() || std::sscanf(entry.c_str() + at + 1, "%d,%d,%d,%d,%d,%d,%d", &x0, &y0, &x1, &y1, &count,
                                     &lo, &hi) != 7 ||
        x1 <= x0 || y1 <= y0 || count < 0 || count > 1000 || lo < 4 || hi < lo) {
      std::fprintf(stderr, "artgen: bad scatter '%s' (U+A,U+B@x0,y0,x1,y1,count,min,max)\n", entry.c_str());
      return false;
    }
    for (int i = 0; i < count; ++i) {
      const int size = int(rnd.Range(float(lo), float(hi)));
      const int x = int(rnd.Range(float(x0), float(std::max(x0, x1 - size))));
      const int y = int(rnd.Range(float(y0), float(std::max(y0, y1 - size))));
      TEmojiStyle style = base;
      style.margin = 0;
      style.turnDegrees = rnd.Range(-25, 25);
      style.mirror = rnd.Next() < 0.5f;
      if (!DrawEmoji(canvas, x, y, size, size, codes[size_t(rnd.Next() * float(codes.size())) % codes.size()], font, style))
        return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string out = argv[1], kind = argv[3];
  int w = 0, h = 0;
  if (!ParseSize(argv[2], w, h)) {
    std::fprintf(stderr, "artgen: bad size '%s' (WIDTHxHEIGHT, 1..8192 each)\n", argv[2]);
    return 2;
  }
  std::map<std::string, std::string> opt;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) != 0 || i + 1 >= argc) {
      std::fprintf(stderr, "artgen: option '%s' needs a value\n", a.c_str());
      return Usage();
    }
    opt[a.substr(2)] = argv[++i];
  }
  auto colour = [&](const char* key, const char* fallback, TColor& c) {
    const std::string text = opt.count(key) ? opt[key] : fallback;
    if (ParseHexColor(text, c)) return true;
    std::fprintf(stderr, "artgen: bad colour '%s' for --%s\n", text.c_str(), key);
    return false;
  };
  const int frames = opt.count("frames") ? std::atoi(opt["frames"].c_str()) : 1;
  if (frames < 1 || frames > 64 || long(w) * frames > 8192) {
    std::fprintf(stderr, "artgen: --frames must be 1..64 and the strip at most 8192 wide\n");
    return 2;
  }
  TCanvas canvas(w * frames, h);
  bool opaque = false;

  if (kind == "glyph" || kind == "text") {
    TColor fill, outline;
    if (!colour("color", kind == "glyph" ? "D8A040" : "FFF4D8", fill) || !colour("outline", "2A1A0A", outline)) return 2;
    const auto fonts = FontCandidates(opt.count("font") ? opt["font"] : "");
    if (opt.count("ground")) {
      TColor ground;
      if (!colour("ground", "FFFFFF", ground)) return 2;
      ground.a = 1;
      for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) canvas.At(x, y) = ground;
      opaque = true;
    }
    TMask mask;
    for (int f = 0; f < frames; ++f) {
      const float pulse = frames > 1 ? 0.5f - 0.5f * std::cos(6.2831853f * float(f) / float(frames)) : 0;
      const float margin = float(std::min(w, h)) * (0.08f + 0.04f * (1 - pulse));
      bool ok;
      if (kind == "glyph") {
        uint32_t cp = 0;
        if (!opt.count("char") || !ParseCodePoint(opt["char"], cp)) {
          std::fprintf(stderr, "artgen: glyph needs --char U+XXXX\n");
          return 2;
        }
        ok = RenderGlyphMask(cp, w, h, margin, fonts, mask);
      } else {
        if (!opt.count("text")) return Usage();
        const int size = opt.count("size") ? std::atoi(opt["size"].c_str()) : h * 3 / 4;
        ok = RenderTextMask(opt["text"], w, h, size, fonts, mask);
      }
      if (!ok) return 1;
      if (opt.count("glow")) {  // a soft halo round the glyph, as of a light behind it
        TColor glow;
        if (!colour("glow", "FFFFFF", glow)) return 2;
        const float side = float(std::min(w, h));
        const TMask halo = Blur(Dilate(mask, side / 14), std::max(1, int(side / 18)));
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) canvas.Blend(f * w + x, y, glow, halo.At(x, y));
      }
      DrawSticker(canvas, mask, f * w, 0, Scaled(fill, 1 + 0.25f * pulse), outline,
                  std::max(1.0f, float(std::min(w, h)) / 40.0f));
    }
  } else if (kind == "scene") {
    const uint32_t seed = opt.count("seed") ? uint32_t(std::strtoul(opt["seed"].c_str(), nullptr, 10)) : 1;
    const std::string palette = opt.count("palette") ? opt["palette"] : "garden";
    TEmojiStyle lit;
    if (opt.count("light") && !colour("light", "FFFFFF00", lit.light)) return 2;
    bool propsDrawn = true;
    const auto furnish = [&](TCanvas& c) {
      const std::string font = opt.count("font") ? opt["font"] : kEmojiFont;
      if (opt.count("fixtures")) propsDrawn = PaintFixtures(c, opt["fixtures"], seed);
      if (propsDrawn && opt.count("scatter")) propsDrawn = DrawScatter(c, opt["scatter"], font, lit, seed);
      if (propsDrawn && opt.count("props")) propsDrawn = DrawProps(c, opt["props"], font, lit);
    };
    if (!PaintScene(canvas, palette, seed, furnish)) {
      std::fprintf(stderr, "artgen: unknown palette '%s'\n", palette.c_str());
      return 2;
    }
    if (!propsDrawn) return 1;
    opaque = true;
  } else if (kind == "panel") {
    TColor fill, border;
    if (!colour("color", "5A7AA8", fill) || !colour("border", "1E2A40", border)) return 2;
    const float alpha = opt.count("alpha") ? float(std::atof(opt["alpha"].c_str())) : 1.0f;
    // A fraction: a byte value (200) would overflow the blend into white seams.
    if (!(alpha >= 0 && alpha <= 1)) {
      std::fprintf(stderr, "artgen: panel takes --alpha 0..1, not '%s'\n", opt["alpha"].c_str());
      return 2;
    }
    fill.a *= alpha, border.a *= alpha;
    const float radius = opt.count("radius") ? float(std::atof(opt["radius"].c_str())) : float(std::min(w, h)) / 5;
    TMask icon;
    TColor ink, outline;
    if (opt.count("char")) {
      uint32_t cp = 0;
      if (!ParseCodePoint(opt["char"], cp)) {
        std::fprintf(stderr, "artgen: bad --char '%s'\n", opt["char"].c_str());
        return 2;
      }
      if (!colour("ink", "6B3F20", ink) || !colour("outline", "2A1A0A", outline)) return 2;
      if (!RenderGlyphMask(cp, w, h, float(std::min(w, h)) * 0.18f, FontCandidates(""), icon)) return 1;
    }
    for (int f = 0; f < frames; ++f) {
      TCanvas one(w, h);
      const float pulse = frames > 1 ? 0.5f - 0.5f * std::cos(6.2831853f * float(f) / float(frames)) : 0;
      PaintPanel(one, Scaled(fill, 1 + 0.3f * pulse), border, radius);
      if (opt.count("char")) DrawSticker(one, icon, 0, 0, ink, outline, std::max(1.0f, float(std::min(w, h)) / 40.0f));
      if (opt.count("emoji")) {
        uint32_t cp = 0;
        TEmojiStyle style;
        // The whole panel, or the box --emojibox X,Y,W,H gives (a card's picture above its caption).
        int ex = 0, ey = 0, ew = w, eh = h;
        if (opt.count("emojibox") &&
            (std::sscanf(opt["emojibox"].c_str(), "%d,%d,%d,%d", &ex, &ey, &ew, &eh) != 4 || ew <= 0 || eh <= 0 ||
             ex < 0 || ey < 0 || ex + ew > w || ey + eh > h)) {
          std::fprintf(stderr, "artgen: bad --emojibox '%s'\n", opt["emojibox"].c_str());
          return 2;
        }
        style.margin = float(std::min(ew, eh)) * 0.14f;
        if (!ParseCodePoint(opt["emoji"], cp) || !DrawEmoji(one, ex, ey, ew, eh, cp, kEmojiFont, style)) {
          std::fprintf(stderr, "artgen: bad --emoji '%s'\n", opt["emoji"].c_str());
          return 2;
        }
      }
      if (opt.count("hole")) {
        // A round window through the panel (picture frames), its edge smoothed over one pixel.
        const float hole = float(std::atof(opt["hole"].c_str()));
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const float d = std::hypot(float(x) + 0.5f - float(w) / 2, float(y) + 0.5f - float(h) / 2);
            one.At(x, y).a *= std::clamp(d - hole, 0.0f, 1.0f);
          }
      }
      canvas.Paste(one, f * w, 0);
    }
  } else if (kind == "object") {
    const uint32_t seed = opt.count("seed") ? uint32_t(std::strtoul(opt["seed"].c_str(), nullptr, 10)) : 1;
    if (frames != 1 || !opt.count("shape")) return Usage();
    if (!PaintObject(canvas, opt["shape"], seed)) {
      std::fprintf(stderr, "artgen: unknown object '%s'\n", opt["shape"].c_str());
      return 2;
    }
    if (opt.count("outline")) {  // a rim round the object's shape, as a hovered button shows it
      TColor rim;
      if (!colour("outline", "FFE066", rim)) return 2;
      TMask shape{w, h, std::vector<float>(size_t(w) * size_t(h))};
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shape.value[size_t(y) * size_t(w) + size_t(x)] = canvas.At(x, y).a;
      const TMask around = Dilate(shape, 3);
      TCanvas framed(w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) framed.Blend(x, y, rim, around.At(x, y));
      framed.Paste(canvas, 0, 0);
      canvas = framed;
    }
  } else if (kind == "emoji") {
    uint32_t cp = 0;
    TCanvas painted(1, 1);
    const bool known = opt.count("painted") ? PaintThing(opt["painted"], painted)
                                            : opt.count("char") && ParseCodePoint(opt["char"], cp);
    if (!known) {
      std::fprintf(stderr, "artgen: emoji needs --char U+XXXX or --painted NAME\n");
      return 2;
    }
    TEmojiStyle style;
    style.margin = opt.count("margin") ? float(std::atof(opt["margin"].c_str())) : float(std::min(w, h)) / 32.0f;
    style.turnDegrees = opt.count("turn") ? float(std::atof(opt["turn"].c_str())) : 0.0f;
    style.mirror = opt.count("mirror") && opt["mirror"] != "0";
    if (opt.count("light") && !colour("light", "FFFFFF00", style.light)) return 2;
    if (opt.count("silhouette")) {
      style.silhouette = true;
      if (!colour("silhouette", "3A3026", style.silhouetteColour)) return 2;
    }
    if (opt.count("outline")) {
      if (!colour("outline", "FFFFFF", style.outlineColour)) return 2;
      style.outline = opt.count("width") ? float(std::atof(opt["width"].c_str())) : 2.0f;
    }
    for (int f = 0; f < frames; ++f) {
      // Frames of a strip glow brighter and back, as the glyph kind's do.
      TCanvas one(w, h);
      const bool drawn = opt.count("painted") ? DrawPainted(one, 0, 0, w, h, painted, style)
                                              : DrawEmoji(one, 0, 0, w, h, cp, opt.count("font") ? opt["font"] : kEmojiFont, style);
      if (!drawn) return 1;
      const float pulse = frames > 1 ? 0.5f - 0.5f * std::cos(6.2831853f * float(f) / float(frames)) : 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) one.At(x, y) = Scaled(one.At(x, y), 1 + 0.3f * pulse);
      canvas.Paste(one, f * w, 0);
    }
  } else if (kind == "glow") {
    TColor light;
    if (!colour("color", "FFFFFF", light)) return 2;
    const int rays = opt.count("rays") ? std::atoi(opt["rays"].c_str()) : 0;
    const int cells = opt.count("cells") ? std::atoi(opt["cells"].c_str()) : 1;
    if (rays < 0 || rays > 32 || cells < 1 || cells > 16 || frames != 1) {
      std::fprintf(stderr, "artgen: glow takes --rays 0..32 and --cells 1..16, no --frames\n");
      return 2;
    }
    const int cw = w / cells, ch = h / cells;
    for (int cy = 0; cy < cells; ++cy)
      for (int cx = 0; cx < cells; ++cx)
        PaintGlow(canvas, cx * cw, cy * ch, cw, ch, light, rays, 0.35f * float(cy * cells + cx));
  } else if (const int painted = PaintBoardKind(kind, canvas, opt, opaque); painted >= 0) {
    if (painted != 0) return painted;
  } else if (kind == "letter") {
    const int writing = opt.count("writing") ? std::atoi(opt["writing"].c_str()) : 0;
    if (frames != 1 || writing < 0 || writing >= h) return Usage();
    const std::string sketch = opt.count("sketch") ? opt["sketch"] : "";
    if (!PaintLetter(canvas, writing, sketch, opt.count("seed") ? uint32_t(std::strtoul(opt["seed"].c_str(), nullptr, 10)) : 1)) {
      std::fprintf(stderr, "artgen: unknown letter sketch '%s'\n", sketch.c_str());
      return 2;
    }
  } else if (kind == "book" || kind == "photo") {
    const uint32_t seed = opt.count("seed") ? uint32_t(std::strtoul(opt["seed"].c_str(), nullptr, 10)) : 1;
    if (frames != 1) return Usage();
    if (kind == "photo") {
      if (!opt.count("from") || !PaintPhoto(canvas, opt["from"], opt.count("tone") ? opt["tone"] : "sepia", seed))
        return opt.count("from") ? 1 : Usage();
    } else {
      TBookLayout layout;
      const std::pair<const char*, TBookRect*> rects[] = {
          {"left", &layout.left}, {"right", &layout.right}, {"window", &layout.window}};
      for (const auto& [key, rect] : rects) {
        if (opt.count(key) && !ParseBookRect(opt[key], *rect)) {
          std::fprintf(stderr, "artgen: bad --%s '%s' (x,y,w,h)\n", key, opt[key].c_str());
          return 2;
        }
      }
      const std::string part = opt.count("part") ? opt["part"] : "";
      if (!PaintBook(canvas, part, layout, seed)) {
        std::fprintf(stderr, "artgen: unknown book part '%s'\n", part.c_str());
        return 2;
      }
    }
    opaque = kind == "photo" || opt["part"] == "desk";
  } else {
    std::fprintf(stderr, "artgen: unknown kind '%s'\n", kind.c_str());
    return Usage();
  }
  // A silhouette keeps its shape: only the picture itself takes the clicks.
  if (opt.count("hitfill") && opt["hitfill"] != "0" && !opt.count("silhouette")) {
    if (frames != 1 || opaque) {
      std::fprintf(stderr, "artgen: --hitfill takes one frame with a transparent ground\n");
      return 2;
    }
    CoverHullFaintly(canvas);
  }
  if (!canvas.Save(out, opaque)) {
    std::fprintf(stderr, "artgen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
