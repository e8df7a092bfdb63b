// fontgen: converts the outlines of a TrueType font into an MVC4 vector font.
//
//   fontgen [--ranges LIST] [--exact] [--cpp] SOURCE.ttf OUTPUT
//   fontgen --render CODE PIXELS SOURCE.ttf OUTPUT.pgm
//
// LIST is comma-separated hexadecimal code points or ranges ("20-7E,A1-FF").
// Without --exact only code points the source font has are written; with it
// every code point of the ranges gets a record, empty where the source lacks
// it. --cpp writes the image as the C++ source of the built-in font instead
// of a binary file. Outlines are read unscaled and unhinted at 128 units per
// em (stored values are units times 128); y grows downward in the output.
// --render draws one glyph (hexadecimal code point) with FreeType's own
// anti-aliased rasteriser, unhinted, at PIXELS per em, as a grey-level PGM
// whose comment line gives the bitmap's offset from the glyph origin
// ("# origin LEFT TOP", TOP counted upward): the reference picture for
// checking the framework's rasteriser.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The code points of the font built into the program.
const char* kBuiltinRanges = "20-7E,A1-FF,2C6,2DC,200E-2027,202A-206F,20A0-20CF,2100-2183";

struct Range {
  uint32_t first, last;
};

bool ParseRanges(const std::string& text, std::vector<Range>& out) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    char* rest = nullptr;
    const unsigned long first = std::strtoul(item.c_str(), &rest, 16);
    unsigned long last = first;
    if (rest == item.c_str()) return false;
    if (*rest == '-') {
      const char* from = rest + 1;
      last = std::strtoul(from, &rest, 16);
      if (rest == from) return false;
    }
    if (*rest != 0 || last < first || last > 0x10FFFF) return false;
    out.push_back({uint32_t(first), uint32_t(last)});
    at = end + 1;
  }
  return !out.empty();
}

struct Glyph {
  uint32_t code;
  int16_t minX, maxX, minY, maxY, advance;
  std::vector<uint8_t> program;
};

struct Converter {
  double unit = 1;  // font units to stored values
  const char* failure = nullptr;

  bool Fits(double v) const { return v >= -32768 && v <= 32767; }
  int16_t Store(double v) {
    const double r = std::round(v * unit);
    if (!Fits(r)) {
      failure = "value outside the signed 16-bit range";
      return 0;
    }
    return int16_t(r);
  }
  void Put16(std::vector<uint8_t>& p, int16_t v) {
    p.push_back(uint8_t(uint16_t(v) & 0xFF));
    p.push_back(uint8_t(uint16_t(v) >> 8));
  }
  void PutPoint(std::vector<uint8_t>& p, const FT_Vector* v) {
    Put16(p, Store(double(v->x)));
    Put16(p, Store(-double(v->y)));
  }
};

struct Walk {
  Converter* conv;
  std::vector<uint8_t>* program;
  bool first = true;
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  w->program->push_back(4);
  w->conv->PutPoint(*w->program, to);
  if (w->first) {
    // Every contour is filled with the text colour.
    w->program->push_back(2);
    w->program->push_back(1);
    w->first = false;
  }
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  w->program->push_back(5);
  w->conv->PutPoint(*w->program, to);
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  w->program->push_back(6);
  w->conv->PutPoint(*w->program, control);
  w->conv->PutPoint(*w->program, to);
  return 0;
}
int CubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) {
  static_cast<Walk*>(user)->conv->failure = "cubic outlines are not supported";
  return 1;
}

