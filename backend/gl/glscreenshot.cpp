/*
 * Writes the bound read framebuffer, as packed RGBA bytes, to the PNG path on the request file's
 * first line using libpng's simplified API, then deletes the request.
 */
#include "backend/gl/glscreenshot.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

void CaptureRequestedScreenshot(const GlFuncs& gl, int width, int height) {
  // Looked up once, at the first call; a variable set later is never seen.
  static const char* request = std::getenv("QX_SCREENSHOT_REQUEST");
  if (!request || width <= 0 || height <= 0) return;
  std::ifstream in(request);
  if (!in) return;
  std::string target;
  std::getline(in, target);
  in.close();
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.Finish();
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // An empty first line writes nothing; the request is removed below either way, failed write
  // included.
  if (!target.empty() && !png_image_write_to_file(&image, target.c_str(), 0, pixels.data(), width * 4, nullptr))
    std::fprintf(stderr, "screenshot: cannot write %s\n", target.c_str());
  std::remove(request);
}
