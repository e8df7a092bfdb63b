#pragma once
// A cut-scene: a short animated sequence read from an XML file. Pictures
// (tiles of a grid, or one animated picture) slide, scale and fade in a
// sequence of frame sets; captions show at given times, an overlay darkens at
// given times, particle emitters run with their sets, a click skips to the
// next skip point, and an optional loading bar shows while the pictures load
// one per frame. The comics window and the hidden-object screen own and play
// them: Load, Start (false: nothing to play, free it), then Update and Draw
// each frame until IsPlaying is false. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "game/ui/shadowoverlay.h"

class EmitterManager_t;
class PictSmall_t;
class TiXmlElement;
class TTexture;
class TTextBlock;
class TWindow;

class CutSceneProgressBar_t {
 public:
  CutSceneProgressBar_t(TWindow* owner, const TiXmlElement& element);
  void Advance(float amount);
  void Draw();
  float GetRatio() const { return ratio_; }

 private:
  std::shared_ptr<TTexture> background_, bar_;
  int32_t centreX_ = 0, centreY_ = 0;
  int32_t barLeft_ = 0, barTop_ = 0, barRight_ = 0, barBottom_ = 0;
  float maxValue_ = 1, ratio_ = 0, value_ = 1;
  TRgbaColor colour_;
};

struct CutScenePicture_t {
  CutScenePicture_t();
  ~CutScenePicture_t();
  // True when every texture (or the animated picture's load) is done; with a
  // bar one texture loads per call.
  bool LoadTextures(CutSceneProgressBar_t* bar);
  void Draw(const TPixelRect& clip, float x, float y, float alpha, float scale);

  TSharedString name;
  int32_t cols = 1, rows = 1;
  int32_t width = 0, height = 0;
  int32_t tileWidth = 0, tileHeight = 0;
  std::vector<TSharedString> textureNames;
  std::vector<std::shared_ptr<TTexture>> textures;
  PictSmall_t* animated = nullptr;
  bool animatedLoadStarted = false;
  std::unique_ptr<TTextBlock> label;
  TPixelRect labelRect;
  TSharedString labelText;
  float coefMoveSpeedX = 1, coefMoveSpeedY = 1;
};

struct CutSceneFrameItem_t {
  int32_t xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
  float scaleStart = 1, scaleEnd = 1;
  float alphaStart = 1, alphaEnd = 1, alphaSpeed = 0;
  CutScenePicture_t* picture = nullptr;
  float x = 0, y = 0, scale = 1;
  bool moving = false, scaling = false;
  float xSpeed = 0, ySpeed = 0;
};

struct CutSceneFrameSet_t {
  CutSceneFrameSet_t();
  ~CutSceneFrameSet_t();
  void Start(bool warmUp);
  void Stop();
  void Update(float dt);
  void Draw(const TPixelRect& clip);
  // Back to the set's beginning, as when it was loaded.
  void Rewind();

  float elapsed = 0, lengthTime = 0;
  bool done = false;
  float scaleStart = 1, scaleEnd = 1, scaleSpeed = 0;
  float alphaStart = 1, alphaEnd = 1, alphaSpeed = 0;
  bool updated = false;
  std::vector<CutSceneFrameItem_t> items;
  EmitterManager_t* emitters = nullptr;  // the cut-scene's, not owned
  std::vector<TSharedString> emitterNames;
  bool hasText = false;
  std::unique_ptr<TTextBlock> text;
  TPixelRect textRect;
};

struct CutSceneText_t {
  TSharedString text;
  float timeStart = 1000, timeEnd = 1000;
};

struct CutSceneShadowCue_t {
  bool done = false;
  float timeStartHide = 0;
};

class CutScene_t {
 public:
  enum State : int32_t { kIdle = 0, kPlaying = 1, kStopped = 2 };

  explicit CutScene_t(TWindow* owner);
  ~CutScene_t();
  CutScene_t(const CutScene_t&) = delete;
  CutScene_t& operator=(const CutScene_t&) = delete;

  // Reads the file into the model. A file that cannot be read, or whose
  // counts or references do not hold, is logged and refused: false, and the
  // model stays empty (Start then reports false).
  bool Load(const char* path);
  // The same from XML text (tests and the file reader's fuzzing).
  bool LoadFromText(const std::string& xml, const char* name);

  bool Start();
  void Stop() { state_ = kStopped; }
  bool IsPlaying() const { return state_ == kPlaying; }
  bool NeedsBackShadow() const { return needBackShadow_; }
  bool HasProgressBar() const { return progressBar_ != nullptr; }
  float GetCurrentEntryTime() const;
  bool IsLastEntry() const;
  void Update(float dt);
  void Draw();
  // Jumps to the next skip point: true when it did (or skipping is blocked
  // and the request is consumed), false when no skip point is left.
  bool SkipToNextPoint();

  // What the model holds, for the owners and the tests.
  int32_t GetState() const { return state_; }
  int32_t GetSetIndex() const { return setIndex_; }
  float GetTime() const { return time_; }
  const TPixelRect& GetRect() const { return rect_; }
  bool FillsBackground() const { return fillBackground_; }
  bool BlocksSkip() const { return blockSkip_; }
  const std::vector<TSharedString>& GetPictureNames() const { return pictureNames_; }
  CutScenePicture_t* FindPicture(const TSharedString& name) const;
  const std::vector<std::unique_ptr<CutSceneFrameSet_t>>& GetFrameSets() const { return frameSets_; }
  const std::vector<CutSceneText_t>& GetTexts() const { return texts_; }
  const std::vector<CutSceneShadowCue_t>& GetShadowCues() const { return shadowCues_; }
  const std::vector<float>& GetSkipTimes() const { return skipTimes_; }
  float GetShadowDelay() const { return shadowDelay_; }
  int32_t GetTextIndex() const { return textIndex_; }
  // The caption drawn now, or empty.
  TSharedString GetShownCaption() const;
  int32_t GetShadowIndex() const { return shadowIndex_; }
  const ShadowOverlay_t& GetOverlay() const { return shadow_; }
  const CutSceneProgressBar_t* GetProgressBar() const { return progressBar_.get(); }
  bool HasEmitters() const { return emitters_ != nullptr; }

 private:
  bool Read(const TiXmlElement& root, const char* name);
  void Clear();
  void LoadTexturesStep();

  TWindow* owner_;
  TPixelRect rect_;
  int32_t state_ = kIdle;
  int32_t setIndex_ = -1;
  std::vector<TSharedString> pictureNames_;
  std::map<std::string, std::unique_ptr<CutScenePicture_t>> pictures_;
  std::vector<std::unique_ptr<CutSceneFrameSet_t>> frameSets_;
  std::vector<CutSceneText_t> texts_;
  std::vector<CutSceneShadowCue_t> shadowCues_;
  std::unique_ptr<TTextBlock> caption_;
  TPixelRect captionRect_;
  float time_ = 0;
  int32_t textIndex_ = -1;
  int32_t shadowIndex_ = -1;
  float shadowDelay_ = 0.3f;
  float shadowTimer_ = 0;
  ShadowOverlay_t shadow_;
  std::unique_ptr<EmitterManager_t> emitters_;
  std::vector<float> skipTimes_;
  std::unique_ptr<CutSceneProgressBar_t> progressBar_;
  bool fillBackground_ = true;
  bool blockSkip_ = false;
  bool needBackShadow_ = false;
};
