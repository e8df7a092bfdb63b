#pragma once
// Messages between windows, scripts and the game, and the listener interface
// of the game's windows.

#include <cstdint>
#include <utility>

#include "core/base/classid.h"
#include "core/base/sharedstring.h"

class TWindow;

// Derived message classes name it as their base descriptor.
extern const TClassDescriptor kMessageClass;

// The window library's message types; the game numbers its own from 1000.
enum : int32_t {
  kGeneric = 0,
  kCloseWindow = 1,
  kDefaultAction = 2,
  kButtonPress = 3,
  kPressAnyKey = 4,
  kQuitNow = 5,
  kModalClosed = 6,
  kTextEditChanged = 7,
  kCommandOnly = 8,
  kSliderValChanged = 9,
  kSliderMouseUp = 10,
  kSliderPageUp = 11,
  kSliderPageDown = 12,
  kUserMessageBase = 1000,
};

class TMessage {
 public:
  // A null target lets the window manager choose the receiver.
  TMessage(int32_t type, TSharedString name, TWindow* target = nullptr)
      : mType(type), mName(std::move(name)), mTarget(target) {}
  virtual ~TMessage() = default;

  static TClassId ClassId();
  virtual const char* GetClassName() const { return "TMessage"; }
  virtual bool IsKindOf(TClassId id) const { return ClassIsKindOf(ClassId(), id); }

  int32_t GetType() const { return mType; }
  const TSharedString& GetName() const { return mName; }
  TWindow* GetTarget() const { return mTarget; }
  void SetTarget(TWindow* target) { mTarget = target; }

 private:
  int32_t mType;
  TSharedString mName;
  TWindow* mTarget;  // not owned
};

class TMessageListener {
 public:
  virtual ~TMessageListener() = default;
  // True when the listener took the message.
  virtual bool HandleMessage(TMessage* message) = 0;
};
