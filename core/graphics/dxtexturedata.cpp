/*
 * Loads pictures into drawing-device surfaces for textures and rebuilds them after the device is
 * lost. LoadFromFile turns "?" options into flags, finds the file by trying picture extensions,
 * decodes it and merges an optional mask into alpha. CreateSurface then picks format and memory
 * from the flags and display depth, and the pixels are uploaded. Lock and Unlock give 32-bit ARGB
 * access, in place or through a converted copy written back on Unlock. Failures are logged, full
 * video memory is reported, lost surfaces mark the display broken, and Restore reloads or
 * recreates.
 */
#include "core/graphics/dxtexturedata.h"

#include <algorithm>
#include <cstring>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/graphics/gfxerror.h"
#include "core/graphics/imagedecode.h"
#include "core/graphics/texture.h"
#include "core/runtime/settings.h"

namespace {

// "Display mode not supported at the moment": the surface comes with the
// next restore.
constexpr GfxResult kModeNotAvailable = static_cast<GfxResult>(0x8876024Eu);

// The log line, and a full video memory told to the display.
void ReportDeviceFailure(GfxResult r, int line) {
  LogDxError(r, "dxtexturedata", line);
  // Out of video memory is passed to the texture display as well as logged; other errors are only
  // logged.
  if (r == GfxErr::OutOfVideoMemory) {
    if (TTextureDisplay* display = GetTextureDisplay()) display->OutOfVideoMemory();
  }
}

void MarkBroken() {
  // Goes through the throttled marking, and does nothing while no texture display exists.
  if (TTextureDisplay* display = GetTextureDisplay()) display->MarkBrokenThrottled();
}

GfxDevice* Device() {
  TTextureDisplay* display = GetTextureDisplay();
  return display ? display->GetDevice() : nullptr;
}

bool Contains(const TSharedString& text, const char* part) { return text.Find(part) >= 0; }

// A colour byte placed at its mask: the top of the byte lands on the top of
// the mask.
inline uint32_t PlaceChannel(uint32_t mask, uint32_t value) {
  if (!mask) return 0;
  const int bits = CountBits(mask);
  // A channel of n bits keeps the top n bits of the byte, or widens it by shifting left. For
  // example, red mask 0xF800 (5 bits, 11 trailing zeros) with 0xFF gives 0xFF >> 3 = 0x1F, then
  // 0x1F << 11 = 0xF800.
  const uint32_t v = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
  return (v << CountTrailingZeros(mask)) & mask;
}

inline uint32_t PackPixel(const GfxPixelFormat& pf, const uint8_t* bgra, bool alpha) {
  return PlaceChannel(pf.red, bgra[2]) | PlaceChannel(pf.green, bgra[1]) | PlaceChannel(pf.blue, bgra[0]) |
         (alpha ? PlaceChannel(pf.alpha, bgra[3]) : pf.alpha);
}

// The fourth byte of each 32-bit pixel, a word at a time.
void SetFourthBytes(uint8_t* pixels, size_t count, uint8_t value) {
  // memcpy keeps each access valid at any alignment; the low 24 bits of each word are kept and the
  // top 8 replaced.
  const uint32_t top = uint32_t(value) << 24;
  for (size_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, pixels + i * 4, 4);
    v = (v & 0x00FFFFFFu) | top;
    std::memcpy(pixels + i * 4, &v, 4);
  }
}

// The name exists as given (cut at its first "?"), or with a picture
// extension appended.
bool PictureExists(const TSharedString& name) {
  const int q = name.FindChar('?');
  const TSharedString base = q < 0 ? name : name.Substring(0, q);
  // For example, "sky?mipmap" checks "sky", "sky.jp2", "sky.png" and "sky.jpg".
  for (const char* ext : {"", ".jp2", ".png", ".jpg"}) {
    if (FileExists((base + ext).CStr())) return true;
  }
  return false;
}

