#pragma once
// The diary: a book between locations showing one page (a photo and a text)
// per location, from "diary/pages.xml". Whoever opens it stores the opening
// parameters first (SetOpenParams), then runs "scripts/diarywin.lua". It may
// reveal a page with the entry effect and turn to the next location's page,
// preloads that location while it is shown, and leaves for it with the close
// button (or for the main menu). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/base/rect.h"
#include "core/base/vec.h"
#include "game/menus/diarypages.h"
#include "game/sound/commonsound.h"
#include "game/ui/boardwidget.h"

class AnimButton_t;
class PanePict_t;
class TTask;
class TTextBlock;
class TTexture;

extern const TClassDescriptor kDiaryWinClass;

struct DiaryPage_t {
  TSharedString photo, photoColor, text, name;
};

struct DiaryTextItem_t {
  std::unique_ptr<TTextBlock> text;
  TPixelRect rect;
  TSharedString name;
};

class DiaryWin_t : public TBoardWidget, public CommonSound_t {
 public:
  enum State : int32_t { kEntering = 0, kTurning = 1, kIdle = 2, kLeaving = 3 };

  DiaryWin_t();
  ~DiaryWin_t() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "DiaryWin_t"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  const char* UnsettledReason() const override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  // The close button is the book's way on, which Enter and Escape press,
  // taken as the buttons take clicks: only while the book lies idle.
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  bool LeadsOn(const TSharedString& buttonName) const override;

  // (window to pop, next page, page to reveal) for the next diary.
  static void SetOpenParams(const TSharedString& windowToPop, const TSharedString& nextPage,
                            const TSharedString& revealPage);
  // Loads the next location ahead; the program's loads the scene (tests record).
  using TPreloader = std::function<void(const TSharedString& location)>;
  static void SetPreloader(TPreloader preloader);

  void RenderPage();
  void PastePhoto();
  void SnapshotForShadow();

  int32_t GetState() const { return state_; }
  int32_t GetPageIndex() const { return pageIndex_; }
  bool IsFadingIn() const { return fadingIn_; }
  const std::vector<DiaryPage_t>& GetPages() const { return pages_; }
  const std::vector<DiaryTextItem_t>& GetTextItems() const { return textItems_; }
  AnimButton_t* GetCloseButton() const { return closeButton_; }
  const DiaryEffect_t* GetEnterEffect() const { return enter_.get(); }
  const DiaryVertex_t* GetTurnVertices() const { return turnVertices_; }
  float GetTurnElapsed() const { return turnElapsed_; }
  bool GetTurnHalf() const { return turnHalf_; }

 private:
  struct Slot {
    std::shared_ptr<TTexture> texture;
    TPixelRect rect;
  };

  void ReadPagesFile();
  void OpenPage(const TSharedString& name, int32_t state);
  void TurnToNextPage();
  void ReopenAfterFadeIn();
  void LeaveToGame();
  void DrawPages(float alpha);
  void DrawTurnMesh(const Slot& page);
  // The page pictures get texts and photos drawn into them: each starts
  // again from its own picture.
  void KeepPristine(const std::shared_ptr<TTexture>& texture);
  void RestorePristine(const std::shared_ptr<TTexture>& texture);

  int32_t state_ = kIdle;
  Slot background_, spread_, leftPage_, rightPage_, letters_;
  std::shared_ptr<TTexture> hintPicture_;
  AnimButton_t* hintButton_ = nullptr;
  AnimButton_t* closeButton_ = nullptr;
  std::unique_ptr<PanePict_t> pane_;
  std::vector<DiaryPage_t> pages_;
  std::vector<DiaryTextItem_t> textItems_;
  TTask* refreshTask_ = nullptr;
  int32_t pageIndex_ = -1;
  std::shared_ptr<TTexture> photo_, colourPhoto_;
  float photoRatio_ = 1;
  TVec2 photoOffset_{0, 0};
  TVec2 copyInset_{0, 0};
  std::unique_ptr<DiaryEffect_t> enter_, exit_;
  float fadeInTime_ = 1.2f;
  float fadeInElapsed_ = 0;
  bool fadingIn_ = false;
  DiaryVertex_t turnVertices_[kDiaryTurnVertices] = {};
  float turnElapsed_ = 0;
  float turnTime_ = 1.0f;
  bool turnHalf_ = true;
  std::map<const TTexture*, std::vector<uint32_t>> pristine_;
};
