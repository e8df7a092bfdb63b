// JPEG-2000 through OpenJPEG. The codec comes from the file's first bytes:
// a JP2 signature box or a raw codestream.
#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/graphics/imagedecode.h"

namespace {

const uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
const uint8_t kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};

// OpenJPEG reads a return of (OPJ_SIZE_T)-1 as end of stream, so a short final read passes through
// and only a read of nothing ends it.
OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user) {
  const size_t n = static_cast<TImageSource*>(user)->Read(buffer, count);
  return n == 0 ? OPJ_SIZE_T(-1) : n;
}

// Skips relative to the current position and refuses targets before the start or past the end, so
// the codec gets -1 instead of a wrapped offset.
OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) {
  auto* source = static_cast<TImageSource*>(user);
  const int64_t target = int64_t(source->Tell()) + count;
  if (target < 0 || uint64_t(target) > source->Length() || !source->Seek(uint64_t(target))) return -1;
  return count;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T position, void* user) {
  if (position < 0) return OPJ_FALSE;
  return static_cast<TImageSource*>(user)->Seek(uint64_t(position)) ? OPJ_TRUE : OPJ_FALSE;
}

// Keeps only the first error, without trailing line breaks, so it can follow the failure reason on
// one line.
void KeepError(const char* message, void* user) {
  auto* text = static_cast<std::string*>(user);
  if (text->empty() && message) {
    *text = message;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
  }
}

void IgnoreMessage(const char*, void*) {}

// A component is read only when it covers the picture sample for sample.
bool Readable(const opj_image_t& image, const opj_image_comp_t* comp) {
  return comp && comp->data && comp->dx == 1 && comp->dy == 1 && comp->w == image.x1 - image.x0 &&
         comp->h == image.y1 - image.y0 && comp->prec >= 1 && comp->prec <= 31;
}

// Scales a sample to 8 bits: signed samples are moved up to unsigned first,
// and precisions above 8 are shifted down rather than by a negative count.
inline uint8_t ToByte(int64_t value, const opj_image_comp_t& comp) {
  // A 12-bit unsigned 4095 shifts down to 255, a 1-bit 1 shifts up to 128, and an 8-bit signed
  // -128 becomes 0; the clamp catches samples outside the stated precision.
  if (comp.sgnd) value += int64_t(1) << (comp.prec - 1);
  if (comp.prec > 8) {
    value >>= (comp.prec - 8);
  } else {
    value <<= (8 - comp.prec);
  }
  return uint8_t(std::clamp<int64_t>(value, 0, 255));
}

void FillComponent(const opj_image_t& image, const opj_image_comp_t& comp, TDecodedImage& out, int byte) {
  const int32_t w = out.width, h = out.height;
  for (int32_t y = 0; y < h; ++y) {
    // Readable guarantees the component is exactly width samples wide, so its rows are packed with
    // stride w.
    const OPJ_INT32* src = comp.data + size_t(y) * w;
    uint8_t* dst = out.pixels.data() + size_t(y) * out.side * 4 + byte;
    for (int32_t x = 0; x < w; ++x) dst[size_t(x) * 4] = ToByte(src[x], comp);
  }
}

void FillConstant(TDecodedImage& out, int byte, uint8_t value) {
  // Writes one byte lane (0 blue up to 3 alpha) across the whole square, padding included.
  for (size_t i = size_t(byte); i < out.pixels.size(); i += 4) out.pixels[i] = value;
}

// Continues every row with its last pixel and repeats the last row below the
// picture, so the whole square is defined.
void ExtendEdges(TDecodedImage& out) {
  // Needs a width and height of at least 1, which the header checks in DecodeJpeg2000 ensure.
  const size_t rowBytes = size_t(out.side) * 4;
  for (int32_t y = 0; y < out.height; ++y) {
    uint8_t* row = out.pixels.data() + size_t(y) * rowBytes;
    const uint8_t* last = row + size_t(out.width - 1) * 4;
    for (int32_t x = out.width; x < out.side; ++x) std::memcpy(row + size_t(x) * 4, last, 4);
  }
  const uint8_t* lastRow = out.pixels.data() + size_t(out.height - 1) * rowBytes;
  for (int32_t y = out.height; y < out.side; ++y) std::memcpy(out.pixels.data() + size_t(y) * rowBytes, lastRow, rowBytes);
}

