#pragma once
// The credits: a text file scrolled upwards in an endless seamless loop,
// after an optional pause, until the OK button closes the window. In the
// file "[" and "]" mark a part in the header colour and "|" splits a line
// into two columns.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/text/textblock.h"
#include "game/ui/boardwidget.h"

extern const TClassDescriptor kCreditsClass;

// One line of the file as text mark-up, ending in a line feed.
std::string ConvertCreditsLine(const std::string& line, const std::string& headerColour);
// The lines of a credits file: each ends at LF, CR LF or CR, which is dropped.
std::vector<std::string> SplitCreditsLines(const std::string& content);

class TCredits : public TBoardWidget {
 public:
  enum : int32_t { kClosed = 3 };

  TCredits();
  ~TCredits() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TCredits"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }

  // The scroll offset in pixels at a platform time; starts the clock on
  // the first call, as the first draw does.
  int32_t ScrollOffsetAt(uint32_t now);

  int32_t GetLoopHeight() const { return loopHeight_; }
  const std::string& GetFullText() const { return fullText_; }
  const std::string& GetLeftText() const { return leftText_; }
  const std::string& GetRightText() const { return rightText_; }
  const std::string& GetHeaderColour() const { return headerColour_; }
  const TPixelRect& GetTextRect() const { return textRect_; }
  TTextBlock* GetFullBlock() const { return fullBlock_.get(); }
  TTextBlock* GetLeftBlock() const { return leftBlock_.get(); }
  TTextBlock* GetRightBlock() const { return rightBlock_.get(); }

 private:
  void ReadFile();
  // Whether the credits are the top window, where the player sees them.
  bool IsSeen() const;
  void DrawBlock(TTextBlock* block, const TPixelRect& rect, float scroll);

  std::unique_ptr<TTextBlock> leftBlock_;
  std::unique_ptr<TTextBlock> rightBlock_;
  std::unique_ptr<TTextBlock> fullBlock_;
  bool started_ = false;
  uint32_t startTime_ = 0;
  int32_t loopHeight_ = 0;
  TSharedString font_;
  int32_t fontSize_ = 16;
  int32_t columnGap_ = 0;
  uint32_t loopTime_ = 0;
  uint32_t introPause_ = 0;
  int32_t columnWidth_ = 0;
  TRgbaColor fontColour_{1, 1, 1, 1};
  std::string headerColour_;
  TSharedString file_;
  TPixelRect textRect_;
  std::string leftText_, rightText_, fullText_;
};
