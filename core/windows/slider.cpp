/*
 * Implements a slider whose value, kept between 0 and 1, places a thumb image child along a rail
 * of up to three textures. Init reads the style once and attaches the thumb, and the image setters
 * recompute the thickness across the axis. The mouse handlers capture the pointer while it is
 * inside or dragging and turn positions into values. They report value changes, page clicks and
 * drag ends to the parent as messages. Draw emits two textured triangles per rail piece.
 */
#include "core/windows/slider.h"

#include <algorithm>
#include <cstdlib>

#include "core/graphics/texture.h"
#include "core/runtime/message.h"
#include "core/windows/image.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"

namespace {
constinit const TClassDescriptor kSliderClass{"TSlider", &kWindowClass, &MakeInstance<TWindow, TSlider>};
}

// The thumb exists from construction, so SetValue and the image setters work before Init; the
// destructor deletes it only while it has no parent.
TSlider::TSlider() : mThumb(new TImage(true)) {}

TSlider::~TSlider() {
  if (mThumb && !mThumb->GetParent()) delete mThumb;
}

TWindow* TSlider::Create() { return new TSlider; }
TClassId TSlider::ClassId() { return &kSliderClass; }

TSlider* TSlider::Cast(TWindow* window) {
  return window && window->IsKindOf(ClassId()) ? static_cast<TSlider*>(window) : nullptr;
}

void TSlider::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  // TWindow::Init runs on every call, but the slider's own set-up runs only once.
  if (mInitialised) return;
  mInitialised = true;
  const int32_t w = GetStyleInt(style, "w", 0);
  const int32_t h = GetStyleInt(style, "h", 0);
  // A missing or negative hslider lets the shape decide: w 200 and h 20 give a horizontal slider,
  // and a square one is vertical.
  if (style.GetNumber("hslider", -1) < 0) {
    mHorizontal = w > h;
  } else {
    mHorizontal = style.GetBool("hslider", false);
  }
  const TSharedString top = style.GetString("railtop", TSharedString());
  const TSharedString middle = style.GetString("railmid", TSharedString());
  const TSharedString bottom = style.GetString("railbot", TSharedString());
  const TSharedString thumb = style.GetString("sliderimage", TSharedString());
  const TSharedString thumbRoll = style.GetString("sliderrollimage", TSharedString());
  const float scale = static_cast<float>(style.GetNumber("scale", 1.0));
  mThumbOffset = GetStyleInt(style, "yoffset", 0);
  const float value = static_cast<float>(style.GetNumber("value", 0));

  // Silent, so no value message reaches a parent during set-up; the thumb is placed again once its
  // image and the size are known.
  SetValue(value, true);
  auto load = [](const TSharedString& name) {
    return name.IsEmpty() ? std::shared_ptr<TTexture>() : TTexture::Get(name);
  };
  std::shared_ptr<TTexture> normal = load(thumb);
  std::shared_ptr<TTexture> rollOver = load(thumbRoll);
  SetName(style.GetString("name", TSharedString()));
  mScale = scale;
  SetRailImages(load(top), load(middle), load(bottom));
  SetThumbImages(std::move(normal), std::move(rollOver));
  PositionThumb();
  if (mThumb && !mThumb->GetParent()) {
    AddChild(mThumb, true);
    ComputeSize();
  }
}

// Clamped: 1.4 becomes 1 and -0.2 becomes 0. Without a thumb, nothing is placed or sent.
void TSlider::SetValue(float value, bool silent) {
  mValue = std::clamp(value, 0.0f, 1.0f);
  if (!mThumb) return;
  PositionThumb();
  if (!silent) SendToParent(kSliderValChanged);
}

void TSlider::SendToParent(int32_t type) {
  if (GetParent()) GetParent()->SendMessage(new TMessage(type, GetName(), nullptr));
}

