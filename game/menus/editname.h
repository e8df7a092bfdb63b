#pragma once
// The dialogs that take a player name from their text field and hand it to
// their window script: renaming the current player, adding a player, and
// the first player's name when there is none. The script stores the name.

#include "game/ui/boardwidget.h"

class TTextEdit;

extern const TClassDescriptor kEditNameClass;
extern const TClassDescriptor kAddNameClass;
extern const TClassDescriptor kFirstEnterNameClass;

class TEditName : public TBoardWidget {
 public:
  enum : int32_t { kAccepted = 3, kCancelled = 4 };

  TEditName();

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TEditName"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  // A click anywhere on the dialog leaves the keyboard with its field.
  bool OnMouseUp(const TPixelPoint& point) override;

  void Accept();
  // The text of the first child when it is a text field, else "1".
  TSharedString GetEnteredName() const;
  // That field; null when the first child is none.
  TTextEdit* GetNameField() const;
  bool IsRename() const { return rename_; }

 protected:
  bool rename_ = true;
};

class TAddName : public TEditName {
 public:
  TAddName();

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TAddName"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }
};

class TFirstEnterName : public TBoardWidget {
 public:
  TFirstEnterName();

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TFirstEnterName"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  // A click anywhere on the dialog leaves the keyboard with its field.
  bool OnMouseUp(const TPixelPoint& point) override;

  void Accept();
  // The text of the first child that is a text field, else "1".
  TSharedString GetEnteredName() const;
  // That field; null when there is none.
  TTextEdit* GetNameField() const;
};

// With rename set, the current player's own name (any letter case) is free;
// otherwise a name is in use when a player has it, ignoring case.
bool IsNameInUse(const TSharedString& name, bool rename);
