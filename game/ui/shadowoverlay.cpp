/*
 * Fades a textured quad between zero and a loaded full alpha to darken a window. Load sets the
 * picture, corners and timings. StartHiding, StartHidingThen and StartLighting begin fades, and
 * Update advances them each frame. At the end of a fade in, Update runs any pending script once,
 * either in the global script or for the script window. Draw renders the quad at the current
 * alpha, and shown_ stays true from a fade in's start until a fade out completes.
 */
#include "game/ui/shadowoverlay.h"

#include <cstdlib>

#include "backend/gfxdevice.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/graphics/vertexset.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"
#include "game/data/descriptors.h"
#include "game/data/xmldocs.h"
#include "game/data/descriptorparts.h"

bool ShadowOverlay_t::Load(const std::string& descriptor, const char* file) {
  const datanumber::FileScope numbers(file);
  const std::vector<std::string> parts = SplitDescriptor(descriptor, ';');
  TPixelRect area;
  // Four parts and exactly four numbers in the rectangle are needed; on failure the texture,
  // corners and timings loaded before stay.
  if (parts.size() < 4 || ParseRectText(parts[1].c_str(), area, 4) != 4) {
    LogPrintf("ShadowOverlay_t: invalid overlay \"%s\"", descriptor.c_str());
    return false;
  }
  texture_ = TTexture::Get(parts[0].c_str());
  const float l = static_cast<float>(area.left), t = static_cast<float>(area.top);
  const float r = static_cast<float>(area.right), b = static_cast<float>(area.bottom);
  // Corners run clockwise from the top left, the order Draw's triangle fan uses.
  corners_[0] = TVec2{l, t};
  corners_[1] = TVec2{r, t};
  corners_[2] = TVec2{r, b};
  corners_[3] = TVec2{l, b};
  // baseFadeTime_ keeps the loaded time, which Update restores when a fade ends, so a SetFadeTime
  // value lasts until then.
  fadeTime_ = baseFadeTime_ = static_cast<float>(DataFloat(parts[2].c_str()));
  fullAlpha_ = static_cast<float>(DataFloat(parts[3].c_str()));
  texCorners_[0] = TVec2{0, 0};
  // The texture coordinates span the whole picture.
  texCorners_[1] = TVec2{1, 1};
  return true;
}

// Alpha is left alone here and recomputed from zero progress on the next Update, so a fade out
// started midway through a fade in jumps back near full alpha.
void ShadowOverlay_t::Start(bool in) {
  elapsed_ = 0;
  fadingIn_ = in;
  fadingOut_ = !in;
  running_ = true;
}

void ShadowOverlay_t::StartHiding() {
  // A running fade in keeps its progress and its pending script.
  if (running_ && fadingIn_) return;
  Start(true);
  shown_ = true;
  script_.clear();
}

void ShadowOverlay_t::StartHidingThen(const std::string& script, bool scriptGlobal) {
  // A running fade in keeps its progress and only its script is replaced, so a second request
  // overrides the first's script.
  if (!(running_ && fadingIn_)) {
    Start(true);
    shown_ = true;
  }
  script_ = script;
  scriptGlobal_ = scriptGlobal;
}

void ShadowOverlay_t::StartLighting() {
  // A running fade out is not restarted.
  if (running_ && fadingOut_) return;
  Start(false);
}

// No fade starts here; a fade already running sets the alpha again on the next Update.
void ShadowOverlay_t::HideAtOnce() {
  alpha_ = fullAlpha_;
  shown_ = true;
}

bool ShadowOverlay_t::Update(float dt) {
  if (!running_) return false;
  elapsed_ += dt;
  // A zero fade time finishes at once instead of dividing by zero.
  const float t = fadeTime_ > 0 ? elapsed_ / fadeTime_ : 1.0f;
  if (fadingIn_) alpha_ = fullAlpha_ * t;
  if (fadingOut_) alpha_ = fullAlpha_ - fullAlpha_ * t;
  if (elapsed_ < fadeTime_) return false;
  if (fadingOut_) shown_ = false;
  // The script runs only after a fade in, and only when a script window is set, even for a global
  // script.
  const bool runScript = fadingIn_ && scriptWindow_ && !script_.empty();
  // The fade ends before the script runs: a dialog that the script opens
  // and that is taken down at once lights the window again, which ending
  // the fade afterwards would undo.
  running_ = false;
  fadeTime_ = elapsed_ = baseFadeTime_;
  if (runScript) {
    // Once: the script is done with when it has run.
    const std::string code = std::move(script_);
    // script_ is empty before the script runs, so a StartHidingThen that the script itself calls
    // keeps its new script.
    script_.clear();
    if (TWindowManager* windows = GetWindowManager()) {
      if (scriptGlobal_) {
        if (TWindowScriptSink* script = windows->GetWindowScript()) script->DoLuaString(code.c_str());
      } else {
        windows->RunLuaForWindow(scriptWindow_, code.c_str());
      }
    }
  }
  return true;
}

void ShadowOverlay_t::Draw() {
  // Nothing is drawn before a fade in starts, after a fade out completes, below alpha 0.01, or
  // without a texture.
  if (!shown_ || alpha_ < 0.01f || !texture_) return;
  TRenderer* renderer = GetRenderer();
  if (!renderer) return;
  TLVertex quad[4];
  TVec2 corners[4] = {corners_[0], corners_[1], corners_[2], corners_[3]};
  const float uv[4] = {texCorners_[0].x, texCorners_[0].y, texCorners_[1].x, texCorners_[1].y};
  BuildSpriteQuad(TVec2{0, 0}, quad, corners, uv, TXform3x3(), alpha_, TRgbaColor{1, 1, 1, 1});
  TVertexSet set;
  set.InitFormat2(reinterpret_cast<float*>(quad), 4);
  renderer->SetRenderTexture(texture_);
  renderer->DrawVertices(GfxPrim::TriangleFan, set);
}