void TSlider::PositionThumb() {
  if (!mThumb) return;
  // The thumb travels over the length minus its own size: width 200, thumb 20 and value 0.5 give x
  // 90, and value 1 gives 180. yoffset shifts it across the rail.
  if (mHorizontal) {
    mThumb->SetPosition(static_cast<int32_t>(mValue * static_cast<float>(GetWidth() - mThumb->GetWidth())),
                        mThumbOffset);
  } else {
    mThumb->SetPosition(mThumbOffset,
                        static_cast<int32_t>(mValue * static_cast<float>(GetHeight() - mThumb->GetHeight())));
  }
}

// Thickness is the largest of the scaled rail texture widths and the thumb plus the absolute
// offset: a rail width of 10 at scale 2 gives 20, and a 16-pixel thumb at offset -3 gives 19, so
// the result is 20. Only the size across the axis changes.
void TSlider::ComputeSize() {
  int32_t thickness = 0;
  for (const auto* texture : {&mRailTop, &mRailMiddle, &mRailBottom}) {
    if (*texture) {
      thickness = std::max(thickness, static_cast<int32_t>(mScale * static_cast<float>((*texture)->GetWidth())));
    }
  }
  if (mThumb) {
    thickness = std::max(thickness, std::abs(mThumbOffset) + (mHorizontal ? mThumb->GetHeight() : mThumb->GetWidth()));
  }
  mThickness = thickness;
  if (mHorizontal) {
    SetSize(GetWidth(), thickness);
  } else {
    SetSize(thickness, GetHeight());
  }
}

void TSlider::SetRailImages(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> middle,
                            std::shared_ptr<TTexture> bottom) {
  mRailTop = std::move(top);
  mRailMiddle = std::move(middle);
  mRailBottom = std::move(bottom);
  ComputeSize();
}

void TSlider::SetThumbImages(std::shared_ptr<TTexture> normal, std::shared_ptr<TTexture> rollOver) {
  mThumbNormal = std::move(normal);
  mThumbRollOver = std::move(rollOver);
  if (mThumb) {
    mThumb->SetImage(mThumbNormal, mScale);
    if (!mThumb->GetParent()) AddChild(mThumb, true);
  }
  ComputeSize();
}

void TSlider::ShowThumbImage(bool rollOver) {
  if (!mThumb) return;
  // The roll-over image is used only when it is asked for and loaded; SetImage runs only when the
  // texture really changes.
  const std::shared_ptr<TTexture>& wanted = rollOver && mThumbRollOver ? mThumbRollOver : mThumbNormal;
  if (mThumb->GetTexture() != wanted) mThumb->SetImage(wanted, mScale);
}

bool TSlider::OnThumb(const TPixelPoint& point) const { return mThumb && mThumb->GetRect().Contains(point); }

// A press on the thumb starts a drag and captures the mouse; a press elsewhere pages instead. With
// a thumb present, every press is consumed.
bool TSlider::OnMouseDown(const TPixelPoint& point) {
  if (!mThumb) return false;
  if (OnThumb(point)) {
    mDragging = true;
    if (TWindowManager* manager = GetWindowManager()) manager->CaptureMouse(this);
    return true;
  }
  // Before means left of or above the thumb: with the thumb's left edge at 90, a click at x 40
  // sends kSliderPageUp and one at x 150 sends kSliderPageDown.
  const bool before = mHorizontal ? point.x < mThumb->GetRect().left : point.y < mThumb->GetRect().top;
  SendToParent(before ? kSliderPageUp : kSliderPageDown);
  return true;
}

bool TSlider::OnMouseMove(const TPixelPoint& point) {
  TWindowManager* manager = GetWindowManager();
  ShowThumbImage(OnThumb(point) || mDragging);
  // Capture is kept while the pointer is inside or dragging, so the slider still gets the move
  // that leaves it and can clear the roll-over.
  if (GetLocalRect().Contains(point) || mDragging) {
    if (manager) manager->CaptureMouse(this);
  } else {
    if (manager) manager->ReleaseMouse(this);
    ShowThumbImage(false);
  }
  if (!mDragging) return false;
  const int32_t length = mHorizontal ? GetWidth() : GetHeight();
  // A slider without length has no position to map the pointer to.
  if (length != 0) {
    const float along = static_cast<float>(mHorizontal ? point.x : point.y);
    // The pointer maps over the full length: x 50 on a 200-pixel horizontal slider gives 0.25, and
    // positions past either end are clamped. Each move while dragging sends kSliderValChanged.
    SetValue(along / static_cast<float>(length), false);
  }
  return true;
}

