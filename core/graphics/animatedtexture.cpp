/*
 * Implements the sprite-sheet texture. It finds and reads an animation file, as XML or binary,
 * into its animation data, then loads the sheet picture and mask. When drawing, it clips the
 * picture to the current frame's rectangle. GetWithMask is the usual entry: it looks in the asset
 * manager under a key built from the three names, and otherwise creates, registers and loads a new
 * texture. SetFrame picks the frame that Draw, GetWidth and GetHeight use; with no frame selected,
 * Draw draws nothing and both sizes are 0.
 */
#include "core/graphics/animatedtexture.h"

#include <string>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/files/xmlnode.h"
#include "core/graphics/assetmanager.h"
#include "core/graphics/renderer.h"

constinit const TClassDescriptor kAnimatedTextureClass{"TAnimatedTexture", &kTextureClass, nullptr};

TClassId TAnimatedTexture::ClassId() { return &kAnimatedTextureClass; }

// Empty names still keep their separators, so "walk" with no image and mask "m" gives "walk::m",
// which differs from image "m" and no mask ("walk:m:").
TSharedString MakeAnimationKey(const TSharedString& name, const TSharedString& imageName,
                               const TSharedString& maskName) {
  return name + ":" + imageName + ":" + maskName;
}

TAnimatedTexture::TAnimatedTexture(const TSharedString& fileName) : animation_(std::make_unique<TAnimationData>()) {
  animation_->fileName = fileName;
}

TAnimatedTexture::~TAnimatedTexture() = default;

void TAnimatedTexture::Draw(const TDrawParams& params) {
  const TAnimationFrame* frame = animation_->GetCurrentFrame();
  if (!frame) return;
  TDrawParams p = params;
  // An origin from the caller wins; otherwise the frame's registration point is used, measured
  // from the far edge when mirrored: a frame 40 wide with regX 10 mirrored in X gives origin.x 30.
  if (!(p.flags & TDrawParams::kUseOrigin)) {
    p.flags |= TDrawParams::kUseOrigin;
    p.origin = TVec2(float(frame->regX), float(frame->regY));
    if (p.flags & TDrawParams::kMirrorX) p.origin.x = float(frame->width - frame->regX);
    if (p.flags & TDrawParams::kMirrorY) p.origin.y = float(frame->height - frame->regY);
  }
  // The frame's own matrix is multiplied on the left of the caller's transform.
  if (frame->HasTransform()) p.transform = frame->GetTransform() * p.transform;
  if (frame->width == 0) return;
  const TPixelRect rect = frame->GetRect();
  // A caller's source rectangle is relative to the frame: source (0,0,8,8) on a frame at x 32, y
  // 16 becomes (32,16,40,24), then is clipped to the frame so no neighbouring frame shows.
  if (p.flags & TDrawParams::kUseSource) {
    const TPixelRect moved(p.source.left + frame->x, p.source.top + frame->y, p.source.right + frame->x,
                           p.source.bottom + frame->y);
    p.source = IntersectRects(moved, rect);
  } else {
    p.flags |= TDrawParams::kUseSource;
    p.source = rect;
  }
  // The frame's alpha scales the caller's alpha, so 0.5 on both draws at 0.25.
  p.alpha *= frame->alpha;
  TTexture::Draw(p);
}

int32_t TAnimatedTexture::GetWidth() const {
  const TAnimationFrame* frame = animation_->GetCurrentFrame();
  return frame ? frame->width : 0;
}

int32_t TAnimatedTexture::GetHeight() const {
  const TAnimationFrame* frame = animation_->GetCurrentFrame();
  return frame ? frame->height : 0;
}

void TAnimatedTexture::SetFrame(int32_t index) {
  // -1 is accepted to deselect; any other out-of-range index leaves the previous frame selected.
  if (index < -1 || index >= GetFrameCount()) return;
  animation_->currentFrame = index;
}