// Plain copy between two surfaces through their pixels, for when the
// device's copy fails.
void CopyThroughPixels(GfxSurface* dst, const GfxRect& dstRect, GfxSurface* src, const GfxRect& srcRect) {
  GfxLockedRect s, d;
  if (GfxFailed(src->Lock(nullptr, GfxLock::ReadOnly, s))) return;
  // If the destination lock fails, the already locked source is unlocked before returning.
  if (GfxFailed(dst->Lock(nullptr, 0, d))) {
    src->Unlock();
    return;
  }
  const GfxFormat sf = src->Desc().format, df = dst->Desc().format;
  const int sb = GfxBytesPerPixel(sf), db = GfxBytesPerPixel(df);
  const GfxPixelFormat dpf = GfxFormatInfo(df);
  // The copy size is the smaller of the two rectangles, clipped at the right and bottom edges of
  // both surfaces; rows and columns at negative coordinates are skipped one by one below.
  const int w = std::min({srcRect.Width(), dstRect.Width(), src->Desc().width - srcRect.left,
                          dst->Desc().width - dstRect.left});
  const int h = std::min({srcRect.Height(), dstRect.Height(), src->Desc().height - srcRect.top,
                          dst->Desc().height - dstRect.top});
  for (int y = 0; y < h; ++y) {
    if (srcRect.top + y < 0 || dstRect.top + y < 0) continue;
    for (int x = 0; x < w; ++x) {
      if (srcRect.left + x < 0 || dstRect.left + x < 0) continue;
      // Each pixel is read as ARGB, split into B, G, R, A bytes and repacked at the destination's
      // masks, so the two formats may differ; only db bytes of the packed word are stored.
      const uint32_t argb = GfxReadColor(sf, s.bits + size_t(srcRect.top + y) * s.pitch + size_t(srcRect.left + x) * sb);
      const uint8_t bgra[4] = {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
      const uint32_t out = PackPixel(dpf, bgra, true);
      std::memcpy(d.bits + size_t(dstRect.top + y) * d.pitch + size_t(dstRect.left + x) * db, &out, size_t(db));
    }
  }
  dst->Unlock();
  src->Unlock();
}

// A surface pixel of 2 or 4 bytes as a lock hands it out when it converts:
// 32-bit ARGB, opaque unless the texture has alpha.
uint32_t ConvertedPixel(const uint8_t* at, GfxFormat format, bool alpha) {
  const uint32_t argb = GfxReadColor(format, at);
  // Without alpha the top byte is forced to 0xFF, so such a texture reads as opaque whatever its
  // surface holds.
  return alpha ? argb : argb | 0xFF000000u;
}

}  // namespace

std::unique_ptr<TTextureData> CreateTextureData() { return std::make_unique<TDxTextureData>(); }

TDxTextureData::~TDxTextureData() { TDxTextureData::Release(); }

bool TDxTextureData::Decode(const TSharedString& name, TDecodedImage& out, bool decidesAlpha) {
  bool ok = false;
  bool fileAlpha = false;
  // The decoder is picked by the first extension found anywhere in the name, in the order .png,
  // .jpg, .jp2; any other name fails without touching the flags.
  if (Contains(name, ".png")) {
    ok = DecodePngFile(name, out);
    fileAlpha = true;
  } else if (Contains(name, ".jpg")) {
    ok = DecodeJpegFile(name, out);
  } else if (Contains(name, ".jp2")) {
    ok = DecodeJpeg2000File(name, out);
    fileAlpha = true;
  } else {
    return false;
  }
  // Only PNG and JPEG 2000 may decide alpha. When asked, kTextureAlpha follows whether the decoded
  // image has alpha; JPEG never changes the flags.
  if (ok && decidesAlpha && fileAlpha) {
    if (out.hasAlpha) {
      flags |= kTextureAlpha;
    } else {
      flags &= uint8_t(~kTextureAlpha);
    }
  }
  return ok;
}

