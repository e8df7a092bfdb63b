#pragma once
// A marked-up UTF-8 text laid out in a box: lines of runs in vector fonts.
// Every effective change lays the block out again from scratch; drawing uses
// the stored runs and never parses the mark-up again.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "core/text/markupstate.h"
#include "core/text/textline.h"

class TTexture;

// What TTextBlock::Draw is asked to do.
struct TTextDrawRequest {
  float x = 0, y = 0;          // the top-left of the box
  float maximumBottom = 0;     // the lowest y (relative to the position) a line may end at
  float scale = 1;             // negative: nothing is drawn
  int32_t lineGap = 0;         // pixels after each line
  float alpha = 1;
  bool noViewport = false;     // false: the viewport origin and the window scale apply
  std::shared_ptr<TTexture> target;
};

class TTextBlock {
 public:
  enum Flags : int32_t { kCentre = 1, kRight = 2, kVerticalCentre = 4, kBottom = 8 };

  TTextBlock(const TSharedString& text, int32_t width, int32_t height, int32_t flags, const TSharedString& fontName,
             int32_t size, const TRgbaColor& colour);
  static void Delete(TTextBlock* block) { delete block; }

  void SetText(const TSharedString& text);
  // Null or empty means "__DEFAULT".
  void SetFont(const TSharedString& name);
  void SetSize(int32_t size);
  void SetFlags(int32_t flags);
  void SetColor(const TRgbaColor& colour);
  void SetRotation(float degrees, int32_t originX, int32_t originY);

  const TSharedString& GetText() const { return mText; }
  // What the last layout found wrong in the mark-up (empty: nothing), for
  // an owner that knows where the text came from.
  const TSharedString& GetMarkupProblem() const { return mState.problem; }
  const TSharedString& GetFontName() const { return mFontName; }
  int32_t GetLineCount() const { return static_cast<int32_t>(mLines.size()); }
  const std::vector<std::shared_ptr<TTextLine>>& GetLines() const { return mLines; }
  int32_t GetSize() const { return mSize; }
  int32_t GetFlags() const { return mFlags; }
  const TRgbaColor& GetColor() const { return mColour; }
  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  int32_t GetLeft() const { return mLeft; }
  int32_t GetTotalHeight() const { return mTotalHeight; }
  int32_t GetVerticalAnchor() const { return mVerticalAnchor; }
  float GetVerticalOffset() const { return mVerticalOffset; }
  float GetCosine() const { return mCosine; }
  float GetSine() const { return mSine; }
  float GetScroll() const { return mScroll; }
  void SetScroll(float scroll) { mScroll = scroll; }
  bool IsSpriteMode() const { return mSpriteMode; }
  // Text sprites draw their blocks this way whatever the setting says.
  void SetSpriteMode(bool on) { mSpriteMode = on; }
  void SetDirectWriteFlags(bool replace, bool accumulate) {
    mReplace = replace;
    mAccumulate = accumulate;
  }

  // Rebuilds the lines; returns the total height.
  int32_t Layout();

  // Drawing, bounds and links.
  void Draw(const TTextDrawRequest& request);
  TPixelRect GetBounds(float scale) const;
  TSharedString GetLinkAt(const TPixelPoint& point, int32_t lineGap) const;
  // The link under the point (none: no point) becomes the active one; true
  // when it changed.
  bool SetActiveLink(const TPixelPoint* point, int32_t lineGap);
  const TSharedString& GetActiveLink() const { return mActiveLink; }
  int32_t GetScrollLimit(float scale, int32_t lineGap) const;

 private:
  TSharedString mText;
  TMarkupState mState;
  int32_t mLeft = 0;
  int32_t mVerticalAnchor = 0;
  int32_t mTotalHeight = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  float mCosine = 1;
  float mSine = 0;
  int32_t mRotationX = 0;
  int32_t mRotationY = 0;
  bool mReplace = false;
  bool mAccumulate = false;
  std::vector<std::shared_ptr<TTextLine>> mLines;
  TSharedString mFontName;
  int32_t mSize = 16;
  TRgbaColor mColour;
  float mScroll = 0;
  float mVerticalOffset = 0;
  TSharedString mActiveLink;
  int32_t mFlags = 0;
  bool mSpriteMode = false;
};

// A new block with these values, laid out.
std::unique_ptr<TTextBlock> CreateTextBlock(const TSharedString& text, int32_t width, int32_t height, int32_t flags,
                                            const TSharedString& fontName, int32_t size, const TRgbaColor& colour);
// Draws at the rectangle's top-left with its height as the maximum bottom.
void DrawTextInRect(TTextBlock* block, const TPixelRect& rect, float scale, int32_t lineGap, float alpha,
                    bool noViewport, std::shared_ptr<TTexture> target);
