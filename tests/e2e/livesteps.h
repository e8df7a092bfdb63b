#pragma once
// Steps sent to a running program one look at a time, for a test that plays
// as a person does: it looks at the frame the program just drew, decides,
// and sends its next click. The harness plays them from a file in the
// sandbox ("follow", tests/e2e/fixtures/harness.cpp).

#include <filesystem>
#include <string>

#include "tests/e2e/frame.h"

class ProgramSandbox;

class LiveSteps {
 public:
  explicit LiveSteps(const ProgramSandbox& sandbox);

  // The step that has the harness play what Send appends, from there on.
  std::string Follow() const;
  // The running program's id, once started: a look gives up when it ends.
  void Watch(int pid) { pid_ = pid; }
  // Appends steps (each ending in ';').
  void Send(const std::string& steps) const;
  // The first frame drawn after the steps sent so far were played; an
  // empty one (width 0), and a failure of the running test saying what
  // was looked for, when none came within two minutes or the program ended.
  Frame Look(const std::string& lookingFor);
  // Waits until every step sent so far was played, however long they take
  // (each wait among them ends a stuck run itself); false, and a failure of
  // the running test naming what was played, when the program ended first.
  bool Played(const std::string& what);
  // The harness goes on with the steps after Follow.
  void End() const { Send("endfollow;"); }
  // True once the watched program has ended (it may not have been waited for yet).
  bool ProgramEnded() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path steps_;
  int pid_ = -1;
  int looks_ = 0;
};
