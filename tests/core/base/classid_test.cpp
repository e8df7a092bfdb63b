/*
 * Tests a class-id scheme in which each class's id is the address of a constant descriptor holding
 * its name, its base's descriptor and an optional factory. IsKindOf walks the base chain up from
 * an object's own descriptor. Creation by id goes through the descriptor's factory, so a
 * descriptor without one yields no object.
 */
#include "core/base/classid.h"

#include <gtest/gtest.h>

namespace {

// A three-level hierarchy with two classes whose factories have identical
// bodies: folding them must not merge the ids.
struct TBaseThing {
  virtual ~TBaseThing() = default;
  static TClassId ClassId();
  virtual bool IsKindOf(TClassId id) const { return ClassIsKindOf(ClassId(), id); }
};
struct TMiddleThing : TBaseThing {
  static TClassId ClassId();
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
};
struct TLeafThing : TMiddleThing {
  static TClassId ClassId();
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
};
struct TOtherThing : TBaseThing {
  static TClassId ClassId();
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
};

// The base gets no factory, so creating it by id returns nullptr.
constinit const TClassDescriptor kBaseThing{"TBaseThing", nullptr, nullptr};
constinit const TClassDescriptor kMiddleThing{"TMiddleThing", &kBaseThing, &MakeInstance<TBaseThing, TMiddleThing>};
constinit const TClassDescriptor kLeafThing{"TLeafThing", &kMiddleThing, &MakeInstance<TBaseThing, TLeafThing>};
constinit const TClassDescriptor kOtherThing{"TOtherThing", &kBaseThing, &MakeInstance<TBaseThing, TOtherThing>};
// Ids are descriptor addresses, so two classes stay distinct whatever their factories look like.
TClassId TBaseThing::ClassId() { return &kBaseThing; }
TClassId TMiddleThing::ClassId() { return &kMiddleThing; }
TClassId TLeafThing::ClassId() { return &kLeafThing; }
TClassId TOtherThing::ClassId() { return &kOtherThing; }

TEST(ClassId, IsKindOfWalksUpTheBases) {
  TLeafThing leaf;
  TMiddleThing middle;
  const struct {
    const TBaseThing* object;
    TClassId id;
    bool expected;
  } cases[] = {
      {&leaf, TLeafThing::ClassId(), true},     {&leaf, TMiddleThing::ClassId(), true},
      {&leaf, TBaseThing::ClassId(), true},     {&leaf, TOtherThing::ClassId(), false},
      {&middle, TLeafThing::ClassId(), false},  {&middle, TMiddleThing::ClassId(), true},
      {&leaf, nullptr, false},
  };
  // A nullptr id matches nothing, not even the base, and ClassNameOf is still called on it for the
  // failure message.
  for (const auto& c : cases) EXPECT_EQ(c.object->IsKindOf(c.id), c.expected) << ClassNameOf(c.id);
}

TEST(ClassId, FactoriesComeFromTheDescriptor) {
  EXPECT_EQ(GetFactoryFromClassId(TBaseThing::ClassId()), nullptr);
  EXPECT_EQ(GetFactoryFromClassId(nullptr), nullptr);
  EXPECT_EQ(CreateFromClassId<TBaseThing>(TBaseThing::ClassId()), nullptr);
  // The factory hands over a new object; the test owns it and deletes it below.
  TBaseThing* made = CreateFromClassId<TBaseThing>(TLeafThing::ClassId());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(TLeafThing::ClassId()));
  delete made;
  EXPECT_NE(TMiddleThing::ClassId(), TOtherThing::ClassId());
  EXPECT_STREQ(ClassNameOf(TOtherThing::ClassId()), "TOtherThing");
}

}  // namespace
