#pragma once
// The game's yes/no question. Its script lays it out and shows the texts;
// the answer goes to the window that asked, through the modal stack:
// 1 yes, 2 no.

#include "game/ui/boardwidget.h"

extern const TClassDescriptor kYesNoClass;

class TYesNo : public TBoardWidget {
 public:
  enum : int32_t { kYes = 1, kNo = 2 };

  TYesNo();

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TYesNo"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }
  // Keys are left to the modal window, which hands Escape on as "no"
  // (TBoardWidget::OnKeyDown).
};
