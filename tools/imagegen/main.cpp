// imagegen: writes test and demo pictures as PNG, JPEG or JPEG-2000 files,
// with a deterministic pattern, and optionally the pixels a decoder must
// deliver for them (blue, green, red, alpha bytes, row after row).
//
//   imagegen OUT WIDTHxHEIGHT [--kind KIND]
//            [--pattern gradient|inverse|solid:RRGGBBAA|corner:RRGGBBAA|columns:N]
//            [--quality Q] [--progressive] [--expect RAWFILE]
//
// The format follows OUT's extension: .png, .jpg, .jp2 (JP2 file) or .j2k
// (raw codestream). Kinds:
//   png: rgb rgba grey greyalpha grey2 palette palette-trns rgb16 rgba16 gamma
//   jpg: rgb grey
//   jp2/j2k: rgb rgba grey greyalpha rgb12
// A mask is any picture whose red channel holds the alpha (e.g. a grey PNG).
#include <png.h>
#include <jpeglib.h>
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Computes a colour for each pixel (x, y) from the job's pattern and writes the picture through
// libpng, libjpeg or OpenJPEG, chosen by the output's extension; it can also write the raw pixels
// a decoder should return. Pattern gives the source colour, and Expected passes it through the
// same conversion each writer applies (grey averaging, palette lookup, dropping alpha or low-order
// noise), so the raw file matches what was stored. main fills one TJob that every writer only
// reads, and WriteExpected runs only after the picture writer has succeeded.
struct TRgba {
  uint8_t r, g, b, a;
};

struct TJob {
  // format is the text after the last dot of out, set by main and not by an option; quality is
  // clamped to 1..100 and only the JPEG writer reads it.
  std::string out, kind = "rgb", pattern = "gradient", expect, format;
  int width = 0, height = 0, quality = 95;
  bool progressive = false;
};

TRgba Pattern(const TJob& job, int x, int y) {
  if (job.pattern.rfind("solid:", 0) == 0) {
    // RRGGBBAA is read as one hex number, red in the top byte: "ff000080" gives (255, 0, 0, 128);
    // text that is not hex gives 0, transparent black.
    const unsigned long v = std::strtoul(job.pattern.c_str() + 6, nullptr, 16);
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  }
  if (job.pattern.rfind("corner:", 0) == 0) {
    // The colour with its top-left quarter fully transparent.
    if (x < job.width / 2 && y < job.height / 2) return {0, 0, 0, 0};
    const unsigned long v = std::strtoul(job.pattern.c_str() + 7, nullptr, 16);
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  }
  if (job.pattern.rfind("columns:", 0) == 0) {
    // A sprite sheet: N equal columns, column i opaque in (40 i, 255 - 40 i, 128).
    const int n = std::max(1, std::atoi(job.pattern.c_str() + 8));
    // Column of x, kept at most n - 1: width 100 with n = 3 puts x = 99 at 297 / 100 = 2.
    const int i = std::min(n - 1, x * n / std::max(job.width, 1));
    return {uint8_t(40 * i), uint8_t(255 - 40 * i), 128, 255};
  }
  // Gradient: red runs 0..255 across, green 0..255 down (width 5 gives x = 2 red 127), blue is
  // their mean and alpha falls from 255 to 128; a side of 1 uses fixed 128 or 64.
  const int r = job.width > 1 ? x * 255 / (job.width - 1) : 128;
  const int g = job.height > 1 ? y * 255 / (job.height - 1) : 64;
  TRgba p{uint8_t(r), uint8_t(g), uint8_t((r + g) / 2), uint8_t(255 - g / 2)};
  if (job.pattern == "inverse") p = {uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b), uint8_t(255 - p.a)};
  return p;
}

// Truncating mean of the three channels; writers and Expected both call it, so grey files and
// expected pixels agree exactly.
uint8_t Grey(const TRgba& p) { return uint8_t((p.r + p.g + p.b) / 3); }

// An 8 by 8 grid of indices 0..63, row-major; x * 8 / width stays in 0..7 because x < width and
// ParseSize keeps width at least 1.
int PaletteIndex(const TJob& job, int x, int y) { return (x * 8 / job.width) + (y * 8 / job.height) * 8; }
// Index 9 gives (36, 36, 36, 36) and 63 gives (252, 252, 252, 252); the alpha is only used where a
// tRNS chunk is written.
TRgba PaletteColour(int i) { return {uint8_t((i % 8) * 36), uint8_t((i / 8) * 36), uint8_t((i * 4) & 255), uint8_t(i * 4)}; }

