#pragma once
// A node of the tree of drawable objects: an optional texture drawn with the
// sprite's own draw parameters combined with its parent's, a layer that
// orders it among its siblings (negative layers behind the parent's texture),
// a visible flag and owned children. The tree also answers what screen
// rectangle a sprite covers and whether a pixel belongs to it.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/classid.h"
#include "core/base/drawparams.h"
#include "core/base/rect.h"

class TTexture;

extern const TClassDescriptor kSpriteClass;

class TSprite : public std::enable_shared_from_this<TSprite> {
 public:
  explicit TSprite(int32_t layer);
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;
  virtual ~TSprite();

  static TClassId ClassId();
  virtual const char* GetClassName() const { return "TSprite"; }
  virtual bool IsKindOf(TClassId id) const { return ClassIsKindOf(ClassId(), id); }

  // Children with negative layers, the texture, then the other children. A
  // depth of 0 draws the texture only; a negative depth the whole tree.
  virtual void Draw(const TDrawParams& parent, int32_t depth = -1);
  // False when the sprite is not a child of this one.
  virtual bool RemoveChild(const std::shared_ptr<TSprite>& child);
  // Screen rectangle of the sprite and its children to the depth; visibility
  // is not consulted. Without a texture the sprite's own part is the empty
  // (10000000, 10000000, -10000000, -10000000).
  virtual TPixelRect& GetBounds(TPixelRect& out, const TDrawParams& parent, int32_t depth = -1);
  // A negative threshold tests the bounds only; otherwise the pixel drawn at
  // the point must have at least that alpha.
  virtual bool HitTest(const TPixelPoint& point, const TDrawParams& parent, int32_t threshold, int32_t depth = -1);
  virtual void SetTexture(const std::shared_ptr<TTexture>& texture);
  // Stable sort by layer, ascending.
  virtual void SortChildren();

  static std::shared_ptr<TSprite> Create(int32_t layer, const std::shared_ptr<TTexture>& texture = nullptr);

  // Moves the child here from any other parent; nothing when it is already ours.
  void AddChild(const std::shared_ptr<TSprite>& child);
  void DetachChildren();
  void SetVisible(bool visible) { visible_ = visible; }
  bool IsVisible() const { return visible_; }
  // Re-sorts the parent's children when the layer changes.
  void SetLayer(int32_t layer);
  int32_t GetLayer() const { return layer_; }
  std::shared_ptr<TTexture> GetTexture() const { return texture_; }
  TSprite* GetParent() const { return parent_; }
  const std::vector<std::shared_ptr<TSprite>>& GetChildren() const { return children_; }

  // Sprites constructed and not yet destroyed, of every class.
  static int32_t GetLiveCount();
  // Whether the shared pixel hit-test target exists (for tests).
  static bool HasHitTarget();

  // Position, scale, rotation, colour, alpha, flags and blend mode relative to
  // the parent; the owner changes them directly.
  TDrawParams params;

 protected:
  // The depth the children are drawn with. A negative depth never reaches 0,
  // and must not wrap either.
  static int32_t ChildDepth(int32_t depth) { return depth < 0 ? depth : depth - 1; }

 private:
  TSprite* parent_ = nullptr;
  bool visible_ = true;
  int32_t layer_;
  std::shared_ptr<TTexture> texture_;
  std::vector<std::shared_ptr<TSprite>> children_;
};
