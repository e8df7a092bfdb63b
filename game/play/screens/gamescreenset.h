#pragma once
// The close-up screens of a location (screens 2, 3, ... in the order of the
// level's ScreenInfo/screen elements): loading and placing their pictures,
// drawing the open one over the scene, the cursor over hot spots and tool
// places, using a tool on a screen, whether a screen still hides items, and
// the sound of the open screen. The scene keeps which screen is open.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/rect.h"
#include "core/runtime/task.h"
#include "game/play/screens/gamescreen.h"

class GameScreenSet_t;
class ItemList_t;
class PictMix_t;
class PictSmall_t;
class TSound;
class TSoundInstance;
class TTexture;
class TiXmlElement;
class Tool_t;
class ToolsPane_t;

// Rebuilds the light masks and the round screens' clipping once the display
// device was restored.
class GameScrTextureRefreshTask_t : public TTask {
 public:
  explicit GameScrTextureRefreshTask_t(GameScreenSet_t* set) : set_(set) {}
  bool Run() override;

 private:
  GameScreenSet_t* set_;
};

class GameScreenSet_t {
 public:
  // Raises a game event (name, number) for the tutorial; true when a step took it.
  using EventSink = std::function<bool(const char* name, int32_t number)>;

  // element may be null: no close-ups. list: the current item list, may be null.
  GameScreenSet_t(PictMix_t* picts, const TiXmlElement* element, ItemList_t* list);
  ~GameScreenSet_t();
  GameScreenSet_t(const GameScreenSet_t&) = delete;
  GameScreenSet_t& operator=(const GameScreenSet_t&) = delete;

  // Screen n (from 2); null for any other number.
  GameScreen_t* GetScreen(int32_t n) const;
  int32_t GetCount() const { return static_cast<int32_t>(screens_.size()); }
  bool HasItems(int32_t n) const;
  bool NeedsTool(int32_t n) const;
  // Recomputes screen n's has-items flag from the current list and answers it.
  bool RefreshHasItems(int32_t n);

  // The current list changed: every screen's has-items flag is recomputed.
  void SetItemLists(ItemList_t* list, PictMix_t* picts, ToolsPane_t* pane);
  // After a find on screen n: recomputes its flag into hasItems. An emptied
  // screen tells the tutorial (when raise is given) and lets go of the tool
  // named by toolIdForObjSelect. True when a tutorial step took the event.
  bool UpdateScreenItems(int32_t n, ToolsPane_t* pane, const EventSink& raise, bool& hasItems, PictMix_t* picts,
                         bool consumeTool = true);
  // Moves every close-up picture by its screen's offset (once, however often
  // it runs) and lists it with its screen; then clips the round screens.
  void PlacePictures();
  // Rewrites the pictures of the round screens (after load and restore).
  void ClipRoundScreens();

  // Draws open screen n over the scene, with the tool in hand (may be null).
  void Draw(int32_t n, Tool_t* tool);
  // The picture under the pointer that the caller treats as a target (a
  // portal picture, a hot spot of a screen with items, a special picture),
  // or null; sets the cursor.
  PictSmall_t* OnMouseMove(int32_t x, int32_t y, int32_t currentScreen, Tool_t* tool);
  // The tool acts at the point: on an open close-up on its pictures, on the
  // scene only where it may be used. outName: the picture acted on.
  bool UseTool(const TPixelPoint& point, int32_t currentScreen, Tool_t* tool, std::string& outName);
  // Whether the picture may be taken on screen n with the tool (or none) in hand.
  bool MatchesTool(int32_t n, const PictSmall_t* pict, const Tool_t* tool) const;
  void SetToolCursor(const TPixelPoint& point, int32_t currentScreen, Tool_t* tool);
  void PlayScreenSound(int32_t n);
  void StopScreenSound();
  // Every button-up: the tool's second cursor shows only until then.
  void OnMouseUp() { toolUsed_ = false; }

  bool IsSoundPlaying() const { return soundPlaying_; }
  bool WasToolUsed() const { return toolUsed_; }
  const std::shared_ptr<TTexture>& GetFrame() const { return frame_; }

 private:
  bool ComputeHasItems(int32_t n) const;

  std::vector<std::unique_ptr<GameScreen_t>> screens_;
  PictMix_t* picts_ = nullptr;
  std::shared_ptr<TTexture> frame_;
  int32_t lastX_ = 0, lastY_ = 0;
  ItemList_t* list_ = nullptr;
  GameScrTextureRefreshTask_t* refreshTask_ = nullptr;
  std::shared_ptr<TSound> sound_;
  std::shared_ptr<TSoundInstance> soundInstance_;
  bool soundPlaying_ = false;
  bool toolUsed_ = false;
};