bool TDxTextureData::LoadFromFile(const TSharedString& name, const TSharedString& maskName) {
  TSharedString n = name;
  TSharedString options;
  // The search for "?" starts at index 4, so a "?" among the first four characters is not taken as
  // options. The options keep their "?" so they can be appended again on the retries below.
  const int q = n.FindChar('?', 4);
  if (q >= 0) {
    options = n.Substring(q);
    // "slow" also implies "simple".
    if (Contains(options, "slow")) flags |= kTextureSlow | kTextureSimple;
    if (Contains(options, "simple")) flags |= kTextureSimple;
    // "alpha" forces alpha on and clears kTextureAlphaFromFile, so the decoder cannot turn it off
    // again.
    if (Contains(options, "alpha")) flags = uint8_t((flags | kTextureAlpha) & ~kTextureAlphaFromFile);
    if (Contains(options, "mipmap")) flags |= kTextureMipmap;
    n = n.Substring(0, q);
  }
  if (!FileExists(n.CStr())) {
    // A missing name that already has a picture extension fails. Otherwise each extension is tried
    // with the options reattached: "tree?mipmap" tries "tree.png?mipmap", then ".jpg", then
    // ".jp2".
    if (Contains(n, ".png") || Contains(n, ".jpg") || Contains(n, ".jp2")) return false;
    bool result = false;
    for (const char* ext : {".png", ".jpg", ".jp2"}) {
      result = LoadFromFile(n + ext + options, maskName);
      if (result) return true;
    }
    return result;
  }
  TSharedString mask = maskName;
  if (!mask.IsEmpty() && !FileExists(mask.CStr())) {
    // A missing mask without an extension is retried as .jpg, then .png; a missing mask that
    // already has one of those extensions fails the whole load.
    if (Contains(mask, ".png") || Contains(mask, ".jpg")) return false;
    return LoadFromFile(n, mask + ".jpg") || LoadFromFile(n, mask + ".png");
  }

  TDecodedImage picture;
  const bool decidesAlpha = (flags & kTextureAlphaFromFile) != 0;
  // The decoder is chosen by the first of ".png", ".jpg", ".jp2" the name holds.
  if (Contains(n, ".png")) {
    if (!Decode(n, picture, decidesAlpha)) return false;
  } else if (Contains(n, ".jpg")) {
    // With the automergemask setting, "x.jpg" picks up "x.mask.png" when it exists and forces
    // alpha on; the JPEG itself is decoded without deciding alpha.
    if (GetSettingFlag("automergemask")) {
      const TSharedString companion = n.Substring(0, n.Find(".jpg")) + ".mask.png";
      if (FileExists(companion.CStr())) {
        mask = companion;
        flags = uint8_t((flags | kTextureAlpha) & ~kTextureAlphaFromFile);
      }
    }
    if (!Decode(n, picture, false)) return false;
  } else if (Contains(n, ".jp2")) {
    if (!Decode(n, picture, decidesAlpha)) return false;
  } else {
    return false;
  }

  if (!mask.IsEmpty()) {
    TDecodedImage maskImage;
    bool ok = true;
    if (Contains(mask, ".png")) {
      ok = DecodePngFile(mask, maskImage);
    } else if (Contains(mask, ".jpg")) {
      ok = DecodeJpegFile(mask, maskImage);
    }
    if (!ok) return false;
    // A mask of another square side leaves the picture's own alpha.
    if (!maskImage.pixels.empty() && maskImage.side == picture.side) {
      // The third byte of each mask pixel becomes the picture pixel's fourth byte.
      for (size_t i = 0; i < picture.pixels.size(); i += 4) picture.pixels[i + 3] = maskImage.pixels[i + 2];
    }
  }

  const uint32_t side = uint32_t(picture.side);
  const bool simple = (flags & kTextureSimple) != 0;
  TTextureDisplay* display = GetTextureDisplay();
  // Square buffers are used only when the display demands them and the texture is not simple: the
  // height is then the decoded side. Otherwise the height is the next power of two at or above the
  // picture height, e.g. 100 rows gives 128.
  const bool square = display && display->NeedsSquareTextures() && !simple;
  uint32_t height = 1;
  if (square) {
    height = side;
  } else {
    while (height < uint32_t(picture.height)) height <<= 1;
  }
  // Without "slow", a buffer wider or taller than kMaxFastTextureSide is refused and logged.
  if (!(flags & kTextureSlow) && (side > uint32_t(kMaxFastTextureSide) || height > uint32_t(kMaxFastTextureSide))) {
    LogPrintf("TDxTextureData::LoadFromFile: %s is %dx%d, larger than %d without \"slow\"", name.CStr(),
              picture.width, picture.height, kMaxFastTextureSide);
    return false;
  }

  // fileName keeps the name with its options and maskFileName the resolved mask, which may be the
  // automerged companion, so Restore reloads with the same flags.
  fileName = name;
  maskFileName = mask;
  CreateSurface(side, height, false);
  imageWidth = picture.width;
  imageHeight = picture.height;
  // The picture is centred in the buffer, e.g. side 256 with width 200 gives marginX (256 - 200) /
  // 2 = 28; this overrides the margins CreateSurface set.
  marginX = int32_t(side - uint32_t(picture.width)) / 2;
  marginY = int32_t(height - uint32_t(picture.height)) / 2;
  // When no surface was created, nothing is uploaded, yet the load still returns true.
  if (surface_) UploadDecoded(side, height, picture.pixels.data());
  return true;
}

