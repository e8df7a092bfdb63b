/*
 * Holds the TAsset descriptor, whose address ClassId returns as the id.
 */
#include "core/graphics/asset.h"

constinit const TClassDescriptor kAssetClass{"TAsset", nullptr, nullptr};

TClassId TAsset::ClassId() { return &kAssetClass; }
