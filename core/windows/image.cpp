/*
 * Registers TImage with the class system and turns style values into a texture, a scale, flip bits
 * and a rotate flag. Init reads the style, picks the texture and scale, then SetImage stores them,
 * refits the window and invalidates the manager. The window's size always follows the texture size
 * times the scale, with width and height swapped when rotated. Draw renders the texture at the
 * window origin, inside a 2D pass it closes only if it opened it.
 */
#include "core/windows/image.h"

#include "core/base/drawparams.h"
#include "core/graphics/texture.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"

namespace {
// Factory used by the class descriptor; windows made this way are overlays.
void* MakeImage() { return static_cast<TWindow*>(new TImage(true)); }
}  // namespace

constinit const TClassDescriptor kImageClass{"TImage", &kWindowClass, &MakeImage};

namespace {
// A quarter turn in radians, as a float.
constexpr float kQuarterTurn = 1.5707964f;
}

TImage::TImage(bool overlay) {
  if (overlay) SetLowFlags(kWindowOverlay, true);
  // Opaque by default; Init clears covering again when the style asks for alpha.
  SetFlags(GetFlags() | kWindowCovering);
}

TImage::~TImage() = default;

TWindow* TImage::Create() { return new TImage(true); }
TClassId TImage::ClassId() { return &kImageClass; }

TImage* TImage::Cast(TWindow* window) {
  return window && window->IsKindOf(ClassId()) ? static_cast<TImage*>(window) : nullptr;
}

void TImage::Init(const TWindowStyle& style) {
  const TSharedString image = style.GetString("image", TSharedString());
  const TSharedString mask = style.GetString("mask", TSharedString());
  float scale = static_cast<float>(style.GetNumber("scale", 1.0));
  const bool alpha = style.GetBool("alpha", false);
  const bool mipmap = style.GetBool("mipmap", false);
  // Bit 1 mirrors horizontally and bit 2 vertically; the bits go straight into the draw flags.
  mFlip = (style.GetBool("hflip", false) ? 1 : 0) | (style.GetBool("vflip", false) ? 2 : 0);
  mRotate = style.GetBool("rotate", false);

  int32_t flags = 0;
  if (alpha) {
    flags |= TTexture::kAlpha;
    SetFlags(GetFlags() & ~kWindowCovering);
  }
  if (mipmap) flags |= TTexture::kMipmap;

  std::shared_ptr<TTexture> texture;
  // A mask is used only together with an image; a mask alone or no image leaves the texture null,
  // and SetImage then drops any earlier texture.
  if (!image.IsEmpty() && !mask.IsEmpty()) {
    texture = TTexture::GetWithMask(image, mask, flags);
  } else if (!image.IsEmpty()) {
    texture = TTexture::Get(image, flags);
  }

  // Autoscale applies only while scale is still 1. Example: a 1920×1080 display and a 960×720
  // texture give sx 2 and sy 1.5; sy is above 1, so scale is 1.5. A zero texture side gives 1 on
  // that axis.
  if (texture && scale == 1.0f && style.GetBool("autoscale", false)) {
    int32_t displayWidth = 0, displayHeight = 0;
    if (TWindowManager* manager = GetWindowManager(); manager && manager->GetPlatform()) {
      manager->GetPlatform()->GetDisplaySize(displayWidth, displayHeight);
    }
    const int32_t tw = texture->GetWidth(), th = texture->GetHeight();
    const float sx = tw == 0 ? 1.0f : static_cast<float>(displayWidth) / static_cast<float>(tw);
    const float sy = th == 0 ? 1.0f : static_cast<float>(displayHeight) / static_cast<float>(th);
    scale = sy > 1.0f ? sy : sx;
  }
  SetImage(std::move(texture), scale);
  TWindow::Init(style);
}

void TImage::FitToTexture() {
  if (!mTexture) return;
  // Rounded to the nearest pixel: a 101 px side at scale 1.5 gives 151.5 + 0.5, which truncates to
  // 152.
  const int32_t w = static_cast<int32_t>(static_cast<float>(mTexture->GetWidth()) * mScale + 0.5f);
  const int32_t h = static_cast<int32_t>(static_cast<float>(mTexture->GetHeight()) * mScale + 0.5f);
  if (mRotate) {
    SetSize(h, w);
  } else {
    SetSize(w, h);
  }
}

void TImage::SetImage(std::shared_ptr<TTexture> texture, float scale) {
  mTexture = std::move(texture);
  mScale = scale;
  FitToTexture();
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void TImage::SetFlip(int32_t bits) {
  mFlip = bits;
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void TImage::SetRotate(bool rotate) {
  // An unchanged flag costs no refit or redraw.
  if (rotate == mRotate) return;
  mRotate = rotate;
  FitToTexture();
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void TImage::Draw() {
  if (!mTexture) return;
  TWindowManager* manager = GetWindowManager();
  TWindowRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
  if (!renderer) return;
  // Only the call that opened the 2D pass ends it, so drawing inside an already open pass leaves
  // that pass open.
  const bool entered = renderer->Begin2d();
  TDrawParams params(TVec2(0, 0), mAlpha, mScale, mFlip | TDrawParams::kUseOrigin);
  if (mRotate) {
    // When turned, the origin moves to the texture's full height on its left edge, and the picture
    // turns about it.
    params.origin = TVec2(0, static_cast<float>(mTexture->GetHeight()));
    params.transform.Rotate(kQuarterTurn);
  }
  renderer->DrawTexture(*mTexture, params);
  if (entered) renderer->End2d();
}
