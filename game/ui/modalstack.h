#pragma once
// The game's stack of open dialogs: which window opened each one and how,
// so that closing a dialog brightens its opener again and reports to it.
// Modes: 0 opens at once; 3 darkens the opener first and opens when dark;
// 4 opens at once over an opener darkened at once. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/sharedstring.h"

class TBoardWidget;
class TModalWindow;
class TWindow;

class ModalStack_t {
 public:
  struct Entry {
    TBoardWidget* opener;  // not owned; null once the opener is gone
    int32_t mode;
  };

  // Opens the dialog script ("DoModal") for the opener.
  void DoModalScript(TBoardWidget* opener, const TSharedString& scriptPath, int32_t mode);
  // Runs script text that opens a dialog (mode 0 at once, 3 when dark).
  void PushWithShadow(TBoardWidget* opener, const TSharedString& luaCode, int32_t mode);
  // Records an opener without opening anything.
  void Add(TBoardWidget* opener, int32_t mode);
  // Called by a dialog as it closes, with its result; close pops the top
  // modal window by name.
  void PopModal(TWindow* closed, int32_t result, bool close);
  // The answer of a dialog taken down unanswered (its script failed, or it
  // showed no way out): what every opener reads as a question's "no".
  static constexpr int32_t kUnanswered = 2;
  // A dialog's modal window, still on the stack, is taken down: the record
  // of its opener goes as after an answer, and the opener lights again and
  // hears kUnanswered. A dialog without a record is left to its script.
  void TakenDown(TModalWindow* dialog);

  void ForgetOpener(const TBoardWidget* opener);
  const std::vector<Entry>& GetEntries() const { return entries_; }

 private:
  void DropGoneOpeners();
  // The index of the newest record whose opener lies in the modal window
  // under a dialog's own; entries_.size() when none does.
  size_t RecordUnder(const TWindow* under) const;
  // Drops the record and those above it; its opener lights and hears the result.
  void Answer(size_t index, TWindow* closed, int32_t result);

  std::vector<Entry> entries_;  // the last is the top
};

ModalStack_t* GetModalStack();
void FreeModalStack();
// Drops the opener from the stack when there is one (window destruction).
void ForgetModalOpener(const TBoardWidget* opener);
