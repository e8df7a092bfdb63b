/*
 * Gives each test asset class its own descriptor with kAssetClass as parent, so IsKindOf counts
 * both as assets.
 */
#include "tests/core/graphics/assettesting.h"

namespace {
constinit const TClassDescriptor kTestAssetClass{"TTestAsset", &kAssetClass, nullptr};
constinit const TClassDescriptor kOtherAssetClass{"TOtherAsset", &kAssetClass, nullptr};
}  // namespace

TClassId TTestAsset::ClassId() { return &kTestAssetClass; }
TClassId TOtherAsset::ClassId() { return &kOtherAssetClass; }
