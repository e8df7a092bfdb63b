#pragma once
// A tool the player carries in a tool pane and uses on the scene: it knows
// the pictures it acts on (targets), the pictures that change once it has
// acted (dependents of a target), the screens it may be used on, its cursors
// and its sound. The subclass, chosen from the id, decides how a use finds
// its target. Tools are owned by their pane. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/rect.h"
#include "game/sound/gamesound.h"

class Button_t;
class GameScreen_t;
class PictSmall_t;
class TBoardWidget;
class TiXmlElement;

class Tool_t : public GameSound_t {
 public:
  // Reads placeRect, the cursor-point keys and the appearance picture of a
  // "Tool" element (may be null); the pane's loader fills in the rest.
  Tool_t(TBoardWidget* owner, const TiXmlElement* element);
  virtual ~Tool_t();
  Tool_t(const Tool_t&) = delete;
  Tool_t& operator=(const Tool_t&) = delete;

  // A tool of the class its id asks for.
  static Tool_t* Create(const std::string& id, TBoardWidget* owner, const TiXmlElement* element);

  // Draws the tool over hot-spot screen `screen` at pointer (px, py), inside
  // `clip`. Only the flash light draws anything.
  virtual void Draw(float px, float py, const GameScreen_t* screen, const TPixelRect& clip);
  // Uses the tool at `point` of screen `screen` on `picts` (the scene's
  // pictures in drawing order). True when used; `usedOn` names the picture.
  virtual bool UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts, std::string& usedOn,
                     int32_t screen);
  // The player found `pict` (also called for earlier finds on a restore).
  virtual void OnPictureFound(PictSmall_t* pict);
  virtual bool HasSeveralScreens() const;
  // Advances a timed use; true on the frame in which it ends.
  virtual bool Update(float dt);
  // True when the tool can act on object `name` of screen `screen`.
  virtual bool CanUseOn(int32_t screen, const std::string& name) const;
  virtual bool CanBeRemoved() const;
  // True when the pointer is over a place where the tool acts. `record` is
  // the hot-spot screen under test, null for the main scene (screen 1).
  virtual bool HitTest(int32_t x, int32_t y, int32_t screen, const GameScreen_t* record) const;
  // Repeats a saved use on one target, as it left the scene, without its
  // effects; true when that finished the tool's work. A tool that toggles
  // its target does what ApplyTo does.
  virtual bool RestoreOn(PictSmall_t* pict);

  // Acts on one target: toggles it and re-points or settles its dependents;
  // `live` false restores a saved use (animations finished at once). True
  // when that finished the tool's work.
  bool ApplyTo(PictSmall_t* pict, bool live);
  // Shows or hides the pictures that belong to this tool's timed use.
  void ShowActiveToolPictures(bool show);
  bool IsUsableOnScreen(int32_t screen) const;
  // After a use on hot-spot screen `screen`: uses up one of the tool's screens.
  void ConsumeScreen(int32_t screen);
  bool IsAppearing() const;
  void ParseScreenList(const std::string& text);
  bool HasPlaceRect() const { return placeRect.left < placeRect.right; }
  // Inside the place rectangle, its edges included.
  bool InPlaceRect(int32_t x, int32_t y) const;
  // A dependent of `target` takes its final visibility: `shown` is what
  // visibleTypeDepend 1 asks for, -1 the opposite, other values keep it.
  static void SettleDependent(PictSmall_t* dependent, bool shown, bool live);

  // Cursor state while over a place where the tool acts.
  enum PointMode : int32_t { kPointNormal = 1, kPointMiddle = 2, kPointMiddleBottom = 5 };

  std::string id;
  std::string aboutText;
  std::string cursorImage, cursorImageDown, cursorImageAway, cursorImageEmpty;
  float lifeTime = 0;
  float blinkTime = 0;
  float elapsed = 0;
  bool running = false;
  bool present = true;
  bool usedUp = false;
  Button_t* button = nullptr;  // owned by the pane
  PictSmall_t* target = nullptr;
  TPixelRect targetRect;
  std::vector<PictSmall_t*> dependents;
  std::vector<PictSmall_t*> targets;
  std::string infoName;
  TBoardWidget* owner = nullptr;
  std::vector<int32_t> useForScreen;
  int32_t useIndirectlyForScreen = -1;
  std::string insteadOfId;
  TPixelRect placeRect;
  bool autocreate = false;
  bool ignoreShowCommand = false;
  bool testPresence = false;
  bool infoShown = false;
  bool saveUse = true;
  int32_t pointMode = kPointNormal;
  bool canBeRemoved = true;
  PictSmall_t* appearancePicture = nullptr;  // owned

 protected:
  // The picture under `point` (screen rectangle, right and bottom excluded),
  // by opaque pixel unless `byRect` lets a HitByRect picture count whole.
  static bool Hits(const PictSmall_t& pict, const TPixelPoint& point, bool byRect);
  // Settles every dependent of `pict` relative to `pictShown`.
  void SettleDependentsOf(const PictSmall_t* pict, bool pictShown, bool live);
};

// The rectangle of a hot-spot screen on the main window; defined with
// GameScreen_t, next to the class.
TPixelRect GameScreenRect(const GameScreen_t& screen);
