/*
 * Runs frame animations of scene pictures. Load reads an animation XML file named by the picture.
 * It builds frames from their own textures or cuts them from a shared strip into render targets.
 * It also reads optional cycle rules, each a frame range that shifts the picture when entered.
 * UpdateEffect runs once per frame: it waits out a delay (optionally redrawn at random each step),
 * walks frames forward, or back and forth with useInverse, counts cycles, waits random pauses
 * between cycles, and plays or stops the inherited sound. A running effect replaces the animation
 * entirely. Frames and rules are raw-owned and freed by FreeFrames.
 */
#include "game/pictures/pictsmallanim.h"

#include <tinyxml.h>

#include "core/base/mersennetwister.h"
#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "core/sound/sound.h"
#include "game/data/xmldocs.h"

namespace {

// Fixed default seeds: the sequences repeat from run to run.
TMersenneTwister& DelayRandom() {
  static TMersenneTwister random;
  return random;
}

// Kept apart from the delay generator, so pause draws do not shift the delay sequence.
TMersenneTwister& PauseRandom() {
  static TMersenneTwister random;
  return random;
}

int32_t DrawInRange(TMersenneTwister& random, int32_t a, int32_t b) {
  const double u = random.NextDouble();
  // An integer in [a, b] when NextDouble stays below 1: a = 200, b = 400 and u = 0.5 give 200 +
  // int(0.5 * 201) = 300.
  return a + static_cast<int32_t>(u * (static_cast<double>(b) - a + 1));
}

float Millis(const TiXmlElement& e, const char* key, float value) {
  int32_t ms = 0;
  // Milliseconds become seconds, so 250 gives 0.25; an absent key returns the fallback, which is
  // already in seconds.
  return ReadIntAttr(&e, key, ms) ? static_cast<float>(ms) / 1000.0f : value;
}

}  // namespace

PictSmallAnim_t::~PictSmallAnim_t() { FreeFrames(); }

void PictSmallAnim_t::FreeFrames() {
  for (Frame_t* f : frames) delete f;
  frames.clear();
  for (CycleRule_t* r : cycleRules) delete r;
  cycleRules.clear();
  // -1 marks that no cycle rule applies.
  currentRule = -1;
}

bool PictSmallAnim_t::Load(const std::string&, int32_t x, int32_t y, bool) {
  TiXmlDocument document;
  if (!LoadXmlFile(document, name.c_str()) || !document.RootElement()) {
    LogPrintf("Invalid texture name %s", name.c_str());
    return false;
  }
  const TiXmlElement& root = *document.RootElement();
  delay = Millis(root, "delay", 0.2f);
  delayMin = Millis(root, "delayMin", 0);
  delayMax = Millis(root, "delayMax", 0);
  // The -1 default turns cycle pauses off unless PauseAfterCycleMin is given.
  pauseMin = Millis(root, "PauseAfterCycleMin", -1.0f);
  pauseMax = Millis(root, "PauseAfterCycleMax", 0);
  useInverse = ReadFlagAttr(&root, "useInverse");
  float s = 0;
  if (ReadFloatAttr(&root, "scale", s)) scaleX = scaleY = s;
  blendFrame = ReadFlagAttr(&root, "BlendFrame");
  ReadFloatAttr(&root, "rotateSpeed", rotateSpeed);
  int32_t value = 0;
  if (ReadIntAttr(&root, "CyclesCount", value) && value > 0) cyclesCount = cyclesLeft = value;
  if (ReadIntAttr(&root, "StopAnimation", value)) stopAnimation = value == 1;
  soundOnEnd = ReadIntAttr(&root, "SoundOnEndAnim", value) && value == 1;
  const TSharedString strip = ReadTextAttr(&root, "name");
  if (!strip.IsEmpty()) stripTexture = TTexture::Get(strip, 0);
  const TSharedString sound = ReadTextAttr(&root, "sound");
  if (!sound.IsEmpty()) SetSound(TSound::Get(sound, true, 1002));
  ReadIntAttr(&root, "pict_h", frameHeight);
  // Must follow the delayMin and delayMax reads, since it may replace delay at once.
  PickDelay();

  // Clears earlier frames, rules and currentRule, so a second Load rebuilds from scratch.
  FreeFrames();
  for (const TiXmlElement* e = root.FirstChildElement("frame"); e; e = e->NextSiblingElement("frame")) {
    auto frame = std::make_unique<Frame_t>();
    const TSharedString own = ReadTextAttr(e, "name");
    if (!own.IsEmpty()) frame->texture = TTexture::Get(own, 0);
    // A frame's own texture wins; otherwise the frame is cut from the strip, and with neither it
    // is dropped.
    const std::shared_ptr<TTexture>& source = frame->texture ? frame->texture : stripTexture;
    if (!source) {
      LogPrintf("ERROR: animation %s has a frame without a picture; dropped", name.c_str());
      continue;
    }
    ReadIntAttr(e, "x", frame->x);
    ReadIntAttr(e, "y", frame->y);
    frame->width = source->GetWidth();
    ReadIntAttr(e, "w", frame->width);
    int32_t h = 0;
    const bool hasHeight = ReadIntAttr(e, "h", h);
    frame->sourceHeight = hasHeight ? h : 0;
    // pict_h sets every frame's height; otherwise the frame's own h, then the source's full
    // height.
    frame->height = frameHeight > 0 ? frameHeight : (hasHeight ? h : source->GetHeight());
    if (!frame->texture) {
      if (frame->width <= 0 || frame->height <= 0) {
        LogPrintf("ERROR: animation %s has a frame of no size; dropped", name.c_str());
        continue;
      }
      frame->texture = TTexture::CreateRenderTarget(frame->width, frame->height, true);
      if (!frame->texture) {
        LogPrintf("ERROR: animation %s: a frame cannot be cut; dropped", name.c_str());
        continue;
      }
      // The cut height is the frame's own h, or pict_h without one.
      if (frame->sourceHeight == 0) frame->sourceHeight = frameHeight;
      CutFrame(*frame);
    }
    frames.push_back(frame.release());
  }
  if (const TiXmlElement* rules = root.FirstChildElement("AnimCycleRule")) {
    const int32_t last = static_cast<int32_t>(frames.size()) - 1;
    for (const TiXmlElement* e = rules->FirstChildElement("item"); e; e = e->NextSiblingElement("item")) {
      auto* rule = new CycleRule_t();
      ReadIntAttr(e, "ShiftX", rule->shiftX);
      ReadIntAttr(e, "ShiftY", rule->shiftY);
      ReadIntAttr(e, "frameStart", rule->frameStart);
      // frameEnd defaults to the last kept frame, so dropped frames are not counted.
      rule->frameEnd = last;
      ReadIntAttr(e, "frameEnd", rule->frameEnd);
      cycleRules.push_back(rule);
    }
  }
  if (frames.empty()) {
    LogPrintf("ERROR: animation %s has no frames", name.c_str());
    return false;
  }
  currentFrame = 0;
  image.SetTexture(frames[0]->texture);
  // The scene rectangle is sized from the first frame.
  sceneRect = TPixelRect(x, y, x + image.GetWidth(), y + image.GetHeight());
  if (!cycleRules.empty()) currentRule = 0;
  return true;
}