TPixelRect TAnimatedTexture::GetFrameRect(int32_t index) const {
  if (index < 0 || index >= GetFrameCount()) return TPixelRect();
  return animation_->frames[size_t(index)].GetRect();
}

TPixelPoint TAnimatedTexture::GetFrameRegistration(int32_t index) const {
  if (index < 0 || index >= GetFrameCount()) return TPixelPoint();
  const TAnimationFrame& f = animation_->frames[size_t(index)];
  return TPixelPoint{f.regX, f.regY};
}

bool TAnimatedTexture::Load(const TSharedString& imageName, const TSharedString& maskName) {
  TAnimationData& data = *animation_;
  TSharedString path = data.fileName;
  // The name is tried as given, then with ".xml", then with ".anm"; the first file that exists is
  // read.
  if (!FileExists(path.CStr())) {
    path = data.fileName + ".xml";
    if (!FileExists(path.CStr())) {
      path = data.fileName + ".anm";
      if (!FileExists(path.CStr())) return false;
    }
  }
  bool ok = false;
  // The format comes from a case-insensitive search for the extension anywhere in the path, so an
  // existing file with neither extension is rejected.
  if (path.Find(".xml", TSharedString::kCaseInsensitive) >= 0) {
    TXmlNode document;
    if (!document.Load(path.CStr())) {
      LogPrintf("Animation %s could not be read", data.fileName.CStr());
      return false;
    }
    ok = ReadAnimationXml(document, data);
  } else if (path.Find(".anm", TSharedString::kCaseInsensitive) >= 0) {
    std::string bytes;
    if (!FileReadAll(path.CStr(), bytes)) {
      LogPrintf("Animation %s could not be read", data.fileName.CStr());
      return false;
    }
    ok = ReadAnimationBinary(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), data);
  } else {
    return false;
  }
  if (!ok) return false;
  LogPrintf("Animation %s: %d frames read from %s", data.fileName.CStr(), data.GetFrameCount(), path.CStr());
  // The folder runs up to and including the last '/' or '\\': "anims/hero/walk" gives
  // "anims/hero/", and a bare name gives an empty folder.
  const int slash = data.fileName.FindChar('/', TSharedString::kBackwards);
  const int backslash = data.fileName.FindChar('\\', TSharedString::kBackwards);
  const int last = slash > backslash ? slash : backslash;
  data.folder = last < 0 ? TSharedString() : data.fileName.Substring(0, last + 1);
  // Names passed in replace the ones read from the file only when they are not empty.
  if (!imageName.IsEmpty()) data.imageName = imageName;
  if (!maskName.IsEmpty()) data.maskName = maskName;
  return true;
}

bool TAnimatedTexture::LoadImage() {
  TTextureData* texture = GetData();
  if (!texture) return false;
  const TAnimationData& data = *animation_;
  // Alpha is forced on and the alpha-from-file flag is cleared before the picture loads.
  texture->flags = uint8_t((texture->flags | kTextureAlpha) & ~kTextureAlphaFromFile);
  const TSharedString mask = data.maskName;
  // The mask is prefixed with the folder only when there is one; if the folder-relative load
  // fails, the names are tried as they stand.
  if (texture->LoadFromFile(data.folder + data.imageName, mask.IsEmpty() ? mask : data.folder + mask)) return true;
  return texture->LoadFromFile(data.imageName, mask);
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::GetWithMask(const TSharedString& name,
                                                                const TSharedString& imageName,
                                                                const TSharedString& maskName) {
  const TSharedString key = MakeAnimationKey(name, imageName, maskName);
  TAssetManager* manager = GetAssetManager();
  if (manager) {
    if (auto found = CastFromAsset(manager->FindAsset(key))) return found;
  }
  auto texture = std::make_shared<TAnimatedTexture>(name);
  if (manager) manager->AddAsset(key, texture);
  // A failure in either the file read or the picture load gives null.
  if (!texture->Load(imageName, maskName) || !texture->LoadImage()) return nullptr;
  return texture;
}