// The decoded rows are ours to adjust: a whole 32-bit texture takes them as
// they are, with the fourth bytes set as WritePixels sets them, and without a
// locked copy in between.
void TDxTextureData::UploadDecoded(uint32_t bufferWidth, uint32_t bufferHeight, uint8_t* pixels) {
  const GfxSurfaceDesc& desc = surface_->Desc();
  const GfxPixelFormat pf = GfxFormatInfo(desc.format);
  // The fast path needs a non-simple texture in a 32-bit layout with red at 0xFF0000, green at
  // 0xFF00 and blue at 0xFF, whose surface is exactly the buffer size. Anything else goes through
  // UploadPixels and WritePixels's per-row conversion.
  if ((flags & kTextureSimple) || pf.bits != 32 || pf.red != 0xFF0000 || pf.green != 0xFF00 || pf.blue != 0xFF ||
      uint32_t(desc.width) != bufferWidth || uint32_t(desc.height) != bufferHeight) {
    UploadPixels(bufferWidth, bufferHeight, pixels);
    return;
  }
  // When alpha is unused or the format has no alpha mask, every fourth byte becomes 0xFF if the
  // format has an alpha mask and 0 if it has none.
  if (!(flags & kTextureAlpha) || pf.alpha == 0)
    SetFourthBytes(pixels, size_t(bufferWidth) * bufferHeight, pf.alpha ? 0xFF : 0);
  // The row pitch is bufferWidth * 4 bytes, e.g. 256 * 4 = 1024.
  const GfxResult r = surface_->WriteAll(pixels, int32_t(bufferWidth * 4));
  if (GfxFailed(r)) ReportDeviceFailure(r, __LINE__);
}

