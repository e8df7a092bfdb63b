// artgen: paints the demo game's pictures.
//
//   artgen OUT WIDTHxHEIGHT glyph --char U+2602 [--color RRGGBB] [--outline RRGGBB] [--font FILE] [--frames N]
//        [--glow RRGGBB[AA]]: a soft halo round the glyph
//   artgen OUT WIDTHxHEIGHT scene --seed N [--palette NAME]
//   artgen OUT WIDTHxHEIGHT panel [--color RRGGBB[AA]] [--border RRGGBB[AA]] [--radius N] [--alpha A] [--frames N]
//        [--hole R]: a transparent round window of radius R in the middle
//                                 [--char U+XXXX [--ink RRGGBB] [--outline RRGGBB]]
//   artgen OUT WIDTHxHEIGHT text --text WORDS [--size PX] [--color RRGGBB] [--outline RRGGBB] [--font FILE]
//   artgen OUT WIDTHxHEIGHT frame [--color RRGGBBAA] [--border RRGGBB] [--width N] [--radius N]
//   artgen OUT WIDTHxHEIGHT board [--scene PALETTE --seed N [--dim F] | --color --border --radius] --items LIST
//   artgen OUT WIDTHxHEIGHT mosaic --picture WxH --grid CxR --palette P --seed N --part back|piece|set|preview
//        [--index K] [--at X,Y] [--tray X,Y,W,H] [--wall PALETTE]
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
// (a faint engraved sign) and label:X,Y,W,H,WORDS ("_" for a blank). mosaic:
// one painted picture cut into C x R tiles, numbered 1.. in reading order;
// back is the field with the frame, each tile's outline over a grey copy of
// its part, and the tray's shelf; piece is a loose tile, set a laid one and
// preview the tray's small copy (scaled to the output size).
// text: words on one line, fitted and centred. --frames N writes a strip of
// N frames side by side that pulse softly (for animations). OUT ending in .jpg
// writes JPEG (scene pictures), anything else PNG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "boards.h"
#include "canvas.h"
#include "glyphs.h"
#include "shapes.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: artgen OUT WIDTHxHEIGHT glyph|scene|panel|text|glow|frame|board|mosaic [options]\n"
               "  glyph --char U+XXXX [--color RRGGBB] [--outline RRGGBB] [--font FILE] [--frames N] [--glow RRGGBB]\n"
               "  scene --seed N [--palette garden|library|attic|harbour|lighthouse|night|sea|paper]\n"
               "  panel [--color RRGGBB[AA]] [--border RRGGBB[AA]] [--radius N] [--alpha A] [--frames N] [--hole R]\n"
               "        [--char U+XXXX [--ink RRGGBB] [--outline RRGGBB]]\n"
               "  text --text WORDS [--size PX] [--color RRGGBB] [--outline RRGGBB] [--font FILE]\n"
               "  glow [--color RRGGBB[AA]] [--rays N] [--cells C]   (C x C particle frames)\n"
               "  frame [--color RRGGBBAA] [--border RRGGBB] [--width N] [--radius N]\n"
               "  board [--scene PALETTE --seed N [--dim F] | --color --border --radius] --items A/B/..\n"
               "  mosaic --picture WxH --grid CxR --palette P --seed N --part back|piece|set|preview [--index K]\n"
               "         [--at X,Y] [--tray X,Y,W,H] [--wall PALETTE]\n");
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
    if (!PaintScene(canvas, palette, seed)) {
      std::fprintf(stderr, "artgen: unknown palette '%s'\n", palette.c_str());
      return 2;
    }
    opaque = true;
  } else if (kind == "panel") {
    TColor fill, border;
    if (!colour("color", "5A7AA8", fill) || !colour("border", "1E2A40", border)) return 2;
    const float alpha = opt.count("alpha") ? float(std::atof(opt["alpha"].c_str())) : 1.0f;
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
  } else {
    std::fprintf(stderr, "artgen: unknown kind '%s'\n", kind.c_str());
    return Usage();
  }
  if (!canvas.Save(out, opaque)) {
    std::fprintf(stderr, "artgen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
