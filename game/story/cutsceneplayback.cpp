// Playing a loaded cut-scene: loading its pictures, running the frame sets
// one after the other, captions, overlay cues, emitters, skip points, drawing.
#include <algorithm>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/text/textblock.h"
#include "core/windows/window.h"
#include "core/windows/windowmanager.h"
#include "game/story/cutscene.h"
#include "game/particles/emittermanager.h"
#include "game/pictures/pictsmall.h"

namespace {

// Asks the window manager for a redraw; with no manager it does nothing.
void Invalidate() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

}  // namespace

// ---------------------------------------------------------------- loading

void CutSceneProgressBar_t::Advance(float amount) {
  // value_ starts at 1 while ratio_ starts at 0, so with maxValue 10 the first Advance(1) moves
  // the ratio from 0 to 0.2. The ratio is clamped to 0..1.
  value_ += amount;
  ratio_ = std::clamp(value_ / maxValue_, 0.0f, 1.0f);
  Invalidate();
}

void CutSceneProgressBar_t::Draw() {
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  // Opens a 2D pass only when none is open, and closes only the pass it opened.
  const bool began = !renderer->IsIn2d() && renderer->Begin2d();
  if (background_) background_->DrawAt(float(centreX_), float(centreY_), 1.0f, 1.0f, 0.0f, 0);
  // The fill width follows the ratio: a bar from 200 to 300 at ratio 0.5 gives right = 200 + 50 -
  // 1 = 249.
  const int32_t right = barLeft_ + int32_t(float(barRight_ - barLeft_) * ratio_) - 1;
  // An empty bar fills nothing (the fill would be an inverted rectangle).
  if (right > barLeft_) renderer->FillRectangle(TPixelRect(barLeft_, barTop_, right, barBottom_ - 1), colour_);
  if (bar_) {
    // DrawAt places the texture by its centre, so half its size is added to the bar's top-left
    // corner.
    bar_->DrawAt(float(barLeft_ + bar_->GetWidth() / 2), float(barTop_ + bar_->GetHeight() / 2), 1.0f, 1.0f, 0.0f,
                 0);
  }
  if (began) renderer->End2d();
}

// Returns false while work is left. The animated picture's load is started once and counts as one
// step; the next call reports it done whether or not its image became valid.
bool CutScenePicture_t::LoadTextures(CutSceneProgressBar_t* bar) {
  if (animated) {
    if (animated->image.IsValid() || animatedLoadStarted) return true;
    animatedLoadStarted = true;
    animated->Load(animated->name, 0, 0, false);
    if (bar) bar->Advance(1);
    return false;
  }
  // With no bar, the loop loads every texture in one call; with a bar, it returns after each
  // texture, so each call adds one tile.
  while (textures.size() < textureNames.size()) {
    // A picture that does not load still counts as a loaded (empty) tile.
    textures.push_back(TTexture::Get(textureNames[textures.size()], 0));
    if (bar) {
      bar->Advance(1);
      return false;
    }
  }
  // A single texture sets the picture's size from the image itself, replacing the file's width and
  // height.
  if (textureNames.size() == 1 && textures[0]) {
    width = textures[0]->GetWidth();
    height = textures[0]->GetHeight();
  }
  // Tiles divide the picture evenly, dropping any remainder: width 1024 over 4 cols gives 256.
  tileWidth = width / cols;
  tileHeight = height / rows;
  return true;
}

// Pictures load in pictureNames_ order, and the count stops at the first one still loading. The
// bar is dropped only when all report done, and dropping it is what lets Update and Draw move on
// to playing.
void CutScene_t::LoadTexturesStep() {
  if (!progressBar_) {
    for (const TSharedString& name : pictureNames_) FindPicture(name)->LoadTextures(nullptr);
    return;
  }
  size_t complete = 0;
  for (const TSharedString& name : pictureNames_) {
    if (!FindPicture(name)->LoadTextures(progressBar_.get())) break;
    ++complete;
  }
  if (complete == pictureNames_.size()) progressBar_.reset();
}

// ---------------------------------------------------------------- playing

bool CutScene_t::Start() {
  // The first set is not started here, because Read already started it.
  if (frameSets_.empty()) return false;
  setIndex_ = 0;
  state_ = kPlaying;
  return true;
}

// -1 when no set is current.
float CutScene_t::GetCurrentEntryTime() const {
  if (setIndex_ < 0 || size_t(setIndex_) >= frameSets_.size()) return -1;
  return frameSets_[size_t(setIndex_)]->lengthTime;
}

// With no sets and setIndex_ at -1, this compares -1 with -1 and is true.
bool CutScene_t::IsLastEntry() const { return setIndex_ == int32_t(frameSets_.size()) - 1; }

TSharedString CutScene_t::GetShownCaption() const {
  if (textIndex_ < 0 || size_t(textIndex_) >= texts_.size()) return {};
  const CutSceneText_t& text = texts_[size_t(textIndex_)];
  // A caption stays until its timeEnd passes; after that nothing shows until a later caption takes
  // over.
  return text.timeEnd < time_ ? TSharedString() : text.text;
}

