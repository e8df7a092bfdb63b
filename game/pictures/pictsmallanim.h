#pragma once
// A scene picture whose image is an animation: frames cut from a strip or
// given as pictures of their own, played by an animation file's rules.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/pictures/pictsmall.h"

class TTexture;

class PictSmallAnim_t : public PictSmall_t {
 public:
  struct Frame_t {
    int32_t x = 0, y = 0, width = 0, height = 0, sourceHeight = 0;
    std::shared_ptr<TTexture> texture;
  };
  struct CycleRule_t {
    int32_t shiftX = 0, shiftY = 0, frameStart = 0, frameEnd = 0;
  };

  PictSmallAnim_t(const PictSmallDesc_t& desc, bool loadMask) : PictSmall_t(desc, loadMask) {}
  ~PictSmallAnim_t() override;

  // Reads the animation file named by the picture's name.
  bool Load(const std::string& name, int32_t x, int32_t y, bool useMask) override;
  void UpdateEffect(float dt) override;
  void ReleaseEffect() override;
  void FinishAnimation() override;
  void ShowFrame(bool stop, int32_t frame) override;
  void ReleaseClickHold() override { needCaptureClick = false; }

  // Copies every strip frame again after the display lost its pictures.
  void RecutFrames();
  void PickDelay();
  bool PickCyclePause();
  int32_t LastFrameIndex() const;

  std::vector<Frame_t*> frames;
  std::vector<CycleRule_t*> cycleRules;
  int32_t currentRule = -1;
  float delay = 0.2f;
  float delayMin = 0, delayMax = 0;
  float pauseMin = -1.0f, pauseMax = 0;
  float pause = 0;
  float elapsed = 0;
  int32_t currentFrame = 0;
  bool useInverse = false;
  int32_t direction = 0;
  std::shared_ptr<TTexture> stripTexture;
  int32_t cyclesCount = 0;
  int32_t cyclesLeft = 0;
  int32_t frameHeight = 0;
  bool inPause = false;
  bool blendFrame = false;
  float rotateSpeed = 0;
  bool soundOnEnd = false;
  bool endSoundPlayed = false;

 private:
  void FreeFrames();
  bool IsFrame(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(frames.size()); }
  void ShowFrameImage(int32_t index);
  void ShiftByRule();
  void CutFrame(const Frame_t& frame);
};
