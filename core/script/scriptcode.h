#pragma once
// A script file's compiled chunk, shared through the asset manager under the
// file name while someone holds it.

#include <memory>
#include <string>

#include "core/base/sharedstring.h"
#include "core/graphics/asset.h"

extern const TClassDescriptor kScriptCodeClass;

class TScriptCode : public TAsset {
 public:
  explicit TScriptCode(std::string bytes) : mCode(std::move(bytes)) {}

  static TClassId ClassId();
  const char* GetClassName() const override { return "TScriptCode"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  // The cached chunk, or a newly compiled one; null (with the compiler's
  // message in *error when given) when the file does not compile. An empty
  // search path means "assets/?;../?;?".
  static std::shared_ptr<TScriptCode> Get(const TSharedString& fileName, const std::string& searchPath,
                                          std::string* error);

  const std::string& GetBytes() const { return mCode; }
  std::string GetCode() const { return mCode; }
  int32_t GetSize() const { return static_cast<int32_t>(mCode.size()); }

 private:
  std::string mCode;
};