bool TDxTextureData::CreateSurface(uint32_t width, uint32_t height, bool clear) {
  // The asked size is what imageWidth and imageHeight report afterwards, even when the surface is
  // larger.
  const uint32_t askedWidth = width, askedHeight = height;
  marginX = marginY = 0;
  const bool simple = (flags & kTextureSimple) != 0;
  const bool alpha = (flags & kTextureAlpha) != 0;
  GfxDevice* device = Device();
  // On a square-only display, a non-square, non-simple texture grows to a power-of-two square,
  // e.g. 100x60 becomes 128x128 with margins 14 and 34.
  if (device && !simple && GetTextureDisplay()->NeedsSquareTextures() && width != height) {
    const uint32_t s = std::max(NextPowerOfTwo(width), NextPowerOfTwo(height));
    marginX = int32_t(s - width) / 2;
    marginY = int32_t(s - height) / 2;
    width = height = s;
  }
  // With no device, no surface is made; the image sizes become powers of two and only a render
  // target reports success.
  if (!device) {
    imageWidth = int32_t(NextPowerOfTwo(askedWidth));
    imageHeight = int32_t(NextPowerOfTwo(askedHeight));
    return (flags & kTextureRenderTarget) != 0;
  }
  surface_.reset();
  const GfxFormat display = device->DisplayFormat();
  const bool display16 = GfxFormatInfo(display).bits == 16;
  GfxSurfaceDesc desc;
  desc.width = int32_t(width);
  desc.height = int32_t(height);
  GfxResult r = GfxErr::Ok;
  if (simple) {
    // Simple surfaces go to system memory when the device lacks hardware rasterization or the
    // texture is "slow", and to video memory otherwise.
    const bool system = !device->Caps().hardwareRasterization || (flags & kTextureSlow);
    desc.caps = GfxCaps::OffscreenPlain | (system ? GfxCaps::SystemMemory : GfxCaps::VideoMemory);
    if (!alpha) {
      desc.format = display;
      r = device->CreateSurface(desc, surface_);
      // Handled like the no-device case: power-of-two sizes, with success only for render targets.
      if (r == kModeNotAvailable) {
        imageWidth = int32_t(NextPowerOfTwo(askedWidth));
        imageHeight = int32_t(NextPowerOfTwo(askedHeight));
        return (flags & kTextureRenderTarget) != 0;
      }
      if (GfxFailed(r)) {
        ReportDeviceFailure(r, __LINE__);
        // Exactly one of the two memory bits is set, so the XOR swaps system and video memory for
        // one more attempt.
        desc.caps ^= GfxCaps::SystemMemory | GfxCaps::VideoMemory;
        r = device->CreateSurface(desc, surface_);
      }
    } else {
      // Plain surfaces with alpha use A4R4G4B4 on a 16-bit display and A8R8G8B8 otherwise. On
      // failure they retry in video memory, and last of all as a texture.
      desc.format = display16 ? GfxFormat::A4R4G4B4 : GfxFormat::A8R8G8B8;
      r = device->CreateSurface(desc, surface_);
      if (GfxFailed(r)) {
        ReportDeviceFailure(r, __LINE__);
        desc.caps = GfxCaps::OffscreenPlain | GfxCaps::VideoMemory;
        r = device->CreateSurface(desc, surface_);
      }
      if (GfxFailed(r)) {
        ReportDeviceFailure(r, __LINE__);
        desc.caps = GfxCaps::Texture;
        r = device->CreateSurface(desc, surface_);
      }
    }
  } else {
    desc.caps = GfxCaps::Texture | ((flags & kTextureRenderTarget) ? GfxCaps::RenderTarget : 0);
    desc.mipmaps = (flags & kTextureMipmap) != 0;
    if (display16) {
      desc.format = alpha ? GfxFormat::A4R4G4B4 : GfxFormat::R5G6B5;
    } else {
      desc.format = alpha ? GfxFormat::A8R8G8B8 : GfxFormat::X8R8G8B8;
    }
    r = device->CreateSurface(desc, surface_);
    if (!GfxFailed(r) && surface_) {
      const GfxSurfaceDesc& got = surface_->Desc();
      // The device may return a larger surface than asked; the difference is split into centring
      // margins.
      marginX = (got.width - desc.width) / 2;
      marginY = (got.height - desc.height) / 2;
      // Getting a 16-bit texture on a 32-bit display is reported to the texture display as out of
      // video memory.
      if (!display16 && GfxFormatInfo(got.format).bits == 16) {
        LogPrintf("D3DXCreateTexture::CreateSurface: Created a 16 bit texture when requesting 32 bits. Switching to 16 bit mode");
        if (TTextureDisplay* d = GetTextureDisplay()) d->OutOfVideoMemory();
      }
    }
  }
  // Success without a surface counts as a failure. The result is then true only when the device is
  // no longer valid or the mode is unavailable.
  if (GfxFailed(r) || !surface_) {
    if (!GfxFailed(r)) r = GfxErr::Fail;
    ReportDeviceFailure(r, __LINE__);
    surface_.reset();
    imageWidth = int32_t(askedWidth);
    imageHeight = int32_t(askedHeight);
    TTextureDisplay* d = GetTextureDisplay();
    return (d && !d->IsDeviceValid()) || r == kModeNotAvailable;
  }
  // surfaceWidth and surfaceHeight hold the real surface size, which Restore logs.
  surfaceWidth = uint32_t(surface_->Desc().width);
  surfaceHeight = uint32_t(surface_->Desc().height);
  if (clear) ClearPixels();
  imageWidth = int32_t(askedWidth);
  imageHeight = int32_t(askedHeight);
  return true;
}

// stride counts pixels, not bytes: each source row starts stride * 4 bytes after the previous one.
// Columns and rows are clipped to the surface.
bool TDxTextureData::WritePixels(const uint8_t* pixels, uint32_t stride, uint32_t columns, uint32_t rows) {
  GfxLockedRect locked;
  GfxResult r = surface_->Lock(nullptr, 0, locked);
  if (GfxFailed(r)) {
    ReportDeviceFailure(r, __LINE__);
    return false;
  }
  const GfxFormat format = surface_->Desc().format;
  const GfxPixelFormat pf = GfxFormatInfo(format);
  const bool alpha = (flags & kTextureAlpha) != 0;
  columns = std::min(columns, uint32_t(surface_->Desc().width));
  rows = std::min(rows, uint32_t(surface_->Desc().height));
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t* src = pixels + size_t(y) * stride * 4;
    uint8_t* dst = locked.bits + size_t(y) * locked.pitch;
    // Rows of the 0xFF0000/0xFF00/0xFF 32-bit layout are copied as they are. Other 16-bit and
    // 32-bit layouts are packed pixel by pixel, and other depths leave the row unwritten.
    if (pf.bits == 32 && pf.red == 0xFF0000 && pf.green == 0xFF00 && pf.blue == 0xFF) {
      std::memcpy(dst, src, size_t(columns) * 4);
      if (!alpha || pf.alpha == 0) SetFourthBytes(dst, columns, pf.alpha ? 0xFF : 0);
    } else if (pf.bits == 16) {
      for (uint32_t x = 0; x < columns; ++x) {
        const uint16_t v = uint16_t(PackPixel(pf, src + x * 4, alpha));
        std::memcpy(dst + x * 2, &v, 2);
      }
    } else if (pf.bits == 32) {
      for (uint32_t x = 0; x < columns; ++x) {
        const uint32_t v = PackPixel(pf, src + x * 4, alpha);
        std::memcpy(dst + x * 4, &v, 4);
      }
    }
  }
  r = surface_->Unlock();
  if (GfxFailed(r)) {
    ReportDeviceFailure(r, __LINE__);
    return false;
  }
  return true;
}