void PictSmallAnim_t::CutFrame(const Frame_t& f) {
  if (!stripTexture || !f.texture) return;
  const TPixelRect source(f.x, f.y, f.x + f.width, f.y + f.sourceHeight);
  // With pict_h 64 and a frame whose h is 40, the rows land at y 24 of the 64-tall target; without
  // both values they start at the top.
  const bool bottomAligned = f.sourceHeight >= 1 && frameHeight >= 1;
  stripTexture->CopyPixels(0, bottomAligned ? frameHeight - f.sourceHeight : 0, &source, f.texture);
}

void PictSmallAnim_t::RecutFrames() {
  if (!stripTexture) return;
  for (Frame_t* f : frames) CutFrame(*f);
}

void PictSmallAnim_t::PickDelay() {
  // Only a valid range redraws the delay: 100 to 300 ms gives 0.1 to 0.3 s in 1 ms steps;
  // otherwise delay is kept.
  if (delayMin > 0 && delayMax > 0 && delayMin < delayMax)
    delay = static_cast<float>(DrawInRange(DelayRandom(), static_cast<int32_t>(delayMin * 1000),
                                           static_cast<int32_t>(delayMax * 1000))) /
            1000.0f;
}

bool PictSmallAnim_t::PickCyclePause() {
  if (!(pauseMin >= 0 && pauseMax > 0 && pauseMin <= pauseMax)) return false;
  // The bounds are in seconds and truncate to whole seconds, so 1500 to 2500 ms yields 1 or 2.
  pause = static_cast<float>(
      DrawInRange(PauseRandom(), static_cast<int32_t>(pauseMin), static_cast<int32_t>(pauseMax)));
  return true;
}

int32_t PictSmallAnim_t::LastFrameIndex() const {
  // A rule's frameEnd limits only forward runs; backward and rule-less runs end at the final
  // frame.
  if (currentRule >= 0 && currentRule < static_cast<int32_t>(cycleRules.size()) && direction == 0)
    return cycleRules[static_cast<size_t>(currentRule)]->frameEnd;
  return static_cast<int32_t>(frames.size()) - 1;
}

void PictSmallAnim_t::ShowFrameImage(int32_t index) {
  if (!IsFrame(index)) return;
  image.SetTexture(frames[static_cast<size_t>(index)]->texture);
  // Dropping the overlay lets blending start again toward the frame after this one.
  blendImage.reset();
  sceneRect.right = sceneRect.left + image.GetWidth();
  sceneRect.bottom = sceneRect.top + image.GetHeight();
}

