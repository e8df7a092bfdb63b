/*
 * Checks TMessage's runtime kind test against a local subclass whose descriptor names
 * kMessageClass as its base, and checks that a generic message with an empty name reports type
 * zero and no target.
 */
#include <gtest/gtest.h>

#include "core/runtime/message.h"

namespace {

class TScriptMessage : public TMessage {
 public:
  TScriptMessage() : TMessage(kUserMessageBase + 1, "x") {}
  static TClassId ClassId();
  const char* GetClassName() const override { return "TScriptMessage"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
};
// constinit makes the descriptors constant-initialised, so ClassId yields a valid address before
// any dynamic initialiser runs.
constinit const TClassDescriptor kScriptMessageClass{"TScriptMessage", &kMessageClass, nullptr};
TClassId TScriptMessage::ClassId() { return &kScriptMessageClass; }

constinit const TClassDescriptor kOtherClass{"TOther", nullptr, nullptr};

TEST(Message, KindTestsAlongTheBases) {
  TMessage plain(kGeneric, TSharedString());
  TScriptMessage derived;
  struct Case {
    const TMessage* message;
    TClassId id;
    bool expected;
  } cases[] = {
      {&plain, TMessage::ClassId(), true},           {&plain, TScriptMessage::ClassId(), false},
      {&plain, &kOtherClass, false},                 {&plain, nullptr, false},
      {&derived, TScriptMessage::ClassId(), true},   {&derived, TMessage::ClassId(), true},
      {&derived, &kOtherClass, false},
  };
  // The derived message is a kind of both its own class and TMessage, while an unrelated
  // descriptor and nullptr match neither message.
  for (const auto& c : cases) EXPECT_EQ(c.message->IsKindOf(c.id), c.expected) << c.message->GetClassName();
  EXPECT_STREQ(plain.GetClassName(), "TMessage");
}

TEST(Message, TypeZeroWithEmptyNameIsValid) {
  TMessage m(kGeneric, "");
  EXPECT_EQ(m.GetType(), 0);
  EXPECT_TRUE(m.GetName().IsEmpty());
  EXPECT_EQ(m.GetTarget(), nullptr);
}

}  // namespace