// Ends the drag. Capture stays while the pointer is still inside, so a later move can clear the
// roll-over. kSliderMouseUp is sent even when the value did not change.
bool TSlider::OnMouseUp(const TPixelPoint& point) {
  if (!mDragging) return false;
  mDragging = false;
  ShowThumbImage(OnThumb(point));
  if (!GetLocalRect().Contains(point)) {
    if (TWindowManager* manager = GetWindowManager()) manager->ReleaseMouse(this);
    ShowThumbImage(false);
  }
  SendToParent(kSliderMouseUp);
  return true;
}

bool TSlider::OnCaptureLost() {
  // While dragging, a lost capture is ignored and mDragging stays set.
  if (mDragging) return true;
  ShowThumbImage(false);
  if (TWindowManager* manager = GetWindowManager()) manager->ReleaseMouse(this);
  return true;
}

void TSlider::Draw() {
  TWindowManager* manager = GetWindowManager();
  TWindowRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
  if (!renderer) return;
  // End2d is called only if this call entered 2D mode.
  const bool entered = renderer->Begin2d();
  const int32_t across = mHorizontal ? GetHeight() : GetWidth();
  const int32_t length = mHorizontal ? GetWidth() : GetHeight();
  auto imageHeight = [](const std::shared_ptr<TTexture>& t) { return t ? t->GetHeight() : 0; };
  // The caps take their texture heights along the rail, unscaled, and the middle fills the rest: a
  // length of 200 with 12-pixel caps puts the middle at 12 with length 176, and the bottom cap at
  // 188.
  const int32_t topLength = imageHeight(mRailTop);
  const int32_t bottomLength = imageHeight(mRailBottom);
  const int32_t middleLength = length - topLength - bottomLength;
  struct Piece {
    const std::shared_ptr<TTexture>* texture;
    int32_t along;
    int32_t length;
  };
  const Piece pieces[3] = {{&mRailTop, 0, topLength},
                           {&mRailMiddle, topLength, middleLength},
                           {&mRailBottom, topLength + middleLength, bottomLength}};
  static const float kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
  const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(mAlpha * 255.0f)) & 0xFF;
  for (const Piece& piece : pieces) {
    const std::shared_ptr<TTexture>& texture = *piece.texture;
    if (!texture) continue;
    renderer->SetBlendMode(0);
    renderer->SetCullMode(1);
    renderer->SetRenderTexture(texture.get());
    const int32_t imageWidth = texture->GetWidth();
    const int32_t imageHeightPx = texture->GetHeight();
    const auto [surfaceWidth, surfaceHeight] = texture->GetSize();
    const int32_t acrossOffset = (across - imageWidth) / 2;
    TTLVertex vertices[6];
    for (int i = 0; i < 6; ++i) {
      const float cx = kCorners[i][0], cy = kCorners[i][1];
      const float a = static_cast<float>(acrossOffset) + cx * static_cast<float>(imageWidth);
      const float b = static_cast<float>(piece.along) + cy * static_cast<float>(piece.length);
      TTLVertex& v = vertices[i];
      v.x = mHorizontal ? b : a;
      v.y = mHorizontal ? a : b;
      v.z = 0.1f;
      v.rhw = 0.5f;
      v.diffuse = (alpha << 24) | 0xFFFFFFu;
      v.specular = 0xFF000000u;
      // u and v cover only the image's part of its surface: a 100-pixel image on a 128-pixel
      // surface reaches u 0.78125, and a zero-sized surface gives 0.
      v.u = surfaceWidth > 0 ? cx * static_cast<float>(imageWidth) / static_cast<float>(surfaceWidth) : 0;
      v.v = surfaceHeight > 0 ? cy * static_cast<float>(imageHeightPx) / static_cast<float>(surfaceHeight) : 0;
    }
    renderer->DrawVertices(TWindowRenderer::kTriangleList, vertices, 6);
  }
  if (entered) renderer->End2d();
}
