/*
 * Runs a layered window as a button driven by mouse events. Init reads the style and puts an image
 * child on each of layers 0 to 2 for a push button, or 0 to 3 for toggle and radio buttons;
 * SetVisualState stores normal, pressed or roll-over, and ShowState picks the matching layer and
 * sound. The mouse handlers take capture when the button leaves the normal state, and
 * OnCaptureLost releases it and resets. Releasing over the button calls Press, which calls Fire to
 * send the command as a message or through an Action, then updates the toggle state. Radio groups
 * are resolved among the parent's children by a two-pass spider.
 */
#include "core/windows/button.h"

#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "core/runtime/message.h"
#include "core/sound/sound.h"
#include "core/windows/image.h"
#include "core/windows/modalwindow.h"
#include "core/windows/screen.h"
#include "core/windows/text.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"
#include "core/windows/windowstyle.h"

namespace {

constinit const TClassDescriptor kButtonClass{"TButton", &kLayeredWindowClass, &MakeInstance<TWindow, TButton>};

// One layer per visual state, plus layer 3 for roll-over while a toggle or radio button is on.
constexpr uint32_t kButtonLayers = 4;
// A mask pixel whose red, green and blue are all below this is outside.
constexpr uint32_t kMaskThreshold = 20;

// Switches off the other buttons of a radio button's group.
class TRadioButtonSpider : public TWindowSpider {
 public:
  explicit TRadioButtonSpider(TButton* button) : mButton(button) {}
  // Pass 0 keeps the last begin-group child visited and returns false on meeting the button, so
  // the kept child starts the button's group; when no such child came first, HasGroup is false.
  bool Visit(TWindow* child) override {
    if (mPass == 0) {
      if (child->GetFlags() & kWindowBeginGroup) mGroupStart = child;
      return child != mButton;
    }
    // In pass 1 the group runs from its start up to the next begin-group child, where false is
    // returned; the start itself carries the flag, so it is tested first.
    if (child == mGroupStart) {
      mInGroup = true;
    } else if (mInGroup && (child->GetFlags() & kWindowBeginGroup)) {
      return false;
    }
    if (mInGroup && child != mButton) {
      // Switching others off never recurses, since SetToggleState walks the group only when
      // turning a button on.
      if (TButton* other = TButton::Cast(child)) other->SetToggleState(false);
    }
    return true;
  }
  void NextPass() { mPass = 1; }
  bool HasGroup() const { return mGroupStart != nullptr; }

