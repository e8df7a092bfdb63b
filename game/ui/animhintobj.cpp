/*
 * Keeps a hint's recharge state. Update adds elapsed seconds to charge_ until it reaches the
 * recharge time, then enables the button and starts a highlight effect, which Update stops after
 * highlightTime_. Reset disables the button and starts again from zero. Draw shows the picture
 * whole when full and otherwise clips it to its lower, charged part. Effects go through
 * particles_, which is either a caller's HintParticles_t or a link owned in systemLink_ over the
 * game's particle system.
 */
#include "game/ui/animhintobj.h"

#include <cstdlib>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "game/data/xmldocs.h"
#include "game/ui/animbutton.h"
#include "game/data/descriptors.h"
#include "game/data/gamechapter.h"
#include "game/ui/hintparticles.h"
#include "game/particles/particlessystem.h"
#include "game/util/stringutil.h"

namespace {

constexpr const char* kHighlight = "hint_highlight";
constexpr int32_t kHighlightLayer = -100;

// The hint's effect calls on the game's particle system.
class TParticlesSystemLink : public HintParticles_t {
 public:
  explicit TParticlesSystemLink(ParticlesSystem_t* system) : system_(system) {}
  void StopEmitter(const std::string& name) override { system_->StopEmitter(name.c_str(), false); }
  void StartAt(const std::string& name, float x, float y, int32_t layer, bool shown) override {
    system_->StartAt(name.c_str(), x, y, layer, shown ? 1 : 0);
  }
  void DrawLayer(int32_t layer, int32_t group) override { system_->Draw(layer, int8_t(group)); }

 private:
  ParticlesSystem_t* system_;
};

}  // namespace

void AnimHintObj_t::SetParticles(HintParticles_t* particles) {
  // A link made by the other overload is destroyed, as particles_ stops using it.
  systemLink_.reset();
  particles_ = particles;
}

void AnimHintObj_t::SetParticles(ParticlesSystem_t* system) {
  systemLink_ = system ? std::make_unique<TParticlesSystemLink>(system) : nullptr;
  particles_ = systemLink_.get();
}

AnimHintObj_t* AnimHintObj_t::Create(const std::string& descriptor, const std::string& buttonDescriptor,
                                     TWindow* owner, bool, const char* file) {
  const datanumber::FileScope numbers(file);
  const std::vector<std::string> pieces = SplitToStrings(descriptor, ';');
  TPixelRect rect;
  if (pieces.size() < 3 || ParseRectText(pieces[1].c_str(), rect, 4) != 4) {
    LogPrintf("ERROR: Invalid hint description %s", descriptor.c_str());
    return nullptr;
  }
  auto* hint = new AnimHintObj_t;
  hint->rechargeTime_ = float(DataFloat(pieces[0].c_str()));
  hint->rect_ = rect;
  hint->picture_ = TTexture::Get(pieces[2].c_str(), 0);
  if (pieces.size() >= 4) {
    hint->increment_ = float(DataFloat(pieces[3].c_str()));
    // Chapter 1 adds nothing; a 30 s base with an increment of 5 gives 40 s in chapter 3.
    hint->rechargeTime_ += float(GetCurrentGameChapter() - 1) * hint->increment_;
  }
  if (pieces.size() >= 5) hint->highlightTime_ = float(DataFloat(pieces[4].c_str()));
  hint->button_ = CreateAnimButton(buttonDescriptor, owner, 5);
  return hint;
}

AnimHintObj_t::~AnimHintObj_t() {
  delete button_;
  if (particles_ && highlighting_) particles_->StopEmitter(kHighlight);
  picture_.reset();
}

