// Decoding a 1024x1024 PNG and JPEG into a texture's pixel buffer through the
// project's decoders (file layer, square buffer), against a bare decode of the
// same files by the same libraries into a plain buffer. Figures in ms.
#include <benchmark/benchmark.h>

#include <png.h>
#include <jpeglib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/base/sharedstring.h"
#include "core/graphics/imagedecode.h"

namespace {

// Makes the scratch folder once per process, named with the process id, and generates an image
// with the bench/imagegen tool only when that file is not there yet. The path is single-quoted
// inside the shell command. A failed generation returns an empty string, which Compare reports as
// a skipped benchmark.
std::string Fixture(const char* name, const char* args) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qxbench_decode_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  const std::string path = (dir / name).string();
  if (!std::filesystem::exists(path)) {
    const std::string command = std::string(QX_BINARY_DIR) + "/bin/imagegen '" + path + "' " + args;
    if (std::system(command.c_str()) != 0) return {};
  }
  return path;
}

// Uses libpng's simplified API. With a row stride of 0 the rows are tightly packed, and
// PNG_IMAGE_SIZE gives the buffer size for the chosen BGRA format, so a 1024x1024 image needs 4
// MiB.
bool BarePng(const std::string& path, std::vector<uint8_t>& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  out.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// Decodes through libjpeg into four bytes a pixel. JCS_EXT_BGRA matches the PNG layout, so both
// bare decodes yield the same buffer shape.
bool BareJpeg(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  out.resize(size_t(cinfo.output_width) * cinfo.output_height * 4);
  // Reads one scanline at a time into its place in the buffer. For a 1024-wide image, row 10
  // starts at 10 * 1024 * 4 = 40960.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return true;
}

using TOurs = bool (*)(const TSharedString&, TDecodedImage&);
using TBare = bool (*)(const std::string&, std::vector<uint8_t>&);

// Alternates the two decodes so both see the same machine state.
void Compare(benchmark::State& state, const std::string& path, TOurs ours, TBare bare) {
  // An empty path means Fixture could not generate the file.
  if (path.empty()) {
    state.SkipWithError("cannot make the fixture");
    return;
  }
  // "::" names a file relative to the current folder, here an absolute one.
  const TSharedString name = ("::" + path).c_str();
  TDecodedImage image;
  std::vector<uint8_t> plain;
  double oursTotal = 0, bareTotal = 0;
  int64_t n = 0;
  // Each iteration times the project's decode from t0 to t1 and the bare decode from t1 to t2.
  // Only these two spans are reported, which is what the "counters-only" label marks.
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!ours(name, image)) {
      state.SkipWithError("decode failed");
      return;
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!bare(path, plain)) {
      state.SkipWithError("bare decode failed");
      return;
    }
    const auto t2 = std::chrono::steady_clock::now();
    oursTotal += std::chrono::duration<double, std::milli>(t1 - t0).count();
    bareTotal += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++n;
    // Keeps both output buffers observable so the decodes cannot be optimised away.
    benchmark::DoNotOptimize(image.pixels.data());
    benchmark::DoNotOptimize(plain.data());
  }
  // If the loop never ran, n is 0, and the zero guard avoids a division by zero.
  state.counters["ours[ms]"] = n ? oursTotal / double(n) : 0;
  state.counters["bare[ms]"] = n ? bareTotal / double(n) : 0;
  state.SetLabel("counters-only");
}

void png(benchmark::State& state) {
  Compare(state, Fixture("photo.png", "1024x1024 --kind rgb"), DecodePngFile, BarePng);
}

void jpeg(benchmark::State& state) {
  Compare(state, Fixture("photo.jpg", "1024x1024 --kind rgb --quality 90"), DecodeJpegFile, BareJpeg);
}

}  // namespace

BENCHMARK(png);
BENCHMARK(jpeg);
