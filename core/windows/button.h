#pragma once
// A push, toggle or radio button: each visual state shows a layer holding an
// image child, with an optional hit mask, click and roll-over sounds, radio
// groups among its siblings, default and cancel roles for Enter and Escape,
// and a command that is a message or a script function.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/windows/layeredwindow.h"

class TScriptFunction;
class TSound;
class TTexture;

class TButton : public TLayeredWindow {
 public:
  enum Kind : int32_t { kPush = 0, kToggle = 1, kRadio = 2 };
  enum VisualState : int32_t { kNormal = 0, kPressed = 1, kRollOver = 2 };
  enum Flags : uint8_t { kSendToParent = 0x1, kOn = 0x2, kClose = 0x4, kDefault = 0x8, kCancel = 0x10 };

  class Action {
   public:
    virtual ~Action() = default;
    virtual void Run(TButton* button) = 0;
  };
  // Hands the button's command to the window script with a script function.
  class LuaAction : public Action {
   public:
    explicit LuaAction(std::unique_ptr<TScriptFunction> function);
    ~LuaAction() override;
    void Run(TButton* button) override;
    TScriptFunction* GetFunction() const { return mFunction.get(); }

   private:
    std::unique_ptr<TScriptFunction> mFunction;
  };

  TButton();
  ~TButton() override;

  static TWindow* Create();
  static TClassId ClassId();
  static TButton* Cast(TWindow* window);
  const char* GetClassName() const override { return "TButton"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  bool Activate() override;
  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  bool OnCaptureLost() override;
  // A button within reach is a way on, whatever its command does, until its
  // command has failed.
  bool ShowsWayOut(const TPixelRect& reach) const override;
  void NoteFailedCall(const TSharedString&) override { mCallFailed = true; }
  bool CallFailed() const { return mCallFailed; }

  // False when the button can no longer be used (its window went away or
  // is no longer on top).
  virtual bool Press();
  virtual void ShowState(int32_t state, int32_t previous);
  virtual void SetVisualState(int32_t state);

  // True when the button is no longer inside the screen's tree afterwards.
  bool Fire();
  // True when the point (button coordinates) is outside the button or its
  // mask; the button is then reset.
  bool CheckPointerOut(const TPixelPoint& point);

  // The text of the child text window named "label" (at any depth); without
  // one nothing is set and the label is empty.
  void SetLabel(const TSharedString& text);
  TSharedString GetLabel();

  void SetAction(std::unique_ptr<Action> action);
  Action* GetAction() const { return mAction.get(); }
  void SetSound(int32_t index, const TSharedString& name);
  void SetSound(int32_t index, std::shared_ptr<TSound> sound);
  bool SetMask(TTexture* texture);
  void SetMask(std::vector<uint32_t> pixels, int32_t width, int32_t height);
  void SetToggleState(bool on);
  bool GetToggleState() const { return (mButtonFlags & kOn) != 0; }
  void Toggle();

  int32_t GetKind() const { return mKind; }
  void SetKind(int32_t kind);
  int32_t GetVisualState() const { return mVisualState; }
  uint8_t GetButtonFlags() const { return mButtonFlags; }
  void SetButtonFlag(uint8_t flag, bool on);
  bool IsDefault() const { return (mButtonFlags & kDefault) != 0; }
  bool IsCancel() const { return (mButtonFlags & kCancel) != 0; }

 private:
  void PlaySound(int32_t index);
  void SwitchOffRadioGroup();

  int32_t mKind = kPush;
  int32_t mVisualState = kNormal;
  uint8_t mButtonFlags = 0;
  std::unique_ptr<Action> mAction;
  std::shared_ptr<TSound> mSounds[3];
  std::vector<uint32_t> mMask;
  int32_t mMaskWidth = 0;
  int32_t mMaskHeight = 0;
  bool mCallFailed = false;
};
