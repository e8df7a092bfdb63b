#pragma once
// A picture of a hidden-object scene: an atlas frame or texture placed in
// scene and screen coordinates, with its flags, links to tools and other
// pictures, an optional running effect and an optional sound.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "core/base/rect.h"
#include "core/base/vec.h"
#include "game/pictures/atlasimage.h"
#include "game/sound/gamesound.h"

class PictEff_t;
class PictSmall_t;
class TEffHolder_t;
class TTexture;

// Told when an animated picture shows the last frame of its last run.
class PictAnimationListener_t {
 public:
  virtual void OnPictAnimation(PictSmall_t* pict) { (void)pict; }

 protected:
  ~PictAnimationListener_t() = default;
};

// One "Item" of a "Pict" element.
struct PictSmallDesc_t {
  std::string name;
  int32_t x = 0, y = 0;
  bool visible = true;
  int32_t id = 0;
  float effectScale = 1.0f;
  std::string tool;
  std::string forTool;
  std::string dependOn;
  int32_t screen = 1;
  int32_t switchToScreen = 1;
  bool animated = false;
  int32_t visibleTypeDepend = 0;
  std::string useIfActiveTool;
  float startAlpha = 1.0f;
  int32_t typeDraw = 0;
  bool canSelect = true;
  bool hideHotspot = false;
  bool hitByRect = false;
  bool portalPict = false;
  bool hideAfterEndEffectPartOnly = false;
  bool needTutorExplanation = false;
  std::string showPictOnEndAnimation;
  bool hideOnEndAnimation = false;
  bool needCaptureClick = false;
  uint8_t sensitiveAlpha = 0;

  // Fills the fields from an "Item" element; absent keys keep the defaults.
  void Load(const TiXmlElement& item);
};

class PictSmall_t : public GameSound_t {
 public:
  PictSmall_t(const PictSmallDesc_t& desc, bool loadMask);
  virtual ~PictSmall_t();
  PictSmall_t(const PictSmall_t&) = delete;
  PictSmall_t& operator=(const PictSmall_t&) = delete;

  // The image named by the picture's own name; the name argument is unused.
  virtual bool Load(const std::string& name, int32_t x, int32_t y, bool useMask);
  virtual void UpdateEffect(float dt);
  virtual void ReleaseEffect();
  virtual void FinishAnimation() {}
  virtual void ShowFrame(bool stop, int32_t frame);
  virtual void ReleaseClickHold() {}

  static PictSmall_t* CreateAt(const std::string& name, float x, float y);
  static PictSmall_t* CreateFromXml(const TiXmlElement& element, bool load);

  void Draw(float dx, float dy);
  bool HitTest(int32_t x, int32_t y) const;
  bool HitsOpaquePixel(int32_t x, int32_t y) const;
  std::pair<int32_t, int32_t> GetPosition() const { return {sceneRect.left, sceneRect.top}; }
  bool SetEffect(const std::string& effectName, TEffHolder_t* holder, const TVec2* target);
  bool SetEffectChain(const std::vector<std::pair<std::string, TVec2>>& chain, TEffHolder_t* holder);
  bool StartNextChainedEffect();
  PictEff_t* GetEffect() const { return effect; }

  std::string name;
  AtlasImage_t image;
  std::shared_ptr<TTexture> blendImage;
  AtlasImage_t maskImage;
  TPixelRect sceneRect;
  TPixelRect screenRect;
  float scaleX = 1.0f, scaleY = 1.0f;
  float angle = 0;
  float alpha = 1.0f;
  bool visible = true;
  PictEff_t* effect = nullptr;
  int32_t id = 0;
  float effectScale = 1.0f;
  std::string tool, forTool, dependOn;
  int32_t visibleTypeDepend = 0;
  std::vector<std::pair<std::string, TVec2>> effectChain;
  TEffHolder_t* effectChainHolder = nullptr;
  int32_t screen = 1, switchToScreen = 1;
  std::string useIfActiveTool;
  int32_t typeDraw = 0;
  bool canSelect = true, hideHotspot = false, hitByRect = false;
  PictSmall_t* effectPartner = nullptr;
  bool hideAfterEndEffectPartOnly = false;
  // Answers clicks.
  bool active = true;
  // The player can reach it now (its tool is at hand): the list colours it
  // and the hint prefers it. It never takes the picture out of a click.
  bool accessible = true;
  // A tool use brought it out (it was a settled dependent): it is no thing
  // lying about free of tools.
  bool revealedByTool = false;
  bool portalPict = false;
  bool questPict = false;
  bool needTutorExplanation = false;
  PictAnimationListener_t* animationListener = nullptr;
  std::string showPictOnEndAnimation;
  bool hideOnEndAnimation = false;
  bool needCaptureClick = false;
  uint8_t sensitiveAlpha = 0;
  bool stopAnimation = false;
  std::string pendingEffect;
  // Set by the close-up screen that holds the picture: the offset it was
  // moved by, and whether its name ends in '_' (drawn as a shadow under the
  // flash light).
  int32_t screenDx = 0, screenDy = 0;
  bool trailingUnderscore = false;

 protected:
  // The screen rectangle at (x, y) with the image's size, or 1 x 1 without one.
  void PlaceAt(int32_t x, int32_t y);
};

void DeletePictSmall(PictSmall_t* pict);
