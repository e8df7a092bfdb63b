// PNG through libpng: every picture becomes 8-bit blue, green, red, alpha.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/graphics/imagedecode.h"

namespace {

// Shared by the error and read callbacks, which reach it through the error and I/O pointers set in
// DecodePng; message is the text DecodePng copies into *error when decoding fails.
struct TPngState {
  TImageSource* source = nullptr;
  char message[256] = {};
};

// Never returns: it stores the libpng message (or "error" when there is none), cut to 255
// characters, then jumps back to the setjmp in DecodeRows, which then returns false.
void PngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<TPngState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
  png_longjmp(png, 1);
}

// Warnings are dropped, so only errors end a decode.
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<TPngState*>(png_get_io_ptr(png));
  // A short read becomes a libpng error, so a truncated file ends in the same failure path as a
  // corrupt one.
  if (state->source->Read(data, length) != length) png_error(png, "Read Error");
}

// Everything after setjmp lives in `out`, `rows` and `state`, which belong to
// the caller, so that unwinding from libpng skips no destructor.
bool DecodeRows(png_structp png, png_infop info, TPngState& state, TDecodedImage& out,
                std::vector<png_bytep>& rows, int32_t maxSide) {
  if (setjmp(png_jmpbuf(png))) return false;

  png_set_user_limits(png, png_uint_32(maxSide), png_uint_32(maxSide));
  // The eight signature bytes were already consumed and checked by DecodePng.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);

  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // After the palette, grey and transparency expansions a pixel without alpha has three colour
  // bytes; the filler adds 0xFF as a fourth, and png_set_bgr puts the colour bytes in blue, green,
  // red order.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  double fileGamma = 0;
  if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, 2.2, fileGamma);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  // The alpha answer follows the delivered pixels: an alpha colour type, or
  // a transparency chunk expanded to alpha.
  out.hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
  // Every pixel must come out as four bytes, so a 10-pixel row must be 40 bytes; any other layout
  // is refused before the buffer is sized.
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

  const int32_t side = DecodeSquareSide(int32_t(width > height ? width : height));
  if (side == 0 || side > maxSide) png_error(png, "picture too large");
  AllocateSquare(out, int32_t(width), int32_t(height), side);
  rows.resize(height);
  // Rows are laid into the square buffer with a stride of side pixels, so with side 64 row 3
  // starts at byte 768.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.pixels.data() + size_t(y) * side * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool DecodePng(TImageSource& source, TDecodedImage& out, int32_t maxSide, std::string* error) {
  out.Reset();
  uint8_t signature[8];
  if (source.Read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    if (error) *error = "not a PNG file";
    return false;
  }
  TPngState state;
  state.source = &source;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
  if (!png) {
    if (error) *error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    if (error) *error = "out of memory";
    return false;
  }
  png_set_read_fn(png, &state, PngRead);
  std::vector<png_bytep> rows;
  const bool ok = DecodeRows(png, info, state, out, rows, maxSide);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    // A failed decode leaves out reset rather than partly filled.
    out.Reset();
    if (error) *error = state.message;
  }
  return ok;
}