 private:
  TButton* mButton;
  int mPass = 0;
  bool mInGroup = false;
  TWindow* mGroupStart = nullptr;
};

// True while the parent chain still leads to the screen; Fire uses this to learn whether the
// action took the button out of the tree.
bool ReachesScreen(const TWindow* window) {
  TWindowManager* manager = GetWindowManager();
  const TWindow* screen = manager ? manager->GetScreen() : nullptr;
  if (!screen) return false;
  for (const TWindow* w = window; w; w = w->GetParent()) {
    if (w == screen) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- action

TButton::LuaAction::LuaAction(std::unique_ptr<TScriptFunction> function) : mFunction(std::move(function)) {}
TButton::LuaAction::~LuaAction() = default;

void TButton::LuaAction::Run(TButton* button) {
  TWindowManager* manager = GetWindowManager();
  if (!manager) return;
  TSharedString name("LuaAction:");
  name += button->GetName();
  const TActingScope acting(button, TSharedString());
  if (TWindowScriptSink* script = manager->GetWindowScript()) {
    // The name travels as a value, never pasted into script text.
    script->SetGlobalString("_ButtonName", button->GetName());
    // GetButtonName is redefined on each run to return the global just set, so the function
    // delivered next sees this button's name.
    script->DoLuaString("function GetButtonName() return _ButtonName; end;");
  }
  manager->DeliverToScript(new TMessage(kCommandOnly, name, nullptr), mFunction.get());
}

// ---------------------------------------------------------------- life

TButton::TButton() : TLayeredWindow(kButtonLayers) {}

TButton::~TButton() {
  // Releases any mouse capture the button still holds before it goes away.
  OnCaptureLost();
}

TWindow* TButton::Create() { return new TButton; }
TClassId TButton::ClassId() { return &kButtonClass; }

TButton* TButton::Cast(TWindow* window) {
  return window && window->IsKindOf(ClassId()) ? static_cast<TButton*>(window) : nullptr;
}

bool TButton::Activate() {
  SetVisualState(kNormal);
  return true;
}

void TButton::SetKind(int32_t kind) {
  // Stored in four bits and read back as a signed value.
  kind &= 0xF;
  // Example: 15 becomes -1 and 9 becomes -7; only 0, 1 and 2 match a Kind, so other values make
  // ShowState keep the current layer.
  mKind = kind >= 8 ? kind - 16 : kind;
}

void TButton::SetButtonFlag(uint8_t flag, bool on) {
  mButtonFlags = on ? (mButtonFlags | flag) : (mButtonFlags & ~flag);
}

// ---------------------------------------------------------------- label

void TButton::SetLabel(const TSharedString& text) {
  if (TText* label = TText::Cast(FindChild("label", -1))) label->SetText(text);
}

TSharedString TButton::GetLabel() {
  TText* label = TText::Cast(FindChild("label", -1));
  return label ? label->GetText() : TSharedString();
}

// ---------------------------------------------------------------- style

void TButton::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  TSharedString sound = style.GetString("sound", TSharedString());
  // The click sound lands in the pressed slot and the roll-over sound in slot 2; nothing from the
  // style fills the normal slot.
  if (!sound.IsEmpty()) SetSound(kPressed, sound);
  TSharedString rollover = style.GetString("rolloversound", TSharedString());
  if (!rollover.IsEmpty()) SetSound(kRollOver, rollover);
  TSharedString mask = style.GetString("mask", TSharedString());
  if (!mask.IsEmpty()) {
    if (std::shared_ptr<TTexture> texture = TTexture::Get(mask)) SetMask(texture.get());
  }
  // The kind is set before the "on" flag below, so a radio button turned on by its style switches
  // off its group when it already has a parent.
  SetKind(GetStyleInt(style, "type", 0));
  const float scale = static_cast<float>(style.GetNumber("scale", 1.0));
  if (style.GetBool("on", false)) SetToggleState(true);
  SetButtonFlag(kSendToParent, style.GetBool("sendToParent", false));
  if (style.GetBool("beginGroup", false)) SetLowFlags(kWindowBeginGroup, true);
  SetButtonFlag(kClose, style.GetBool("close", false));
  SetButtonFlag(kDefault, style.GetBool("default", false));
  SetButtonFlag(kCancel, style.GetBool("cancel", false));

  const std::vector<TSharedString> graphics = style.GetStringList("graphics");
  if (!graphics.empty()) {
    const int32_t flip = (style.GetBool("hflip", false) ? 1 : 0) | (style.GetBool("vflip", false) ? 2 : 0);
    const bool rotate = style.GetBool("rotate", false);
    // Push buttons use three images, toggle and radio buttons four.
    const int32_t count = mKind == kPush ? 3 : 4;
    TImage* latest = nullptr;
    // An empty or missing name leaves latest pointing at the previous image, which is passed to
    // AddChild again for this layer; layers before the first named image get no child.
    for (int32_t i = 0; i < count; ++i) {
      TSharedString name = static_cast<size_t>(i) < graphics.size() ? graphics[i] : TSharedString();
      if (!name.IsEmpty()) {
        latest = new TImage(true);
        latest->SetName(TSharedString::Printf("image%d", i));
        latest->SetImage(TTexture::Get(name), scale);
        latest->SetFlip(flip);
        latest->SetRotate(rotate);
      }
      SelectLayer(i);
      if (latest) AddChild(latest, true);
    }
    // Runs after all layers are filled, so the button is sized to its images.
    FitToChildren();
  }
  if (std::unique_ptr<TScriptFunction> command = style.GetFunction("command")) {
    SetAction(std::make_unique<LuaAction>(std::move(command)));
  }
  SelectLayer(-1);
}

void TButton::PostInit(const TWindowStyle& style) {
  TWindow::PostInit(style);
  // Shows the normal layer once the children exist.
  SetVisualState(kNormal);
}

// ---------------------------------------------------------------- state

void TButton::PlaySound(int32_t index) {
  if (index >= 0 && index < 3 && mSounds[index]) mSounds[index]->Play(false);
}

void TButton::ShowState(int32_t state, int32_t previous) {
  // Sounds play only on a real change into normal or roll-over while visible; the pressed sound is
  // played by Press instead, and state 3 or a change from a previous state 3 plays nothing.
  if (state != previous && state != kPressed && previous != 3 && state >= 0 && state < 3 && mSounds[state] &&
      IsVisible()) {
    PlaySound(state);
  }
  const bool on = GetToggleState();
  int32_t layer = -2;
  // Push buttons show the layer of the state itself. Toggle and radio buttons show layer 1 when
  // normal and on, the opposite of that while pressed, and layer 3 or 2 for roll-over. State 3 and
  // unknown kinds keep the current layer, with -2 marking no choice.
  if (mKind == kPush) {
    if (state >= 0 && state <= 2) layer = state;
  } else if (mKind == kToggle || mKind == kRadio) {
    if (state == kNormal) layer = on ? 1 : 0;
    if (state == kPressed) layer = on ? 0 : 1;
    if (state == kRollOver) layer = on ? 3 : 2;
  }
  if (layer != -2) SelectLayer(layer);
}

void TButton::SetVisualState(int32_t state) {
  const int32_t previous = mVisualState;
  // The stored state keeps three bits, while ShowState sees the value as passed.
  mVisualState = state & 0x7;
  ShowState(state, previous);
}

// ---------------------------------------------------------------- hit test and mouse

bool TButton::CheckPointerOut(const TPixelPoint& point) {
  bool out = false;
  if (!GetLocalRect().Contains(point)) {
    out = true;
  } else if (!mMask.empty() && mMaskWidth >= 1 && mMaskHeight >= 1) {
    // rx and ry are button size over mask size. With a 200-pixel button and a 100-pixel mask, rx
    // is 2 and x = 150 maps to 300, outside the mask and so out, or to 75 when the platform
    // setting "fixbuttonmask" is on.
    const float rx = static_cast<float>(GetWidth()) / static_cast<float>(mMaskWidth);
    const float ry = static_cast<float>(GetHeight()) / static_cast<float>(mMaskHeight);
    int32_t mx, my;
    if (GetWindowManager() && GetWindowManager()->GetPlatformSettingFlag("fixbuttonmask")) {
      mx = static_cast<int32_t>(point.x / rx);
      my = static_cast<int32_t>(point.y / ry);
    } else {
      mx = static_cast<int32_t>(point.x * rx);
      my = static_cast<int32_t>(point.y * ry);
    }
    if (mx < 0 || my < 0 || mx >= mMaskWidth || my >= mMaskHeight) {
      out = true;
    } else {
      const uint32_t pixel = mMask[static_cast<size_t>(my) * mMaskWidth + mx];
      // Pixels are read as 0xRRGGBB in the low bytes; a pixel with all three channels below 20
      // counts as outside.
      const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
      out = r < kMaskThreshold && g < kMaskThreshold && b < kMaskThreshold;
    }
  }
  // Leaving resets the button to normal and releases capture, so dragging out cancels a press.
  if (out) OnCaptureLost();
  return out;
}

bool TButton::OnMouseDown(const TPixelPoint& point) {
  if (mVisualState == kNormal) {
    // Capture is taken only when leaving the normal state, matching OnCaptureLost, which releases
    // only when the state is not normal.
    if (TWindowManager* manager = GetWindowManager()) manager->CaptureMouse(this);
  }
  SetVisualState(kPressed);
  // A press on a masked-out pixel is undone at once by this check.
  CheckPointerOut(point);
  return true;
}

bool TButton::OnMouseMove(const TPixelPoint& point) {
  if (CheckPointerOut(point)) return false;
  // Only a first move in from normal changes state; a pressed button dragged inside stays pressed.
  if (mVisualState == kNormal) {
    SetVisualState(kRollOver);
    if (TWindowManager* manager = GetWindowManager()) manager->CaptureMouse(this);
  }
  return true;
}

bool TButton::OnMouseUp(const TPixelPoint& point) {
  if (mVisualState == kNormal || CheckPointerOut(point)) return true;
  // A false Press means the button was already reset and may no longer be usable, so nothing more
  // is touched.
  if (mVisualState == kPressed && !Press()) return true;
  // A visible button goes on showing roll-over, as the pointer is still over it; a hidden one
  // gives up capture.
  if (IsShown()) {
    SetVisualState(kRollOver);
  } else {
    OnCaptureLost();
  }
  return true;
}

bool TButton::OnCaptureLost() {
  if (mVisualState != kNormal) {
    if (TWindowManager* manager = GetWindowManager()) manager->ReleaseMouse(this);
  }
  SetVisualState(kNormal);
  return true;
}

bool TButton::ShowsWayOut(const TPixelRect& reach) const { return !mCallFailed && !reach.IsEmpty(); }

// ---------------------------------------------------------------- press and fire

bool TButton::Press() {
  // ShowState is virtual; in this class state 3 picks no layer and plays no sound.
  ShowState(3, kPressed);
  if (IsShown()) PlaySound(kPressed);
  // A true Fire means the button left the screen's tree, so it resets and reports itself unusable.
  if (Fire()) {
    OnCaptureLost();
    return false;
  }
  if (mKind == kRadio) {
    SetToggleState(true);
  } else if (mKind == kToggle) {
    Toggle();
  }
  TWindowManager* manager = GetWindowManager();
  // The button stays usable only while its modal parent is the top modal window; otherwise it is
  // reset.
  if (manager && GetModalParent() == manager->GetTopModal()) return true;
  OnCaptureLost();
  return false;
}

bool TButton::Fire() {
  TWindowManager* manager = GetWindowManager();
  if (!manager) return false;
  // Close posts a close message for the enclosing modal window and stores the button's name in the
  // script global gReturnValue.
  if (mButtonFlags & kClose) {
    if (TModalWindow* modal = GetModalParent()) {
      manager->PostMessage(new TMessage(kCloseWindow, modal->GetIdString(), nullptr));
      if (TWindowScriptSink* script = manager->GetWindowScript()) script->SetGlobalString("gReturnValue", GetName());
    }
  }
  TWindow* target = GetParent();
  // With send-to-parent the message goes to the parent of the top modal window, or to no window
  // when none is open.
  if (mButtonFlags & kSendToParent) {
    TModalWindow* top = manager->GetTopModal();
    target = top ? top->GetParent() : nullptr;
  }
  auto* command = new TMessage(kButtonPress, GetName(), target);
  if (!mAction) {
    manager->PostMessage(command);
    return false;
  }
  // The action may replace the button's action while it runs.
  std::unique_ptr<Action> running = std::move(mAction);
  running->Run(this);
  // Restored only if Run installed no action of its own.
  if (!mAction) mAction = std::move(running);
  // The message was built before Run, so it holds the name as it was then; while the button still
  // reaches the screen it is posted and Fire reports false.
  if (ReachesScreen(this)) {
    manager->PostMessage(command);
    return false;
  }
  // Once the button has left the tree, the message still goes out with send-to-parent, whose
  // target does not depend on the button's parent; otherwise it is deleted unsent and Fire returns
  // true.
  if (mButtonFlags & kSendToParent) {
    manager->PostMessage(command);
  } else {
    delete command;
  }
  return true;
}

// ---------------------------------------------------------------- setters

void TButton::SetAction(std::unique_ptr<Action> action) { mAction = std::move(action); }

void TButton::SetSound(int32_t index, const TSharedString& name) {
  // Slots 0 to 2 follow VisualState; other indexes are ignored.
  if (index < 0 || index > 2) return;
  mSounds[index] = TSound::Get(name, true, 0);
}

void TButton::SetSound(int32_t index, std::shared_ptr<TSound> sound) {
  if (index >= 0 && index <= 2) mSounds[index] = std::move(sound);
}

bool TButton::SetMask(TTexture* texture) {
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  // Pitch is counted in pixels, as the row offsets below step through uint32_t; a failed lock
  // returns false and leaves the mask as it was.
  if (!texture || !texture->Lock(pixels, pitch)) return false;
  const int32_t width = texture->GetWidth();
  const int32_t height = texture->GetHeight();
  std::vector<uint32_t> mask;
  if (pixels && width > 0 && height > 0 && pitch >= width) {
    mask.resize(static_cast<size_t>(width) * height);
    // Row by row: the surface is wider than the picture.
    for (int32_t y = 0; y < height; ++y) {
      std::copy(pixels + static_cast<size_t>(y) * pitch, pixels + static_cast<size_t>(y) * pitch + width,
                mask.begin() + static_cast<size_t>(y) * width);
    }
  }
  texture->Unlock();
  SetMask(std::move(mask), width, height);
  return true;
}

void TButton::SetMask(std::vector<uint32_t> pixels, int32_t width, int32_t height) {
  // Negative sizes count as 0, so an empty vector passes only with a zero size, and that clears
  // the mask; CheckPointerOut then tests the rectangle only. A mismatch logs and keeps the
  // previous mask.
  if (pixels.size() != static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0)) {
    LogPrintf("ERROR: Button '%s': mask of %d x %d has %zu pixels", GetName().CStr(), width, height, pixels.size());
    return;
  }
  mMask = std::move(pixels);
  mMaskWidth = width;
  mMaskHeight = height;
}

void TButton::SwitchOffRadioGroup() {
  // The second walk runs only when the first found a group start.
  TRadioButtonSpider spider(this);
  GetParent()->WalkChildren(spider, true);
  if (!spider.HasGroup()) return;
  spider.NextPass();
  GetParent()->WalkChildren(spider, true);
}

void TButton::SetToggleState(bool on) {
  // The group is switched off before this button's flag is set; SetVisualState with the unchanged
  // state then reselects the layer for the new on state without playing a sound.
  if (mKind == kRadio && on && GetParent()) SwitchOffRadioGroup();
  SetButtonFlag(kOn, on);
  SetVisualState(mVisualState);
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void TButton::Toggle() {
  // Flipping skips the radio group walk; Press uses Toggle only for toggle buttons and
  // SetToggleState for radio ones.
  SetButtonFlag(kOn, !GetToggleState());
  SetVisualState(mVisualState);
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}
