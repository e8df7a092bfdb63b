#pragma once
// A sprite whose picture is an animated texture and whose frames are chosen
// by a script: every animated sprite has a script state of its own with the
// animation library and the texture's script loaded, and playing runs one
// function of it as a coroutine that selects frames and waits between them
// on the frame task list.

#include <cstdint>
#include <memory>

#include "core/base/sharedstring.h"
#include "core/graphics/sprite.h"

class TAnimatedTexture;
class TScript;
class TScriptEntry;
class TTaskList;
struct TSpriteLink;

extern const TClassDescriptor kAnimatedSpriteClass;

// The scripts are owned here; while a script is on the frame task list an
// entry there runs it.
struct TAnimatedSpriteData {
  TAnimatedSpriteData() = default;
  TAnimatedSpriteData(const TAnimatedSpriteData&) = delete;
  TAnimatedSpriteData& operator=(const TAnimatedSpriteData&) = delete;

  int32_t currentFrame = 0;
  std::shared_ptr<TAnimatedTexture> texture;
  // The sprite's own script state, made by InitScript.
  TScript* baseScript = nullptr;
  // The coroutine of the current animation, on a thread of the base state.
  TScript* threadScript = nullptr;
  // Stopped scripts, deleted by the next stop of their kind.
  TScript* retiredBase = nullptr;
  TScript* retiredThread = nullptr;
  // The task-list entries of the current scripts; null when not listed.
  TScriptEntry* baseEntry = nullptr;
  TScriptEntry* threadEntry = nullptr;
  // What the base states' functions act on (kept in those states).
  TSpriteLink* baseLink = nullptr;
  TSpriteLink* retiredBaseLink = nullptr;

  // Stops the thread script, then the base script.
  void StopAll();
  void StopThread();
  void StopBase();
};

class TAnimatedSprite : public TSprite {
 public:
  explicit TAnimatedSprite(int32_t layer);
  ~TAnimatedSprite() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TAnimatedSprite"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  // Selects the current frame on the texture, then draws as a sprite.
  void Draw(const TDrawParams& parent, int32_t depth = -1) override;
  // Bounds around the current frame's registration point.
  TPixelRect& GetBounds(TPixelRect& out, const TDrawParams& parent, int32_t depth = -1) override;
  bool HitTest(const TPixelPoint& point, const TDrawParams& parent, int32_t threshold, int32_t depth = -1) override;
  // An animated texture also becomes the animation texture.
  void SetTexture(const std::shared_ptr<TTexture>& texture) override;

  static std::shared_ptr<TAnimatedSprite> Create(int32_t layer);
  static std::shared_ptr<TAnimatedSprite> Cast(const std::shared_ptr<TSprite>& sprite) {
    if (!sprite || !sprite->IsKindOf(ClassId())) return nullptr;
    return std::static_pointer_cast<TAnimatedSprite>(sprite);
  }

  // Starts the named script function as the animation, from its beginning.
  void Play(const TSharedString& functionName);
  void StopScript();
  // True while the animation waits between frames; with a depth other than
  // 0 also while an animated child (to depth - 1; -1 for all) does.
  bool IsPlaying(int32_t depth);
  // Holds or resumes the animation and, to the depth, those of children.
  void Pause(bool pause, int32_t depth);

  int32_t GetCurrentFrame() const { return data_->currentFrame; }
  // A frame below -1 is ignored.
  void SetCurrentFrame(int32_t frame);
  std::shared_ptr<TAnimatedTexture> GetAnimationTexture() const { return data_->texture; }
  TAnimatedSpriteData& GetData() { return *data_; }

  // Makes the base script state: the library, the sprite's functions and the
  // texture's script.
  void InitScript();

  // The list the scripts run from: the platform's frame task list unless a
  // test installs its own (null restores it).
  static void SetTaskListForTests(TTaskList* list);
  static TTaskList* GetTaskList();

 private:
  std::unique_ptr<TAnimatedSpriteData> data_;
};