void CutScene_t::Update(float dt) {
  // While the bar exists, each update is only a load step, and play time does not advance.
  if (progressBar_) {
    LoadTexturesStep();
    if (progressBar_) return;
  }
  if (setIndex_ == -1 || state_ != kPlaying) return;
  time_ += dt;
  // At most one caption changes per update.
  for (size_t i = 0; i < texts_.size() && texts_[i].timeStart < time_; ++i) {
    if (int32_t(i) > textIndex_) {
      textIndex_ = int32_t(i);
      if (caption_) caption_->SetText(texts_[i].text);
      LogPrintf("cut-scene: caption %d shown", textIndex_ + 1);
      break;
    }
  }
  shadow_.Update(dt);
  // The overlay runs a cycle. With no cue active (-1), the next due cue starts hiding. When the
  // hide has finished and the overlay is shown, it waits shadowDelay_ and then starts lighting.
  // Once it is no longer shown, the index returns to -1 for the next cue.
  if (shadowIndex_ == -1) {
    for (size_t i = 0; i < shadowCues_.size() && shadowCues_[i].timeStartHide < time_; ++i) {
      if (shadowCues_[i].done) continue;
      shadowCues_[i].done = true;
      shadow_.StartHiding();
      shadowIndex_ = int32_t(i);
      break;
    }
  } else if (!shadow_.IsRunning()) {
    if (shadow_.IsShown()) {
      shadowTimer_ += dt;
      if (shadowTimer_ >= shadowDelay_) {
        shadow_.StartLighting();
        shadowTimer_ = 0;
      }
    } else {
      shadowIndex_ = -1;
    }
  }
  // setIndex_ is in range here: it starts at 0 and grows only when a later set exists.
  CutSceneFrameSet_t& set = *frameSets_[size_t(setIndex_)];
  set.Update(dt);
  // A finished set stops its emitters. The last set ends the scene; otherwise the next set starts
  // without warm-up. Time left over from the finished set is not carried into the next one.
  if (set.done) {
    set.Stop();
    if (IsLastEntry()) {
      state_ = kStopped;
      return;
    }
    ++setIndex_;
    frameSets_[size_t(setIndex_)]->Start(false);
  }
  if (emitters_) emitters_->Update(dt);
  Invalidate();
}

bool CutScene_t::SkipToNextPoint() {
  // A blocked skip consumes the click and changes nothing.
  if (blockSkip_) return true;
  if (shadowIndex_ > -1) shadow_.StartLighting();
  auto next = std::find_if(skipTimes_.begin(), skipTimes_.end(), [this](float t) { return t > time_; });
  if (next == skipTimes_.end()) return false;
  time_ = *next;
  LogPrintf("cut-scene: on from its skip point at %.1f s", double(time_));
  if (setIndex_ > -1) frameSets_[size_t(setIndex_)]->Stop();
  float sum = 0;
  // Sets are laid end to end. With lengths 2, 3 and 4 and a skip to 4 s, the sums run 2 then 5, so
  // set 1 is chosen and updated by 4 - 2 = 2 s.
  for (size_t i = 0; i < frameSets_.size(); ++i) {
    sum += frameSets_[i]->lengthTime;
    if (sum > time_) {
      setIndex_ = int32_t(i);
      CutSceneFrameSet_t& set = *frameSets_[i];
      // The set plays on from the skip point's offset inside it.
      set.Rewind();
      set.Start(false);
      set.Update(time_ - (sum - set.lengthTime));
      break;
    }
  }
  // Cues before the skip point are marked done so they do not fire afterwards; the loop stops at
  // the first later cue, which relies on rising times.
  for (CutSceneShadowCue_t& cue : shadowCues_) {
    if (!(cue.timeStartHide < time_)) break;
    cue.done = true;
  }
  return true;
}

void CutSceneFrameSet_t::Rewind() {
  elapsed = 0;
  done = false;
  updated = false;
  for (CutSceneFrameItem_t& item : items) {
    item.x = float(item.xStart);
    item.y = float(item.yStart);
    item.scale = item.scaleStart;
  }
}

// Each start gives the emitters a 0.8 s step, and warmUp adds a 0.2 s step first. Animated
// pictures are restarted with Play(false).
void CutSceneFrameSet_t::Start(bool warmUp) {
  if (emitters) {
    for (const TSharedString& name : emitterNames) emitters->StartByName(name);
    if (warmUp) emitters->Update(0.2f);
    emitters->Update(0.8f);
  }
  for (CutSceneFrameItem_t& item : items) {
    if (item.picture && item.picture->animated) item.picture->animated->Play(false);
  }
}

void CutSceneFrameSet_t::Stop() {
  if (!emitters) return;
  for (const TSharedString& name : emitterNames) emitters->StopByName(name);
}

