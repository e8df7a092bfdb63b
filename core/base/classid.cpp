#include "core/base/classid.h"

bool ClassIsKindOf(TClassId own, TClassId id) {
  if (!id) return false;
  // The bound guards against a miswired cycle of bases.
  for (int depth = 0; own && depth < 64; own = own->base, ++depth)
    if (own == id) return true;
  return false;
}

TClassFactory GetFactoryFromClassId(TClassId id) { return id ? id->factory : nullptr; }

const char* ClassNameOf(TClassId id) { return id && id->name ? id->name : ""; }
