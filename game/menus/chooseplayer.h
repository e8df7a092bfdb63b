#pragma once
// The list of players: the current one marked, chosen with the mouse or the
// keys, with buttons to create, rename and delete a player (the window
// script's functions carry them out) and OK.

#include <memory>
#include <vector>

#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/text/textblock.h"
#include "game/ui/boardwidget.h"

extern const TClassDescriptor kChoosePlayerClass;

class TChoosePlayer : public TBoardWidget {
 public:
  enum : int32_t { kAccepted = 3, kCancelled = 4 };

  TChoosePlayer();
  ~TChoosePlayer() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TChoosePlayer"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  void OnModalClosed(TWindow* closed, int32_t result) override;

  // Rebuilds the rows from the players.
  void FillUserDataList();

  struct Row {
    std::unique_ptr<TTextBlock> text;
    TPixelRect rect;
  };
  const std::vector<Row>& GetRows() const { return rows_; }
  // The rows the panel shows: at most "maxNumUsers" of them, from the first
  // shown one, which follows the current player (a tampered list of
  // thousands scrolls inside the panel instead of running over it).
  size_t FirstShownRow() const { return firstShown_; }
  size_t ShownRowCount() const;
  // Where a shown row is drawn: its own place moved up by the rows above it.
  TPixelRect ShownRect(size_t row) const;

 private:
  void Select(int32_t index);
  void ScrollToCurrent();

  std::vector<Row> rows_;
  size_t firstShown_ = 0;
  int32_t maxUsers_ = 0;
  TSharedString font_;
  int32_t fontHeight_ = 0;
  TPixelRect firstRow_;
  int32_t rowStep_ = 0;
  int32_t shadowX_ = 0, shadowY_ = 0;
  TRgbaColor textColour_{0, 0, 0, 1};
  TRgbaColor currentTextColour_{0, 0, 0, 1};
  TRgbaColor currentRowColour_{1, 1, 1, 0.3f};
  TRgbaColor shadowColour_{0, 0, 0, 0.5f};
  TRgbaColor currentShadowColour_{0, 0, 0, 0.5f};
};