// A set is done only once elapsed passes lengthTime, and the update that crosses it moves nothing,
// so items keep their last positions.
void CutSceneFrameSet_t::Update(float dt) {
  updated = true;
  elapsed += dt;
  if (elapsed > lengthTime) {
    done = true;
    return;
  }
  // A zero-length set counts as fully scaled.
  const float progress = lengthTime > 0 ? std::min(elapsed / lengthTime, 1.0f) : 1.0f;
  for (CutSceneFrameItem_t& item : items) {
    if (item.moving) {
      // Positions are recomputed from the start rather than added up, so an update after a skip
      // lands exactly.
      item.x = float(item.xStart) + item.xSpeed * elapsed;
      item.y = float(item.yStart) + item.ySpeed * elapsed;
    }
    // Spread over the set's length and stopping at the end value.
    if (item.scaling) item.scale = item.scaleStart + (item.scaleEnd - item.scaleStart) * progress;
    if (item.picture && item.picture->animated) item.picture->animated->UpdateEffect(dt);
  }
}

// ---------------------------------------------------------------- drawing

void CutScene_t::Draw() {
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  if (fillBackground_ && owner_) renderer->FillRectangle(owner_->GetScreenRect(), TRgbaColor(0, 0, 0, 0));
  // While loading, only the bar is drawn.
  if (progressBar_) {
    progressBar_->Draw();
    return;
  }
  if (setIndex_ == -1) return;
  // Pictures and particles are clipped to rect_; the caption and the overlay are drawn after the
  // clip is popped.
  renderer->PushClipRect(rect_);
  frameSets_[size_t(setIndex_)]->Draw(rect_);
  if (emitters_) emitters_->Draw(1);
  renderer->PopClipRect();
  if (!GetShownCaption().IsEmpty()) {
    DrawTextInRect(caption_.get(), captionRect_, 1.0f, 0, 1.0f, false, nullptr);
  }
  if (shadowIndex_ >= 0) shadow_.Draw();
}

void CutSceneFrameSet_t::Draw(const TPixelRect& clip) {
  // A set drawn before its first Update moves its emitters by 0.02 s.
  if (!updated && emitters) emitters->Update(0.02f);
  // Set-wide scale and alpha change linearly with elapsed: AlphaStart 1, AlphaEnd 0 and length 2
  // give 0.5 at 1 s.
  const float setScale = scaleSpeed == 0 ? scaleStart : scaleStart + scaleSpeed * elapsed;
  const float setAlpha = alphaSpeed == 0 ? alphaStart : alphaStart + alphaSpeed * elapsed;
  for (const CutSceneFrameItem_t& item : items) {
    if (!item.picture) continue;
    // Item alpha multiplies with the set's alpha: 0.5 and 0.5 draw at 0.25.
    const float alpha = (item.alphaStart + item.alphaSpeed * elapsed) * setAlpha;
    const float scale = item.scaling ? item.scale * setScale : setScale;
    item.picture->Draw(clip, item.x, item.y, alpha, scale);
  }
  if (hasText) DrawTextInRect(text.get(), textRect, 1.0f, 0, 1.0f, false, nullptr);
}

void CutScenePicture_t::Draw(const TPixelRect& clip, float x, float y, float alpha, float scale) {
  // Nothing is drawn before textures have loaded when there is no animated picture.
  if (textures.empty() && !animated) return;
  if (!textures.empty()) {
    const float w = float(tileWidth) * scale, h = float(tileHeight) * scale;
    for (size_t k = 0; k < textures.size(); ++k) {
      if (!textures[k]) continue;
      // Tiles go row by row: with cols 3, tile 4 sits at column 1 of row 1.
      const float left = x + float(int32_t(k) % cols) * w;
      const float top = y + float(int32_t(k) / cols) * h;
      // Tiles wholly outside the clip are skipped.
      if (left > float(clip.right) || top > float(clip.bottom) || left + w < float(clip.left) ||
          top + h < float(clip.top)) {
        continue;
      }
      textures[k]->Draw(TDrawParams(TVec2(left, top), alpha, scale, 8));
    }
  } else {
    // While no effect runs, the animated picture is placed at x, y and scaled here; while an
    // effect runs, it keeps its own placement.
    if (!animated->GetEffect()) {
      const int32_t w = animated->sceneRect.Width(), h = animated->sceneRect.Height();
      animated->sceneRect = TPixelRect::FromXYWH(int32_t(x), int32_t(y), w, h);
      animated->scaleX = animated->scaleY = scale;
    }
    animated->Draw(0, 0);
  }
  if (!labelText.IsEmpty() && label) {
    // The label moves with the picture at its own speed, by fractions of a pixel.
    TTextDrawRequest request;
    // With x 100, scale 1 and coefMoveSpeedX 0.5, the label sits 50 px right of its rectangle's
    // left edge.
    request.x = float(labelRect.left) + x * scale * coefMoveSpeedX;
    request.y = float(labelRect.top) + y * scale * coefMoveSpeedY;
    request.maximumBottom = float(labelRect.Height());
    request.scale = scale;
    label->Draw(request);
  }
}