bool TDxTextureData::UploadPixels(uint32_t bufferWidth, uint32_t bufferHeight, const uint8_t* pixels) {
  if (!surface_ || !pixels) return false;
  // Textures take the whole buffer, padding included, so that filtering at
  // the picture's edges sees the decoder's padding; plain surfaces take the
  // picture only.
  if (flags & kTextureSimple) {
    // A simple surface takes only the image width and height, each clipped to the buffer.
    return WritePixels(pixels, bufferWidth, std::min(uint32_t(std::max(imageWidth, 0)), bufferWidth),
                       std::min(uint32_t(std::max(imageHeight, 0)), bufferHeight));
  }
  WritePixels(pixels, bufferWidth, bufferWidth, bufferHeight);
  return true;
}

bool TDxTextureData::Lock(uint32_t*& pixels, int32_t& pitch) {
  pixels = nullptr;
  pitch = 0;
  if (!surface_) return false;
  const GfxSurfaceDesc& desc = surface_->Desc();
  // An A8R8G8B8 surface is handed out locked in place, with the pitch converted to pixels; Unlock
  // then only unlocks it.
  if (desc.format == GfxFormat::A8R8G8B8) {
    GfxLockedRect locked;
    if (!GfxFailed(surface_->Lock(nullptr, 0, locked))) {
      pixels = reinterpret_cast<uint32_t*>(locked.bits);
      pitch = locked.pitch / 4;
      lockedDirect_ = true;
      return true;
    }
  }
  // Otherwise the picture part is converted to ARGB in lockBuffer_, with the rest left at 0. The
  // surface is unlocked at once, and the buffer is handed out with the surface width as pitch.
  const int bytes = GfxBytesPerPixel(desc.format);
  if (bytes != 2 && bytes != 4) return false;
  GfxLockedRect locked;
  GfxResult r = surface_->Lock(nullptr, GfxLock::ReadOnly, locked);
  if (GfxFailed(r)) {
    ReportDeviceFailure(r, __LINE__);
    return false;
  }
  lockBuffer_.assign(size_t(desc.width) * desc.height, 0);
  const bool alpha = (flags & kTextureAlpha) != 0;
  const uint32_t rows = std::min(uint32_t(std::max(imageHeight, 0)), uint32_t(desc.height));
  const uint32_t columns = std::min(uint32_t(std::max(imageWidth, 0)), uint32_t(desc.width));
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < columns; ++x)
      lockBuffer_[size_t(y) * desc.width + x] =
          ConvertedPixel(locked.bits + size_t(y) * locked.pitch + size_t(x) * bytes, desc.format, alpha);
  }
  surface_->Unlock();
  pixels = lockBuffer_.data();
  pitch = desc.width;
  return true;
}

void TDxTextureData::Unlock() {
  if (lockedDirect_) {
    lockedDirect_ = false;
    if (surface_) surface_->Unlock();
    return;
  }
  // A converted lock is written back over the picture area, and a failed write marks the display
  // broken. The buffer's memory is then freed.
  if (lockBuffer_.empty()) return;
  if (surface_) {
    const GfxSurfaceDesc& desc = surface_->Desc();
    if (!WritePixels(reinterpret_cast<const uint8_t*>(lockBuffer_.data()), uint32_t(desc.width),
                     std::min(uint32_t(std::max(imageWidth, 0)), uint32_t(desc.width)),
                     std::min(uint32_t(std::max(imageHeight, 0)), uint32_t(desc.height)))) {
      MarkBroken();
    }
  }
  lockBuffer_.clear();
  lockBuffer_.shrink_to_fit();
}

