/*
 * Runs the shadow window through one direction of a screen change, driven by the process-wide
 * statics that are filled before scripts/shadow.lua opens. The constructor takes its direction
 * from FadingIn. Update then moves alpha from 0 to 1, or from 1 to 0, over shadowTime_, and holds
 * on the caption while ChangeLocInfo.time lasts. At the end, a fade-in window swaps screens, and a
 * fade-out window posts the end message and pops itself. SwapScreens flips FadingIn before it
 * opens the second shadow window, so that window fades out, and the fade-out's end sets FadingIn
 * back. A snapshot set with SetTexture cuts the fade-in short and quadruples shadowTime_ for
 * windows built while it is set.
 */
#include "game/story/shadow.h"

#include <cstdlib>

#include "backend/gfxdevice.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/graphics/vertexset.h"
#include "core/runtime/message.h"
#include "core/text/textblock.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"
#include "core/windows/windowstyle.h"
#include "game/data/commonvalues.h"
#include "game/data/descriptors.h"
#include "game/util/luaquote.h"

constinit const TClassDescriptor kShadowClass{"TShadow", &kWindowClass, &MakeInstance<TWindow, TShadow>};

std::string TShadow::PopName;
bool TShadow::RunScriptAsText = false;
std::string TShadow::NextScript;
TSharedString TShadow::DefaultBackground("backgrounds/sh1");
std::shared_ptr<TTexture> TShadow::SharedPicture;
ChangeLocInfo_t TShadow::ChangeLocInfo;
TSharedString TShadow::Background("");
bool TShadow::FadingIn = true;
uint32_t TShadow::TransitionSerial = 0;
int32_t TShadow::liveCount_ = 0;

namespace {

constexpr int32_t kWrap = 1;
constexpr char kMainMenuScript[] = "scripts/mainmenu.lua";
// Run on every fade-in tick; the guard skips it when CSStep is undefined, and the step it passes
// is the literal 0.016, not step_.
constexpr char kSoundStep[] = "if(not(CSStep == nil)) then CSStep(0.016); end\t";

// "12" -> 12; anything that is not a whole decimal number gives 0.
int32_t ParseInt(const TSharedString& text) {
  const char* s = text.CStr();
  if (!s || !*s) return 0;
  char* end = nullptr;
  const long value = std::strtol(s, &end, 10);
  // Trailing text, an empty string or a value outside int32 gives 0: "12px" gives 0, while "-5"
  // gives -5.
  if (end == s || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return 0;
  return int32_t(value);
}

}  // namespace

TClassId TShadow::ClassId() { return &kShadowClass; }
TWindow* TShadow::Create() { return new TShadow; }

TShadow::TShadow() {
  // Counts windows from construction to destruction.
  ++liveCount_;
  fadeIn_ = FadingIn;
  // Starts transparent for a fade-in and opaque for a fade-out.
  alpha_ = FadingIn ? 0.0f : 1.0f;
  shadowTime_ = GetCommonFloat("shadowTime", 1.0f);
  sharedAtStart_ = SharedPicture != nullptr;
  // Example: a shadowTime of 1.0 becomes 4.0 seconds while a snapshot is set.
  if (sharedAtStart_) shadowTime_ *= 4;
}

TShadow::~TShadow() {
  --liveCount_;
  // The fade-in window's end also ends the snapshot's use.
  SharedPicture.reset();
  picture_.reset();
}

void TShadow::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  // The tick step is the frame step in seconds: 16 ms gives 0.016, so a shadowTime of 1.0 fades in
  // about 63 ticks.
  const uint32_t animrate = uint32_t(GetCommonFrameStepMs());
  Animate(animrate, true, true, false);
  step_ = float(animrate) / 1000.0f;
  background_ = SharedPicture ? SharedPicture : TTexture::Get(Background, 0);
  if (background_) {
    const float w = float(GetWidth()), h = float(GetHeight());
    corners_[0] = TVec2{0, 0};
    corners_[1] = TVec2{w, 0};
    corners_[2] = TVec2{w, h};
    corners_[3] = TVec2{0, h};
    uvMin_ = TVec2{0, 0};
    // A snapshot is a square of side kSnapshotSize with the screen in its top rows, so v stops at
    // h/1024: a window 768 high uses v from 0 to 0.75.
    uvMax_ = SharedPicture ? TVec2{1, h / float(kSnapshotSize)} : TVec2{1, 1};
  }
  // The caption picture loads only when ChangeLocInfo names one; PostInit uses its absence to pick
  // textWithoutTexture.
  if (!ChangeLocInfo.textureName.IsEmpty()) picture_ = TTexture::Get(ChangeLocInfo.textureName, 0);
}

void TShadow::PostInit(const TWindowStyle& style) {
  texturePosX_ = ParseInt(style.GetString("texturePosX", "0"));
  texturePosY_ = ParseInt(style.GetString("texturePosY", "0"));
  holdElapsed_ = 0;
  TSharedString descriptor = style.GetString("text", "");
  if (!picture_) {
    const TSharedString plain = style.GetString("textWithoutTexture", "");
    // textWithoutTexture replaces text only when there is no caption picture and it is not empty.
    if (!plain.IsEmpty()) descriptor = plain;
  }
  if (!descriptor.IsEmpty()) {
    TextDescriptor_t parsed;
    ParseTextDescriptor(descriptor, 5, captionRect_, parsed);
    caption_ = std::make_unique<TTextBlock>(TSharedString(), captionRect_.Width(), captionRect_.Height(),
                                            parsed.alignFlags, parsed.font, parsed.fontSize, parsed.color);
    // The block starts empty and takes ChangeLocInfo's text, so without that text Draw shows no
    // caption even though the block exists.
    if (!ChangeLocInfo.text.IsEmpty()) caption_->SetText(ChangeLocInfo.text);
  }
  TWindow::PostInit(style);
}