bool ConvertGlyph(FT_Face face, FT_UInt index, Converter& conv, Glyph& g) {
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    conv.failure = "glyph does not load";
    return false;
  }
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
    conv.failure = "glyph is not an outline";
    return false;
  }
  g.advance = conv.Store(double(slot->advance.x));
  FT_Outline* outline = &slot->outline;
  if (outline->n_contours > 0) {
    FT_BBox box;
    FT_Outline_Get_BBox(outline, &box);
    g.minX = conv.Store(double(box.xMin));
    g.maxX = conv.Store(double(box.xMax));
    g.minY = conv.Store(-double(box.yMax));
    g.maxY = conv.Store(-double(box.yMin));
    FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    Walk walk{&conv, &g.program};
    if (FT_Outline_Decompose(outline, &funcs, &walk) != 0 && !conv.failure) conv.failure = "outline walk failed";
  } else {
    g.minX = g.maxX = g.minY = g.maxY = 0;
  }
  g.program.push_back(8);
  return conv.failure == nullptr;
}

// Pixels (of a 64 pixel em) that the glyph's own non-zero fill and the
// even-odd fill of the MVC4 format disagree on: overlapping contours.
int FillRuleDifference(FT_Library library, FT_Face face, FT_UInt index) {
  if (FT_Set_Pixel_Sizes(face, 0, 64) != 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return 0;
  FT_Outline* outline = &face->glyph->outline;
  FT_Outline_Translate(outline, 32 * 64, 32 * 64);  // room left of and below the origin
  std::vector<unsigned char> pictures[2];
  for (int rule = 0; rule < 2; ++rule) {
    pictures[rule].assign(192 * 192, 0);
    FT_Bitmap bm{};
    bm.rows = bm.width = 192;
    bm.pitch = 192;
    bm.buffer = pictures[rule].data();
    bm.num_grays = 256;
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    outline->flags = rule ? (outline->flags | FT_OUTLINE_EVEN_ODD_FILL) : (outline->flags & ~FT_OUTLINE_EVEN_ODD_FILL);
    FT_Outline_Get_Bitmap(library, outline, &bm);
  }
  int differ = 0;
  for (size_t i = 0; i < pictures[0].size(); ++i) differ += std::abs(pictures[0][i] - pictures[1][i]) > 64;
  return differ;
}

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> BuildImage(const std::vector<Glyph>& glyphs) {
  std::vector<uint8_t> out = {'M', 'V', 'C', '4'};
  Put(out, uint32_t(glyphs.size()), 2);
  out.insert(out.end(), 6, 0);
  uint32_t offset = uint32_t(12 + 18 * glyphs.size());
  for (const Glyph& g : glyphs) {
    Put(out, g.code, 4);
    for (int16_t v : {g.minX, g.maxX, g.minY, g.maxY, g.advance}) Put(out, uint16_t(v), 2);
    Put(out, offset, 4);
    offset += uint32_t(g.program.size());
  }
  for (const Glyph& g : glyphs) out.insert(out.end(), g.program.begin(), g.program.end());
  return out;
}

std::string CppSource(const std::vector<uint8_t>& image, const std::string& source) {
  std::string s;
  s += "// Generated by tools/fontgen from " + source + "; do not edit.\n";
  s += "// Outlines: DejaVu fonts, Copyright (c) 2003 Bitstream, Inc. (Bitstream Vera),\n";
  s += "// DejaVu changes are in the public domain; see the DejaVu licence shipped\n";
  s += "// with the demo fonts (LICENSE-DejaVu.txt).\n";
  s += "#include \"core/text/builtinfont.h\"\n\n";
  s += "const uint8_t kBuiltinFontImage[] = {\n";
  char buf[8];
  for (size_t i = 0; i < image.size(); ++i) {
    if (i % 16 == 0) s += "   ";
    std::snprintf(buf, sizeof buf, " %u,", image[i]);
    s += buf;
    if (i % 16 == 15 || i + 1 == image.size()) s += "\n";
  }
  s += "};\n\nconst size_t kBuiltinFontImageSize = sizeof(kBuiltinFontImage);\n";
  return s;
}

// A FreeType library with one face, both freed on every way out.
struct OpenFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool Open(const std::string& path) {
    if (FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      return false;
    }
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
      face = nullptr;
      std::fprintf(stderr, "fontgen: cannot open %s\n", path.c_str());
      return false;
    }
    return true;
  }
  ~OpenFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

