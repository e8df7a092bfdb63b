// JPEG through libjpeg(-turbo), read through a source manager over the
// decoder's source; fatal library errors unwind back here instead of exiting.
#include <cstdio>
#include <csetjmp>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "core/graphics/imagedecode.h"

namespace {

constexpr size_t kSourceBufferSize = 4096;
constexpr long kMemoryLimit = 16777216;
// A progressive file can announce any number of scans, each a full pass
// over the coefficients; real pictures use a dozen.
constexpr int kMaxScans = 1000;

struct TJpegError {
  jpeg_error_mgr base;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

void JpegProgress(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "too many scans");
    longjmp(err->jump, 1);
  }
}

struct TJpegFileSource {
  jpeg_source_mgr base;
  TImageSource* file;
  JOCTET* buffer;
  bool startOfFile;
};

void InitSource(j_decompress_ptr cinfo) {
  reinterpret_cast<TJpegFileSource*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TJpegFileSource*>(cinfo->src);
  size_t n = src->file->Read(src->buffer, kSourceBufferSize);
  if (n == 0) {
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // An end-of-image marker lets the library finish a truncated picture.
    src->buffer[0] = JOCTET(0xFF);
    src->buffer[1] = JOCTET(JPEG_EOI);
    n = 2;
  }
  src->base.next_input_byte = src->buffer;
  src->base.bytes_in_buffer = n;
  src->startOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* src = reinterpret_cast<TJpegFileSource*>(cinfo->src);
  while (count > long(src->base.bytes_in_buffer)) {
    count -= long(src->base.bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  src->base.next_input_byte += count;
  src->base.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

void InitJpegFileSource(j_decompress_ptr cinfo, TImageSource& file) {
  auto* src = static_cast<TJpegFileSource*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(TJpegFileSource)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBufferSize));
  src->file = &file;
  src->startOfFile = true;
  src->base.init_source = InitSource;
  src->base.fill_input_buffer = FillInputBuffer;
  src->base.skip_input_data = SkipInputData;
  src->base.resync_to_restart = jpeg_resync_to_restart;
  src->base.term_source = TermSource;
  src->base.bytes_in_buffer = 0;
  src->base.next_input_byte = nullptr;
  cinfo->src = &src->base;
}

// Runs between setjmp and the caller's clean-up; holds no object with a
// destructor of its own.
bool DecodeScanlines(jpeg_decompress_struct& cinfo, TJpegError& err, jpeg_progress_mgr& progress,
                     TImageSource& source, TDecodedImage& out, int32_t maxSide) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  cinfo.mem->max_memory_to_use = kMemoryLimit;
  InitJpegFileSource(&cinfo, source);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(err.message, sizeof err.message, "no image in file");
    return false;
  }
  // A progressive picture keeps every coefficient until its last scan, and
  // there is no backing store: the cap must hold that for the largest side
  // allowed, or large progressive pictures could never be read.
  const long blocksPerSide = (long(maxSide) + 15) / 8;
  cinfo.mem->max_memory_to_use =
      kMemoryLimit + blocksPerSide * blocksPerSide * 64L * long(sizeof(JCOEF)) * long(cinfo.num_components);
  cinfo.out_color_space = JCS_EXT_BGRA;
  const JDIMENSION larger = cinfo.image_width > cinfo.image_height ? cinfo.image_width : cinfo.image_height;
  const int32_t side = larger > JDIMENSION(maxSide) ? 0 : DecodeSquareSide(int32_t(larger));
  if (side == 0 || side > maxSide) {
    std::snprintf(err.message, sizeof err.message, "picture too large");
    return false;
  }
  // Zero padding: the part outside the picture must not be left undefined.
  AllocateSquare(out, int32_t(cinfo.image_width), int32_t(cinfo.image_height), side);
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height ||
      cinfo.output_components != 4) {
    std::snprintf(err.message, sizeof err.message, "unexpected output layout");
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.pixels.data() + size_t(cinfo.output_scanline) * side * 4;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      std::snprintf(err.message, sizeof err.message, "decoder stalled");
      return false;
    }
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

bool DecodeJpeg(TImageSource& source, TDecodedImage& out, int32_t maxSide, std::string* error) {
  out.Reset();
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  TJpegError err;
  std::memset(&err, 0, sizeof err);
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegErrorExit;
  err.base.output_message = JpegOutputMessage;
  jpeg_progress_mgr progress;
  std::memset(&progress, 0, sizeof progress);
  progress.progress_monitor = JpegProgress;
  const bool ok = DecodeScanlines(cinfo, err, progress, source, out, maxSide);
  jpeg_destroy_decompress(&cinfo);
  out.hasAlpha = false;
  if (!ok) {
    out.Reset();
    if (error) *error = err.message;
  }
  return ok;
}