void TShadow::RunForThis(const std::string& code) {
  if (TWindowManager* manager = GetWindowManager()) manager->RunLuaForWindow(this, TSharedString(code.c_str()));
}

bool TShadow::Update() {
  // After the end, each later tick does nothing until the window is popped.
  if (done_) return true;
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  // With a snapshot, the fade-in ends on its first tick because elapsed_ jumps to shadowTime_.
  if (FadingIn && SharedPicture) {
    elapsed_ = shadowTime_;
  } else {
    elapsed_ += step_;
  }
  // r runs from 0 to 1, and a zero shadowTime_ gives 1 at once; on the last tick r can pass 1 by
  // less than one step.
  const float r = shadowTime_ > 0 ? elapsed_ / shadowTime_ : 1.0f;
  if (FadingIn) {
    alpha_ = r;
    RunForThis(kSoundStep);
  } else {
    alpha_ = 1.0f - r;
  }
  if (elapsed_ < shadowTime_) return true;
  // At full fade, a caption hold keeps this window; for example, a hold time of 2.0 at a step of
  // 0.016 lasts 125 ticks. Zeroing the time afterwards means only the first window of a transition
  // holds.
  if (ChangeLocInfo.time > 0) {
    holdElapsed_ += step_;
    if (ChangeLocInfo.time > holdElapsed_) return true;
    ChangeLocInfo.time = 0;
    ChangeLocInfo.text = TSharedString();
  }
  // Set before the swap, so later ticks of this window do nothing.
  done_ = true;
  if (FadingIn) {
    SwapScreens();
  } else {
    LogPrintf("shadow: %s shown", NextScript.empty() ? "the screen" : NextScript.c_str());
    if (TWindowManager* manager = GetWindowManager()) {
      manager->PostMessage(new TMessage(kTransitionEndMessage, TSharedString()));
    }
    RunForThis("PopModal('sShadow')");
    // Restores the default direction so the next transition starts with a fade-in.
    FadingIn = true;
  }
  return true;
}

void TShadow::SwapScreens() {
  // Flipped first, so the shadow window opened at the end is built as the fade-out one.
  FadingIn = false;
  RunForThis("PopModal('sShadow')");
  // LuaQuote keeps PopName a string literal whatever characters it holds.
  if (!PopName.empty()) RunForThis("PopModal(" + LuaQuote(PopName) + ")");
  if (!NextScript.empty()) {
    // RunScriptAsText runs NextScript as Lua source rather than as a script path; without a window
    // script sink nothing runs.
    if (RunScriptAsText) {
      TWindowManager* manager = GetWindowManager();
      TWindowScriptSink* script = manager ? manager->GetWindowScript() : nullptr;
      if (script) script->DoLuaString(TSharedString(NextScript.c_str()));
    } else {
      TWindowManager* manager = GetWindowManager();
      // The top modal is noted before DoModal, so a screen that did not stay on top can be
      // detected.
      const TModalWindow* under = manager ? manager->GetTopModal() : nullptr;
      RunForThis("DoModal(" + LuaQuote(NextScript) + ")");
      // A screen that was taken down (its script failed, or it showed no way
      // on) leaves the player at the main menu, not on an empty screen.
      if (manager && manager->GetTopModal() == under && NextScript != kMainMenuScript) {
        LogPrintf("shadow: %s cannot be shown; the main menu opens", NextScript.c_str());
        RunForThis("DoModal(" + LuaQuote(kMainMenuScript) + ")");
      }
    }
  }
  // Opened last, over the new screen, so the fade-out covers it.
  RunForThis("DoModal('scripts/shadow.lua')");
}

void TShadow::Draw() {
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  const bool began = !renderer->IsIn2d() && renderer->Begin2d();
  // The background is one quad over the whole window, with alpha_ passed to BuildSpriteQuad as its
  // opacity.
  if (background_) {
    TLVertex quad[4];
    TVec2 corners[4] = {corners_[0], corners_[1], corners_[2], corners_[3]};
    const float uv[4] = {uvMin_.x, uvMin_.y, uvMax_.x, uvMax_.y};
    BuildSpriteQuad(TVec2{0, 0}, quad, corners, uv, TXform3x3(), alpha_, TRgbaColor{1, 1, 1, 1});
    TVertexSet set;
    set.InitFormat2(reinterpret_cast<float*>(quad), 4);
    renderer->SetRenderTexture(background_);
    renderer->SetTextureAddressing(kWrap, kWrap);
    renderer->DrawVertices(GfxPrim::TriangleFan, set);
  }
  // The caption and picture show only during the hold at near-full shadow, which happens only in
  // the fade-in window.
  if (ChangeLocInfo.time > 0 && alpha_ >= 0.99f) {
    if (caption_ && !caption_->GetText().IsEmpty()) {
      TTextDrawRequest request;
      request.x = float(captionRect_.left);
      request.y = float(captionRect_.top);
      request.maximumBottom = float(captionRect_.Height());
      caption_->Draw(request);
    }
    if (picture_) picture_->DrawAt(float(texturePosX_), float(texturePosY_), 1.0f, 1.0f, 0.0f, 0);
  }
  if (began) renderer->End2d();
}

void TShadow::SetTexture(const std::shared_ptr<TTexture>& picture) { SharedPicture = picture; }

// Copied into the static; the next shadow window reads the picture name in Init and the text in
// PostInit.
void TShadow::SetChangeLocInfo(const ChangeLocInfo_t& info) { ChangeLocInfo = info; }