void PictSmallAnim_t::ShiftByRule() {
  const CycleRule_t& rule = *cycleRules[static_cast<size_t>(currentRule)];
  // Shifts scale and truncate: ShiftX 10 at scale 1.5 moves 15 pixels, keeping the rectangle's
  // size.
  const int32_t dx = static_cast<int32_t>(scaleX * static_cast<float>(rule.shiftX));
  const int32_t dy = static_cast<int32_t>(scaleY * static_cast<float>(rule.shiftY));
  screenRect = TPixelRect(screenRect.left + dx, screenRect.top + dy, screenRect.right + dx, screenRect.bottom + dy);
}

void PictSmallAnim_t::UpdateEffect(float dt) {
  if (effect) {
    PictSmall_t::UpdateEffect(dt);
    return;
  }
  // Rotation goes on even while frames are stopped.
  if (rotateSpeed > 0) angle += dt * rotateSpeed;
  if (!visible || stopAnimation || (cyclesCount > 0 && cyclesLeft == 0)) {
    // Once the end sound has played, Stop is skipped so it is not cut off.
    if (!endSoundPlayed) Stop();
    if (cyclesCount > 0 && cyclesLeft == 0 && soundOnEnd) {
      Play(false);
      soundOnEnd = false;
      endSoundPlayed = true;
    }
    return;
  }
  // The cycle pause counts down with the sound stopped.
  if (pause > 0) {
    Stop();
    pause -= dt;
    return;
  }
  inPause = false;
  // A picture waiting for a click holds its frame.
  if (needCaptureClick) return;
  if (!soundOnEnd) Play(true);
  elapsed += dt;
  if (elapsed < delay) {
    // Blending looks at most one frame ahead, never past the last.
    if (blendFrame && !blendImage && IsFrame(currentFrame + 1) && elapsed >= delay * 0.5f)
      blendImage = frames[static_cast<size_t>(currentFrame + 1)]->texture;
    return;
  }
  // Leftover time carries over: delay 0.2 and elapsed 0.25 leave 0.05.
  elapsed -= delay;
  const int32_t last = LastFrameIndex();
  const int32_t ruleCount = static_cast<int32_t>(cycleRules.size());
  if (direction == 0 && currentFrame >= last) {
    // The next rule comes first: the picture shifts and jumps to that rule's frameStart.
    if (ruleCount > 0 && currentRule < ruleCount - 1) {
      currentRule += 1;
      ShiftByRule();
      currentFrame = cycleRules[static_cast<size_t>(currentRule)]->frameStart;
      ShowFrameImage(currentFrame);
      return;
    }
    // Only limited animations count down; reaching 0 holds the last frame, and later updates take
    // the stopped branch.
    if (cyclesLeft > 0) {
      cyclesLeft -= 1;
      if (cyclesLeft == 0) return;
    }
    if (ruleCount > 0) currentRule = 0;
    // useInverse turns back; otherwise -1 makes the step below land on frame 0.
    if (useInverse)
      direction = 1;
    else
      currentFrame = -1;
    // inPause was cleared above, so it is true here. A drawn pause is waited out; without one, the
    // check below still skips this step, holding the last frame for one more delay.
    inPause = !inPause;
    if (inPause && PickCyclePause()) return;
  } else if (currentFrame == 0 && useInverse) {
    direction = 0;
  }
  if (inPause) return;
  PickDelay();
  currentFrame += direction == 0 ? 1 : -1;
  if (!IsFrame(currentFrame)) return;
  ShowFrameImage(currentFrame);
  // The listener is told on the last frame of the last run. That run is the final rule, a backward
  // pass or the only range, with one cycle left.
  const bool lastRun = ruleCount == 0 || currentRule == ruleCount - 1 || direction == 1;
  if (currentFrame == LastFrameIndex() && cyclesCount >= 0 && cyclesLeft == 1 && lastRun && animationListener &&
      visible)
    animationListener->OnPictAnimation(this);
}

void PictSmallAnim_t::ReleaseEffect() {
  // Also frees every frame and rule and stops the sound, so the animation cannot continue after
  // this.
  PictSmall_t::ReleaseEffect();
  FreeFrames();
  Stop();
}

void PictSmallAnim_t::FinishAnimation() {
  // Sets cyclesLeft to 0 so that a limited animation stays on its final frame. The listener is
  // told even when the picture is hidden.
  cyclesLeft = 0;
  currentFrame = static_cast<int32_t>(frames.size()) - 1;
  ShowFrameImage(currentFrame);
  if (animationListener) animationListener->OnPictAnimation(this);
}

void PictSmallAnim_t::ShowFrame(bool stop, int32_t frame) {
  PictSmall_t::ShowFrame(stop, frame);
  if (IsFrame(frame)) {
    currentFrame = frame;
    ShowFrameImage(frame);
  } else {
    // An out-of-range frame empties the image, so Draw shows nothing.
    image = AtlasImage_t();
    blendImage.reset();
  }
}