void Convert(const opj_image_t& image, TDecodedImage& out) {
  const opj_image_comp_t* alpha = nullptr;
  // The first component flagged as alpha wins; colour() refuses every flagged alpha component as a
  // colour source.
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
    if (image.comps[i].alpha) {
      alpha = &image.comps[i];
      break;
    }
  }
  auto colour = [&](OPJ_UINT32 index) -> const opj_image_comp_t* {
    if (index >= image.numcomps || image.comps[index].alpha) return nullptr;
    return &image.comps[index];
  };
  // Unknown or unspecified colour spaces with one or two components count as grey plus optional
  // alpha.
  const bool grey = image.color_space == OPJ_CLRSPC_GRAY ||
                    ((image.color_space == OPJ_CLRSPC_UNKNOWN || image.color_space == OPJ_CLRSPC_UNSPECIFIED) &&
                     image.numcomps <= 2);
  if (grey) {
    const opj_image_comp_t* g = colour(0);
    if (Readable(image, g)) {
      // An unreadable grey component leaves blue, green and red at the zeroes from the buffer's
      // assign.
      for (int byte = 0; byte < 3; ++byte) FillComponent(image, *g, out, byte);
    }
    if (Readable(image, alpha)) {
      FillComponent(image, *alpha, out, 3);
      out.hasAlpha = true;
    } else {
      FillConstant(out, 3, 255);
    }
  } else {
    // Blue, green, red from components 2, 1, 0.
    for (int byte = 0; byte < 3; ++byte) {
      const opj_image_comp_t* c = colour(OPJ_UINT32(2 - byte));
      if (Readable(image, c)) {
        FillComponent(image, *c, out, byte);
      } else {
        FillConstant(out, byte, 0);
      }
    }
    // With no flagged alpha, a fourth component is taken as alpha.
    if (!alpha && image.numcomps >= 4) alpha = &image.comps[3];
    if (Readable(image, alpha)) {
      FillComponent(image, *alpha, out, 3);
      out.hasAlpha = true;
    } else {
      FillConstant(out, 3, 255);
    }
  }
  // Runs after filling, so the copied edge pixels carry their final values.
  ExtendEdges(out);
}

}  // namespace

bool DecodeJpeg2000(TImageSource& source, TDecodedImage& out, int32_t maxSide, std::string* error) {
  out.Reset();
  auto fail = [&](const char* message) {
    out.Reset();
    if (error) *error = message;
    return false;
  };
  uint8_t head[12] = {};
  // Reads the first 12 bytes: a full match of the signature selects the boxed format, while the
  // four-byte codestream start is enough for a raw stream.
  const size_t got = source.Read(head, sizeof head);
  OPJ_CODEC_FORMAT format;
  if (got == sizeof head && std::memcmp(head, kJp2Signature, sizeof kJp2Signature) == 0) {
    format = OPJ_CODEC_JP2;
  } else if (got >= 4 && std::memcmp(head, kCodestreamStart, sizeof kCodestreamStart) == 0) {
    format = OPJ_CODEC_J2K;
  } else {
    return fail("not a JPEG-2000 file");
  }
  // The codec reads from the start itself, so the probed bytes must be given back.
  if (!source.Seek(0)) return fail("cannot rewind");

  // The stream is created for input; both objects are destroyed on every path below, success or
  // failure.
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  opj_codec_t* codec = opj_create_decompress(format);
  if (!stream || !codec) {
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    return fail("out of memory");
  }
  // No free function is given: the source belongs to the caller and outlives the stream.
  opj_stream_set_user_data(stream, &source, nullptr);
  opj_stream_set_user_data_length(stream, source.Length());
  opj_stream_set_read_function(stream, StreamRead);
  opj_stream_set_skip_function(stream, StreamSkip);
  opj_stream_set_seek_function(stream, StreamSeek);

  std::string message;
  // Error text gathers in message; warnings and info are dropped.
  opj_set_error_handler(codec, KeepError, &message);
  opj_set_warning_handler(codec, IgnoreMessage, nullptr);
  opj_set_info_handler(codec, IgnoreMessage, nullptr);

  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  opj_image_t* image = nullptr;
  const char* failure = nullptr;
  if (!opj_setup_decoder(codec, &params)) {
    failure = "decoder set-up failed";
  } else if (!opj_read_header(stream, codec, &image) || !image) {
    failure = "bad header";
  } else if (image->x1 <= image->x0 || image->y1 <= image->y0 || image->x1 - image->x0 > OPJ_UINT32(maxSide) ||
             image->y1 - image->y0 > OPJ_UINT32(maxSide) || image->numcomps == 0) {
    // Empty pictures, sides above maxSide and pictures without components are refused after the
    // header, before any samples are decoded.
    failure = "picture size out of range";
  } else if (!opj_decode(codec, stream, image) || !opj_end_decompress(codec, stream)) {
    failure = "decode failed";
  } else {
    out.width = int32_t(image->x1 - image->x0);
    out.height = int32_t(image->y1 - image->y0);
    // A 300 by 200 picture gives side 512 and a buffer of 512 * 512 * 4 bytes.
    out.side = DecodeSquareSide(std::max(out.width, out.height));
    // Zeroed first, so any lane Convert leaves unwritten stays 0.
    out.pixels.assign(size_t(out.side) * out.side * 4, 0);
    Convert(*image, out);
  }
  // The codec objects are released before the failure is reported, so no path leaks them.
  if (image) opj_image_destroy(image);
  opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  if (failure) {
    if (!message.empty()) {
      // This gives, for example, "decode failed: " followed by the codec text; failure then points
      // into message, which fail copies before this function returns.
      message = std::string(failure) + ": " + message;
      failure = message.c_str();
    }
    return fail(failure);
  }
  return true;
}