int Render(const std::string& source, uint32_t code, int pixels, const std::string& output) {
  OpenFace font;
  if (!font.Open(source)) return 1;
  FT_Face face = font.face;
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0 ||
      FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    std::fprintf(stderr, "fontgen: U+%04X cannot be rendered\n", code);
    return 1;
  }
  const FT_Bitmap& bm = face->glyph->bitmap;
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << "P5\n# origin " << face->glyph->bitmap_left << " " << face->glyph->bitmap_top << "\n"
      << bm.width << " " << bm.rows << "\n255\n";
  for (unsigned y = 0; y < bm.rows; ++y)
    out.write(reinterpret_cast<const char*>(bm.buffer + ptrdiff_t(y) * bm.pitch), std::streamsize(bm.width));
  return out.flush() ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: fontgen [--ranges LIST] [--exact] [--cpp] SOURCE.ttf OUTPUT\n"
               "       fontgen --render CODE PIXELS SOURCE.ttf OUTPUT.pgm\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string rangeText = kBuiltinRanges;
  bool exact = false, cpp = false;
  long renderCode = -1, renderPixels = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ranges" && i + 1 < argc)
      rangeText = argv[++i];
    else if (a == "--render" && i + 2 < argc) {
      renderCode = std::strtol(argv[++i], nullptr, 16);
      renderPixels = std::strtol(argv[++i], nullptr, 10);
      if (renderCode <= 0 || renderCode > 0x10FFFF || renderPixels <= 0 || renderPixels > 1000) return Usage();
    } else if (a == "--exact")
      exact = true;
    else if (a == "--cpp")
      cpp = true;
    else if (!a.empty() && a[0] == '-')
      return Usage();
    else
      files.push_back(a);
  }
  if (files.size() != 2) return Usage();
  if (renderCode > 0) return Render(files[0], uint32_t(renderCode), int(renderPixels), files[1]);
  std::vector<Range> ranges;
  if (!ParseRanges(rangeText, ranges)) {
    std::fprintf(stderr, "fontgen: bad range list '%s'\n", rangeText.c_str());
    return 2;
  }

  OpenFace font;
  if (!font.Open(files[0])) return 1;
  FT_Library library = font.library;
  FT_Face face = font.face;
  Converter conv;
  conv.unit = 16384.0 / double(face->units_per_EM);

  std::vector<uint32_t> codes;
  for (const Range& r : ranges)
    for (uint32_t c = r.first; c <= r.last; ++c) codes.push_back(c);
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());

  std::vector<Glyph> glyphs;
  for (uint32_t code : codes) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    Glyph g{code, 0, 0, 0, 0, 0, {}};
    if (index == 0) {
      if (!exact) continue;
      g.program.push_back(8);
    } else if (!ConvertGlyph(face, index, conv, g)) {
      std::fprintf(stderr, "fontgen: U+%04X: %s\n", code, conv.failure);
      return 1;
    } else if (int differ = FillRuleDifference(library, face, index)) {
      std::fprintf(stderr, "fontgen: U+%04X: overlapping contours, %d pixels of 64 per em fill differently\n", code,
                   differ);
    }
    glyphs.push_back(std::move(g));
  }
  if (glyphs.empty() || glyphs.size() > 0xFFFF) {
    std::fprintf(stderr, "fontgen: %zu glyphs cannot be written\n", glyphs.size());
    return 1;
  }

  const std::vector<uint8_t> image = BuildImage(glyphs);
  std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
  if (cpp) {
    const size_t slash = files[0].find_last_of('/');
    const std::string text = CppSource(image, slash == std::string::npos ? files[0] : files[0].substr(slash + 1));
    out.write(text.data(), std::streamsize(text.size()));
  } else {
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  }
  if (!out.flush()) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", files[1].c_str());
    return 1;
  }
  std::printf("%s: %zu glyphs, %zu bytes\n", files[1].c_str(), glyphs.size(), image.size());
  return 0;
}
