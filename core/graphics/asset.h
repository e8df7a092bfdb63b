#pragma once
// The common base of everything that is loaded once, shared by its users and
// rebuilt after the display device was lost: textures, animations, models,
// compiled scripts and sounds.

#include <memory>

#include "core/base/classid.h"

// The descriptor behind TAsset::ClassId, the base of every asset class's own.
extern const TClassDescriptor kAssetClass;

class TAsset : public std::enable_shared_from_this<TAsset> {
 public:
  TAsset() = default;
  TAsset(const TAsset&) = delete;
  TAsset& operator=(const TAsset&) = delete;
  virtual ~TAsset() = default;

  static TClassId ClassId();
  virtual const char* GetClassName() const { return "TAsset"; }
  virtual bool IsKindOf(TClassId id) const { return ClassIsKindOf(ClassId(), id); }

  // Frees what the asset holds in the display device.
  virtual void Release() {}
  // Rebuilds what Release freed or what the device lost.
  virtual void Restore() {}
};

// The asset as a T when its kind test accepts T's id, else null (also for a
// null asset). Each asset class offers this as its CastFromAsset.
template <class T>
std::shared_ptr<T> CastAsset(const std::shared_ptr<TAsset>& asset) {
  if (!asset || !asset->IsKindOf(T::ClassId())) return nullptr;
  return std::static_pointer_cast<T>(asset);
}
