#pragma once
// A one-line text field: a text window showing an edit buffer with a blinking
// cursor, a maximum length, a password mode, characters to ignore and a
// UTF-8 mode. The edits of one modal window share a list through which Tab
// moves the focus. Derived classes decide what is allowed through AllowEdit
// and AllowChar and hear refusals as kind kRefused.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/runtime/clock.h"
#include "core/windows/text.h"

extern const TClassDescriptor kTextEditClass;

class TTextEdit : public TText {
 public:
  enum EditKind : int32_t { kInsert = 0, kMove = 1, kEnter = 2, kTab = 3, kPaste = 4, kRefused = 5 };
  using EditList = std::vector<TTextEdit*>;

  TTextEdit();
  ~TTextEdit() override;

  static TWindow* Create();
  static TClassId ClassId();
  static TTextEdit* Cast(TWindow* window);
  const char* GetClassName() const override { return "TTextEdit"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  bool Activate() override;
  void Init(const TWindowStyle& style) override;
  void Draw() override;
  bool Update() override;
  bool OnChar(uint8_t character) override;
  bool OnText(const TSharedString& text) override;
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  void SetText(const TSharedString& text) override;
  TSharedString GetText() const override { return mText; }

  virtual bool AllowEdit(int32_t kind, uint8_t character);
  virtual bool AllowChar(int32_t kind, uint32_t codePoint);
  bool CheckKey(int32_t kind, const TSharedString& text);

  void SetPassword(bool password);
  void SetUtf8(bool utf8) { mUtf8 = utf8; }
  void SetIgnore(const TSharedString& ignore) { mIgnore = ignore; }
  void SetMaxLength(int32_t length) { mMaxLength = length; }
  void SetEditable(bool editable);
  int32_t GetMaxLength() const { return mMaxLength; }
  int32_t GetCursor() const { return mCursor; }
  bool IsPassword() const { return mPassword; }
  bool IsUtf8() const { return mUtf8; }
  const std::shared_ptr<EditList>& GetEditList() const { return mEditList; }
  // The text the window shows now (mark-up).
  TSharedString GetShownText() const { return TText::GetText(); }

 private:
  void Register();
  void RebuildShownText();
  void MoveFocusToNext();
  void Paste();

  int32_t mMaxLength = 10;
  std::shared_ptr<EditList> mEditList;
  TSharedString mText;
  int32_t mCursor = 0;
  bool mEditable = true;
  bool mUtf8 = false;
  bool mPassword = false;
  bool mCursorShown = false;
  TSharedString mIgnore;
  TClock mClock;
  // A one-byte text that OnText did not take: the window base offers the
  // same character to OnChar next, which must not handle it twice.
  int32_t mUnhandledByte = -1;
};

// Characters counted by lead bytes.
int32_t Utf8Length(const TSharedString& text);
// Bytes of the character that ends just before the position (0 at the start).
int32_t Utf8PrevCharLength(int32_t position, const TSharedString& text);