bool TDxTextureData::ReadPixel(int32_t x, int32_t y, uint32_t& argb) {
  argb = 0;
  if (!surface_ || x < 0 || y < 0) return false;
  const GfxSurfaceDesc& desc = surface_->Desc();
  if (x >= desc.width || y >= desc.height) return false;
  const int bytes = GfxBytesPerPixel(desc.format);
  if (bytes != 2 && bytes != 4) return false;
  const bool direct = desc.format == GfxFormat::A8R8G8B8;
  // Lock converts only the picture: the rest of the surface reads as 0.
  if (!direct && (x >= imageWidth || y >= imageHeight)) return true;
  // Only the one requested pixel is locked.
  const GfxRect one{x, y, x + 1, y + 1};
  GfxLockedRect locked;
  const GfxResult r = surface_->Lock(&one, GfxLock::ReadOnly, locked);
  if (GfxFailed(r)) {
    ReportDeviceFailure(r, __LINE__);
    return false;
  }
  if (direct) {
    std::memcpy(&argb, locked.bits, 4);
  } else {
    argb = ConvertedPixel(locked.bits, desc.format, (flags & kTextureAlpha) != 0);
  }
  surface_->Unlock();
  return true;
}

void TDxTextureData::ClearPixels() {
  GfxDevice* device = Device();
  if (!surface_ || !device) return;
  GfxResult r = device->ColorFill(surface_.get(), nullptr, 0);
  // A lost surface is restored once and the fill is retried.
  if (r == GfxErr::SurfaceLost) {
    surface_->Restore();
    r = device->ColorFill(surface_.get(), nullptr, 0);
  }
  if (GfxFailed(r)) ReportDeviceFailure(r, __LINE__);
}

void TDxTextureData::Blit(int32_t x, int32_t y, const TPixelRect* source, const std::shared_ptr<TTexture>& destination) {
  GfxDevice* device = Device();
  if (!surface_ || !device) return;
  // Without a source rectangle the whole picture is copied. A null destination means the device's
  // back buffer, and a destination without a surface marks the display broken.
  const TPixelRect rect = source ? *source : TPixelRect(0, 0, imageWidth, imageHeight);
  GfxSurfacePtr target;
  if (destination) {
    if (TTextureData* data = destination->GetData()) target = data->GetSurface();
  } else {
    target = device->BackBuffer();
  }
  if (!target) {
    MarkBroken();
    return;
  }
  const GfxRect srcRect{rect.left, rect.top, rect.right, rect.bottom};
  const GfxRect dstRect{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
  const GfxResult r = device->Blt(target.get(), &dstRect, surface_.get(), &srcRect);
  // A lost target marks the display broken. Any other failure is logged only the first time in the
  // process, and the copy is then done by hand through the pixels.
  if (r == GfxErr::SurfaceLost) {
    MarkBroken();
  } else if (GfxFailed(r)) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      ReportDeviceFailure(r, __LINE__);
    }
    CopyThroughPixels(target.get(), dstRect, surface_.get(), srcRect);
  }
}

void TDxTextureData::Release() {
  // An open lock is closed first, so a converted lock is written back before the surface is
  // dropped.
  if (!lockBuffer_.empty() || lockedDirect_) Unlock();
  surface_.reset();
}

bool TDxTextureData::Restore() {
  // File-backed textures reload from the same name and mask. If that fails while the files still
  // exist, the display is marked broken; a missing file only fails.
  if (!fileName.IsEmpty()) {
    if (LoadFromFile(fileName, maskFileName)) return true;
    const bool withMask = !maskFileName.IsEmpty();
    if (withMask) {
      LogPrintf("TDxTextureData::Restore: Failed to restore from file %s and %s.", fileName.CStr(), maskFileName.CStr());
    } else {
      LogPrintf("TDxTextureData::Restore: Failed to restore from file %s.", fileName.CStr());
    }
    if (PictureExists(fileName) && (!withMask || PictureExists(maskFileName))) MarkBroken();
    return false;
  }
  // Textures without a file get a fresh, cleared surface of the image size.
  if (!CreateSurface(uint32_t(imageWidth), uint32_t(imageHeight), true)) {
    LogPrintf("TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)", imageWidth, imageHeight,
              int(surfaceWidth), int(surfaceHeight));
    MarkBroken();
    return false;
  }
  return true;
}
