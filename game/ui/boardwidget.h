#pragma once
// The base of the game's windows: a fixed frame step from the data tables, a
// darkening overlay, a list of game buttons it draws and feeds with the
// mouse, the script functions StartHiding and StartLighting bound to the
// window constructed last, and a notice when a dialog it opened closes.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "core/runtime/message.h"
#include "core/windows/window.h"
#include "core/windows/windowstyle.h"
#include "game/ui/shadowoverlay.h"

class AnimButton_t;
class TWindowStyle;

extern const TClassDescriptor kBoardWidgetClass;

class TBoardWidget : public TWindow, public TMessageListener {
 public:
  TBoardWidget(const TSharedString& name, bool draw2d);
  ~TBoardWidget() override;

  static TClassId ClassId();
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  // Once the window is drawn: only the top modal window gets pointer moves,
  // so the buttons of every board window below it let go of the pointer and
  // none is still lit when the windows above close.
  void DrawAfterChildren() override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  // Enter presses the window's way on, Escape its way back; a window with a
  // single way on and no way back takes both keys as that way; as a click
  // would (PanelKeyButton).
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  // Whether the button leads on from the window: a dialog's OK.
  virtual bool LeadsOn(const TSharedString& buttonName) const;
  // Whether Escape stands for the button, a way back: a dialog's cancel, no,
  // back or close, the pause menu's return to the game, and a game screen's
  // menu button.
  virtual bool TakesEscape(const TSharedString& buttonName) const;
  // A button of its own that is shown, enabled and within reach, and whose
  // press has not failed.
  bool ShowsWayOut(const TPixelRect& reach) const override;
  void NoteFailedCall(const TSharedString& buttonName) override;
  // A dialog this window opened through the modal stack has closed.
  virtual void OnModalClosed(TWindow* closed, int32_t result) {}
  // Why the window would not take a click as a person means it yet (it
  // darkens or lightens, it moves in, it is about to hand over); null when
  // settled. Windows with moves of their own add theirs.
  virtual const char* UnsettledReason() const;

  void StartHiding(const TSharedString& script, bool scriptGlobal);
  void StartLighting();

  AnimButton_t* AddButton(const std::string& descriptor);
  void AdoptButtons(const std::vector<AnimButton_t*>& buttons, bool owns);
  void ClearButtons();
  const std::vector<AnimButton_t*>& GetButtons() const { return buttons_; }
  bool OwnsButtons() const { return ownsButtons_; }

  // Advanced and drawn by the windows that use it.
  ShadowOverlay_t* GetOverlay() { return &overlay_; }
  // Whether a game window of the modal window darkens it with its overlay now.
  static bool IsModalDarkened(const TWindow* modal);
  float GetFrameStep() const { return frameStep_; }
  int32_t GetFrameStepMs() const { return frameStepMs_; }
  const TSharedString& GetBoardName() const { return boardName_; }
  bool DrawsIn2d() const { return draw2d_; }

 private:
  void DrawButtons();

  ShadowOverlay_t overlay_;
  float frameStep_ = 0;
  int32_t frameStepMs_ = 16;
  std::vector<AnimButton_t*> buttons_;
  bool ownsButtons_ = true;
  TSharedString boardName_;
  bool draw2d_;
  // The buttons whose press made a call that failed.
  std::set<TSharedString> failedButtons_;
};

// Removes from list the first occurrence of each pointer of other.
void EraseMatchingPointers(std::vector<AnimButton_t*>& list, const std::vector<AnimButton_t*>& other);
void FreeButtonVector(std::vector<AnimButton_t*>& list);

// xAlign 1 or 2 (else 0), plus 4 for yAlign 1 or 8 for yAlign 2.
int32_t TextAlignFlags(int32_t xAlign, int32_t yAlign);
void SetRectValues(TPixelRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
