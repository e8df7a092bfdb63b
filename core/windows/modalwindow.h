#pragma once
// A window on the modal stack: it bounds input and messages, owns the task
// list and clock of the windows inside it, hands focus to a chosen child,
// turns Enter and Escape into its default and cancel buttons, fires buttons
// by hot key and closes itself on a close message with its name.

#include <map>
#include <memory>
#include <set>

#include "core/runtime/clock.h"
#include "core/runtime/task.h"
#include "core/windows/window.h"

extern const TClassDescriptor kModalWindowClass;

class TModalWindow : public TWindow {
 public:
  TModalWindow();
  ~TModalWindow() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TModalWindow"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  bool Activate() override;
  void PostInit(const TWindowStyle& style) override;
  bool OnMessage(TMessage* message) override;
  bool OnChar(uint8_t character) override;
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  void OnFocus(TWindow* previous) override;
  // An empty button name removes the binding.
  virtual void RegisterHotkey(const TSharedString& hotkey, const TSharedString& buttonName);

  void AddTask(TTask* task) { mTasks.Add(task); }
  void RemoveTasks() { mTasks.Clear(); }
  void RunTasks(int32_t pass) { mTasks.Run(pass); }
  TTaskList& GetTaskList() { return mTasks; }
  TClock* GetClock() { return &mClock; }
  // The script file the window was built from, for log lines.
  const TSharedString& GetScriptFile() const { return mScriptFile; }
  void SetScriptFile(const TSharedString& file) { mScriptFile = file; }

  TWindow* GetFocusChild() const { return mFocusChild; }
  void SetFocusChild(TWindow* window);
  void UpdateCover(TWindow* window, bool covering);
  bool IsCoveredBy(const TWindow* window) const { return mCover.count(const_cast<TWindow*>(window)) != 0; }

  static TSharedString ParseHotkey(const TSharedString& text);
  void PressHotkeyButton(const TSharedString& buttonName);
  // The bound button name, or empty.
  TSharedString GetHotkeyBinding(const TSharedString& normalised) const;

 private:
  TTaskList mTasks;
  TWindow* mFocusChild = nullptr;
  std::set<TWindow*> mCover;
  TClock mClock;
  std::map<TSharedString, TSharedString> mHotkeys;
  TSharedString mScriptFile;
};