// What a decoder delivers for pixel (x, y) of the written file (before any
// lossy compression).
TRgba Expected(const TJob& job, int x, int y) {
  const TRgba p = Pattern(job, x, y);
  const std::string& k = job.kind;
  if (k == "grey" || k == "greyalpha") {
    const uint8_t v = Grey(p);
    return {v, v, v, k == "greyalpha" ? p.a : uint8_t(255)};
  }
  if (k == "grey2") {
    // The four 2-bit values 0..3 scaled to 8 bits by 85, as the grey2 writer packs them.
    const uint8_t v = uint8_t(((x + y) % 4) * 85);
    return {v, v, v, 255};
  }
  if (k == "palette" || k == "palette-trns") {
    TRgba c = PaletteColour(PaletteIndex(job, x, y));
    if (k == "palette") c.a = 255;
    return c;
  }
  if (k == "rgba" || k == "rgba16") return p;
  // rgb, rgb16, gamma and the JPEG kinds deliver opaque pixels; rgb16 also loses its low noise
  // byte.
  return {p.r, p.g, p.b, 255};
}

// Chosen by WritePng from the kind and handed to WritePngContent.
struct TPngLayout {
  int colorType, depth, channels;
};

// Runs only under the setjmp of WritePngGuarded, so any libpng error jumps out of it without
// returning.
void WritePngContent(png_structp png, png_infop info, const TJob& job, const TPngLayout& layout) {
  const std::string& k = job.kind;
  const int colorType = layout.colorType, depth = layout.depth, channels = layout.channels;
  png_set_IHDR(png, info, png_uint_32(job.width), png_uint_32(job.height), depth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    // All 64 palette entries are always written; the tRNS alphas only for palette-trns.
    png_color palette[64];
    png_byte trans[64];
    for (int i = 0; i < 64; ++i) {
      const TRgba c = PaletteColour(i);
      palette[i] = {c.r, c.g, c.b};
      trans[i] = c.a;
    }
    png_set_PLTE(png, info, palette, 64);
    if (k == "palette-trns") png_set_tRNS(png, info, trans, 64, nullptr);
  }
  if (k == "gamma") png_set_gAMA(png, info, 1.0);
  png_write_info(png, info);
  const size_t bytesPerSample = depth == 16 ? 2 : 1;
  // The row buffer is sized for the widest sample layout plus 8 spare bytes; grey2 needs only a
  // quarter byte per pixel.
  std::vector<uint8_t> row(size_t(job.width) * channels * bytesPerSample + 8);
  for (int y = 0; y < job.height; ++y) {
    // Clearing each row is needed because grey2 ORs its samples into the bytes.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < job.width; ++x) {
      const TRgba p = Pattern(job, x, y);
      uint8_t s[4] = {p.r, p.g, p.b, p.a};
      // Grey kinds store grey then alpha; with one channel only s[0] is written.
      if (k == "grey" || k == "greyalpha") s[0] = Grey(p), s[1] = p.a;
      if (k == "palette" || k == "palette-trns") s[0] = uint8_t(PaletteIndex(job, x, y));
      if (k == "grey2") {
        // Four 2-bit pixels per byte, leftmost in the high bits: x = 5, y = 0 puts value 1 in byte
        // 1 at shift 4.
        row[size_t(x) / 4] |= uint8_t(((x + y) % 4) << (6 - 2 * (x % 4)));
        continue;
      }
      for (int c = 0; c < channels; ++c) {
        if (depth == 16) {
          // The low byte carries noise that stripping to 8 bits must drop.
          row[(size_t(x) * channels + c) * 2] = s[c];
          row[(size_t(x) * channels + c) * 2 + 1] = uint8_t((x * 31 + y * 17 + c) & 255);
        } else {
          row[size_t(x) * channels + c] = s[c];
        }
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
}


// Keeping setjmp in this small function means no local of the caller changes between setjmp and a
// longjmp.
bool WritePngGuarded(png_structp png, png_infop info, const TJob& job, const TPngLayout& layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  WritePngContent(png, info, job, layout);
  return true;
}

bool WritePng(const TJob& job) {
  const std::string& k = job.kind;
  // rgb and gamma keep the 8-bit RGB defaults; an unknown kind returns false before any file is
  // opened.
  int colorType = PNG_COLOR_TYPE_RGB, depth = 8, channels = 3;
  if (k == "rgba") colorType = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4;
  else if (k == "grey") colorType = PNG_COLOR_TYPE_GRAY, channels = 1;
  else if (k == "greyalpha") colorType = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2;
  else if (k == "grey2") colorType = PNG_COLOR_TYPE_GRAY, channels = 1, depth = 2;
  else if (k == "palette" || k == "palette-trns") colorType = PNG_COLOR_TYPE_PALETTE, channels = 1;
  else if (k == "rgb16") depth = 16;
  else if (k == "rgba16") colorType = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4, depth = 16;
  else if (k != "rgb" && k != "gamma") return false;

  FILE* f = std::fopen(job.out.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  const bool ok = WritePngGuarded(png, info, job, {colorType, depth, channels});
  // The write struct is freed before the file is closed; success needs both the guarded write and
  // fclose.
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

bool WriteJpeg(const TJob& job) {
  // Only rgb and grey; with the standard error manager a libjpeg error ends the program instead of
  // returning false.
  if (job.kind != "rgb" && job.kind != "grey") return false;
  FILE* f = std::fopen(job.out.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = JDIMENSION(job.width);
  cinfo.image_height = JDIMENSION(job.height);
  const bool grey = job.kind == "grey";
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the input description must be set first.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, job.quality, TRUE);
  if (job.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // Sized for three components; grey rows use only the first width bytes.
  std::vector<uint8_t> row(size_t(job.width) * 3);
  // next_scanline advances by one with each jpeg_write_scanlines call, ending the loop after the
  // last row.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < job.width; ++x) {
      const TRgba p = Pattern(job, x, y);
      if (grey) {
        row[size_t(x)] = Grey(p);
      } else {
        row[size_t(x) * 3] = p.r, row[size_t(x) * 3 + 1] = p.g, row[size_t(x) * 3 + 2] = p.b;
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

bool WriteJpeg2000(const TJob& job) {
  const std::string& k = job.kind;
  int comps = 3, prec = 8;
  bool grey = false;
  if (k == "rgba") comps = 4;
  else if (k == "grey") comps = 1, grey = true;
  else if (k == "greyalpha") comps = 2, grey = true;
  else if (k == "rgb12") prec = 12;
  else if (k != "rgb") return false;

  std::vector<opj_image_cmptparm_t> params(static_cast<size_t>(comps));
  for (auto& p : params) {
    std::memset(&p, 0, sizeof p);
    p.dx = p.dy = 1;
    p.w = OPJ_UINT32(job.width);
    p.h = OPJ_UINT32(job.height);
    p.prec = OPJ_UINT32(prec);
    p.sgnd = 0;
  }
  opj_image_t* image = opj_image_create(OPJ_UINT32(comps), params.data(), grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  if (!image) return false;
  image->x0 = image->y0 = 0;
  image->x1 = OPJ_UINT32(job.width);
  image->y1 = OPJ_UINT32(job.height);
  // The last component, alpha for rgba and greyalpha, is marked as such.
  if (k == "rgba" || k == "greyalpha") image->comps[comps - 1].alpha = 1;
  for (int y = 0; y < job.height; ++y) {
    for (int x = 0; x < job.width; ++x) {
      const TRgba p = Pattern(job, x, y);
      const size_t i = size_t(y) * job.width + x;
      int v[4] = {p.r, p.g, p.b, p.a};
      if (grey) v[0] = Grey(p), v[1] = p.a;
      for (int c = 0; c < comps; ++c) {
        // 12-bit samples hold the 8-bit value in the top bits and 4 noise bits below: v = 200 with
        // x + y + c = 5 stores 3205, and a shift right by 4 gives 200 back.
        image->comps[c].data[i] = prec == 12 ? (v[c] << 4) | ((x + y + c) & 15) : v[c];
      }
    }
  }
  opj_cparameters_t cp;
  opj_set_default_encoder_parameters(&cp);
  cp.tcp_numlayers = 1;
  // One quality layer with a rate of 0 puts no rate limit on it.
  cp.tcp_rates[0] = 0;
  cp.cp_disto_alloc = 1;
  int resolutions = 1;
  while (resolutions < 6 && (1 << resolutions) <= std::min(job.width, job.height)) ++resolutions;
  cp.numresolution = resolutions;
  const bool jp2 = job.format == "jp2";
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  bool ok = opj_setup_encoder(codec, &cp, image);
  // The stream is created only if setup succeeded, and each later step runs only if all before it
  // did.
  opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(job.out.c_str(), OPJ_FALSE) : nullptr;
  ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
       opj_end_compress(codec, stream);
  if (stream) opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok;
}

bool WriteExpected(const TJob& job) {
  FILE* f = std::fopen(job.expect.c_str(), "wb");
  if (!f) return false;
  // Raw output with no header: four bytes per pixel in blue, green, red, alpha order, rows top to
  // bottom.
  std::vector<uint8_t> row(size_t(job.width) * 4);
  for (int y = 0; y < job.height; ++y) {
    for (int x = 0; x < job.width; ++x) {
      const TRgba p = Expected(job, x, y);
      row[size_t(x) * 4] = p.b, row[size_t(x) * 4 + 1] = p.g, row[size_t(x) * 4 + 2] = p.r, row[size_t(x) * 4 + 3] = p.a;
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

constexpr long kMaxSide = 16384;

// One side of "WIDTHxHEIGHT": decimal digits only, 1 to kMaxSide, checked
// while reading so that no overflow can wrap a huge number into a small one.
bool ParseSide(const char*& p, int& out) {
  long v = 0;
  const char* start = p;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    if (v > kMaxSide) return false;
    ++p;
  }
  if (p == start || v < 1) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseSize(const char* text, int& width, int& height) {
  const char* p = text;
  // "64x32" passes, "64X32" and "64x32x" fail, because only a lowercase x between two sides with
  // nothing after is accepted.
  if (!ParseSide(p, width) || *p++ != 'x' || !ParseSide(p, height)) return false;
  return *p == '\0';
}

int Usage() {
  std::fprintf(stderr,
               "usage: imagegen OUT.(png|jpg|jp2|j2k) WIDTHxHEIGHT [--kind KIND] [--pattern gradient|inverse|solid:RRGGBBAA]\n"
               "                [--quality Q] [--progressive] [--expect RAWFILE]\n");
  // Exit status 2 marks a usage error, apart from 1 for a failed write.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  TJob job;
  job.out = argv[1];
  if (!ParseSize(argv[2], job.width, job.height)) {
    std::fprintf(stderr, "imagegen: size \"%s\" is not WIDTHxHEIGHT with sides 1 to %ld\n", argv[2], kMaxSide);
    return Usage();
  }
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    // Options follow the two positional arguments; an unknown word or an option lacking its value
    // ends with the usage text.
    if (a == "--kind" && more) job.kind = argv[++i];
    else if (a == "--pattern" && more) job.pattern = argv[++i];
    else if (a == "--quality" && more) job.quality = std::clamp(std::atoi(argv[++i]), 1, 100);
    else if (a == "--expect" && more) job.expect = argv[++i];
    else if (a == "--progressive") job.progressive = true;
    else return Usage();
  }
  const size_t dot = job.out.find_last_of('.');
  job.format = dot == std::string::npos ? "" : job.out.substr(dot + 1);
  const std::filesystem::path parent = std::filesystem::path(job.out).parent_path();
  std::error_code ec;
  // A failure here is kept in ec and ignored; the writer's fopen then fails and the error below is
  // printed.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  bool ok = false;
  if (job.format == "png") ok = WritePng(job);
  else if (job.format == "jpg" || job.format == "jpeg") ok = WriteJpeg(job);
  else if (job.format == "jp2" || job.format == "j2k") ok = WriteJpeg2000(job);
  else return Usage();
  // The expected pixels are written only after the picture; either failure gives the same message
  // and status 1.
  if (ok && !job.expect.empty()) ok = WriteExpected(job);
  if (!ok) {
    std::fprintf(stderr, "imagegen: cannot write %s as %s %s\n", job.out.c_str(), job.format.c_str(), job.kind.c_str());
    return 1;
  }
  return 0;
}
