#pragma once

// Class identity without run-time type information. A class id is the
// address of a static descriptor per class, never a function address: a
// linker that folds identical functions would merge those.
//
// A class declares
//     static TClassId ClassId();
//     bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
// and defines its descriptor in its source file:
//     constinit const TClassDescriptor kButtonClass{"TButton", &kWindowClass, &MakeInstance<TWindow, TButton>};
//     TClassId TButton::ClassId() { return &kButtonClass; }
// An abstract class has a null factory.

struct TClassDescriptor;
using TClassId = const TClassDescriptor*;
// Makes a new object and returns it as a pointer to the root class of its
// hierarchy, converted to void*.
using TClassFactory = void* (*)();

struct TClassDescriptor {
  const char* name;
  TClassId base;  // null for a class without a framework base
  TClassFactory factory;
};

// True when id is the class's own id or that of one of its bases.
bool ClassIsKindOf(TClassId own, TClassId id);
// The class's factory, or null for an abstract class or a null id.
TClassFactory GetFactoryFromClassId(TClassId id);
const char* ClassNameOf(TClassId id);

template <class TRoot, class T>
void* MakeInstance() {
  return static_cast<TRoot*>(new T);
}

// A new object of the class, as its hierarchy's root type; null when the
// class has no factory.
template <class TRoot>
TRoot* CreateFromClassId(TClassId id) {
  TClassFactory factory = GetFactoryFromClassId(id);
  return factory ? static_cast<TRoot*>(factory()) : nullptr;
}