void AnimHintObj_t::Update(float seconds) {
  // The button's fade advances every frame, charged or not.
  button_->Update();
  if (highlighting_) {
    highlightTimer_ += seconds;
    if (highlightTimer_ > highlightTime_) {
      if (particles_) particles_->StopEmitter(kHighlight);
      highlighting_ = false;
      highlightTimer_ = 0;
    }
  }
  if (full_) return;
  charge_ += seconds;
  // Full once charge_ reaches the recharge time exactly or beyond; the excess is dropped.
  if (rechargeTime_ > charge_) return;
  charge_ = rechargeTime_;
  full_ = true;
  button_->SetDisabled(false);
  button_->SetPressedFlag(false);
  if (particles_) {
    const TPixelRect& r = button_->GetRect();
    // The centre is found with integer division before conversion: a button from 100 to 141 gives
    // x 120, and y is lifted one pixel.
    particles_->StartAt(kHighlight, float((r.left + r.right) / 2), float((r.top + r.bottom) / 2 - 1), kHighlightLayer,
                        true);
    // Without particles no highlight is marked, so the highlight timer above never runs.
    highlighting_ = true;
  }
}

void AnimHintObj_t::Draw() {
  if (full_) {
    button_->Render();
    if (picture_) picture_->DrawAt(float(rect_.left), float(rect_.top), 1.0f, 1.0f, 0.0f, 8);
    if (highlighting_ && particles_) particles_->DrawLayer(kHighlightLayer, 0);
    return;
  }
  if (button_->GetPicture(Button_t::kNormal)) button_->Render();
  if (!picture_) return;
  // A recharge time that is not positive draws the picture whole.
  const float missing = rechargeTime_ > 0 ? (rechargeTime_ - charge_) / rechargeTime_ : 0.0f;
  // With 40 s to charge and 10 s gone, missing is 0.75, so over a 100-pixel-tall rect the clip
  // starts 75 pixels down and the bottom quarter shows.
  const int32_t top = rect_.top + int32_t(missing * float(rect_.bottom - rect_.top));
  TRenderer* renderer = PeekRenderer();
  // Without a renderer the picture is drawn unclipped.
  if (renderer) renderer->PushClipRect(TPixelRect(rect_.left, top, rect_.right, rect_.bottom));
  picture_->DrawAt(float(rect_.left), float(rect_.top), 1.0f, 1.0f, 0.0f, 8);
  if (renderer) renderer->PopClipRect();
}

void AnimHintObj_t::Reset() {
  full_ = false;
  // The disabled button takes no presses until Update fills the charge.
  button_->SetDisabled(true);
  charge_ = 0;
  if (particles_) particles_->StopEmitter(kHighlight);
  highlighting_ = false;
  highlightTimer_ = 0;
}

bool AnimHintObj_t::OnMouseDown(int32_t x, int32_t y) {
  button_->OnMouseDown(x, y);
  // A press on the disabled, recharging button returns false even though the button saw it.
  if (button_->IsPressed() && !button_->IsDisabled()) {
    button_->SetPressedFlag(false);
    return true;
  }
  return false;
}

bool AnimHintObj_t::HitTest(int32_t x, int32_t y) const {
  if (rect_.Contains(TPixelPoint{x, y})) return true;
  return button_ && button_->IsVisible() && button_->GetRect().Contains(TPixelPoint{x, y});
}

bool AnimHintObj_t::OnMouseMove(int32_t x, int32_t y) { return button_->OnMouseMove(x, y); }
bool AnimHintObj_t::OnMouseUp(int32_t x, int32_t y) { return button_->OnMouseUp(x, y); }

void AnimHintObj_t::ClampToTarget() {
  // With 40 s to charge and 10 s gone, charge_ jumps to 39.9, so an update of 0.1 s or more fills
  // it; a charge already closer is left as it is.
  if (!full_ && charge_ < rechargeTime_ - 0.1f) charge_ = rechargeTime_ - 0.1f;
}

void AnimHintObj_t::StopHighlight(bool stopEffect) {
  // With stopEffect false only the flag is cleared, and the emitter is left as it is.
  if (particles_ && stopEffect) particles_->StopEmitter(kHighlight);
  highlighting_ = false;
  highlightTimer_ = 0;
}
