#pragma once
// A window showing a marked-up text in its rectangle. Its label may be a
// literal ("#text"), a number or a string-table label; links in the text
// light up under the mouse and, clicked, press the button they name.

#include <cstdint>
#include <memory>

#include "core/base/colour.h"
#include "core/text/textblock.h"
#include "core/windows/window.h"

extern const TClassDescriptor kTextClass;

class TText : public TWindow {
 public:
  // With overlay set, the window gets the overlay mark (flag 0x4).
  explicit TText(bool overlay = false);
  ~TText() override;

  static TWindow* Create();
  static TClassId ClassId();
  static TText* Cast(TWindow* window);
  const char* GetClassName() const override { return "TText"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void Draw() override;
  void SetScrollPosition(float fraction) override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  bool OnCaptureLost() override;

  virtual void SetText(const TSharedString& text);
  virtual TSharedString GetText() const;

  // Makes the block when the size is not empty; false otherwise.
  bool Setup(const TSharedString& label, int32_t width, int32_t height, int32_t flags, const TSharedString& face,
             int32_t size, const TRgbaColor& colour);
  void SetColor(const TRgbaColor& colour);
  void SetRotation(float degrees, int32_t originX, int32_t originY);
  TPixelRect GetLineSpan() const;
  int32_t GetLineCount() const;
  TTextBlock* GetTextBlock() const { return mBlock.get(); }
  int32_t GetLineGap() const { return mLineGap; }
  void SetAlpha(float alpha) { mAlpha = alpha; }

  // The text a label shows: "#text" is literal, digits and points stay, any
  // other label is looked up in the string table.
  static TSharedString TranslateLabel(const TSharedString& label);

 private:
  std::unique_ptr<TTextBlock> mBlock;
  float mScale = 1.0f;
  float mAlpha = 1.0f;
  int32_t mLineGap = 0;
  float mScrollBias = 0.5f;
  TSharedString mPressedLink;
};
