#pragma once
// The window that plays a comics between screens: the cut-scene named by the
// hand-over's splash info, with its own music, skipped through by clicks and
// left with a skip button; at its end it hands over to the screen the
// hand-over was asked for. When the file holds nothing to play, a white page
// of texts from main.xml's "Spl" element shows instead, whose last text is a
// web address. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/windows/window.h"
#include "game/sound/commonsound.h"

class AnimButton_t;
class CutScene_t;
class TTextBlock;

extern const TClassDescriptor kComicsSplClass;

class ComicsSpl_t : public TWindow, public CommonSound_t {
 public:
  ComicsSpl_t();
  ~ComicsSpl_t() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "ComicsSpl_t"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  // A click anywhere goes on through it, and it ends by itself.
  bool ShowsWayOut(const TPixelRect&) const override { return true; }

  // "music_" + the comics name without its first "splash/" and first ".xml".
  static TSharedString MusicKey(const TSharedString& comicsName);

  // The cut-scene of the open comics window, or null.
  static CutScene_t* ComicsCutScene;

  bool IsPlaying() const { return playing_; }
  bool IsFinished() const { return finished_; }
  bool HasLeft() const { return left_; }
  struct Link {
    std::unique_ptr<TTextBlock> text;
    TPixelRect rect;
    TRgbaColor colour, activeColour;
  };
  const std::vector<Link>& GetLinks() const { return links_; }
  AnimButton_t* GetSkipButton() const { return skipButton_.get(); }
  // Why a click would not be taken as a person means it yet; null when settled.
  const char* UnsettledReason() const;

 private:
  struct MusicCue {
    TSharedString name;
    float startTime = 0;
    bool played = false;
  };

  void Leave();
  void Finish();
  void StopComicsCutScene();
  void FreeCutScene();
  void LoadSplTexts();
  bool IsLoading() const;

  float step_ = 0.016f;
  bool playing_ = false;
  bool finished_ = false;
  bool left_ = false;
  std::unique_ptr<AnimButton_t> skipButton_;
  std::vector<Link> links_;
  // Said on a text page left empty by a comics that could not start.
  std::unique_ptr<TTextBlock> notice_;
  std::vector<MusicCue> musicCues_;
  bool loaded_ = false;
  bool stopPending_ = false;
  int32_t clickInFlash_ = 0;
  float flashStopDelay_ = 0;
  float stopTimer_ = 0;
};
