#pragma once
// Timed work run from the frame: a task runs when its list runs and it is due,
// and is deleted by its list once it reports that it is finished.

#include <cstddef>
#include <cstdint>
#include <list>

class TTask {
 public:
  virtual ~TTask() = default;
  // Whether the task runs in this pass (0: idle pass, 1: draw pass).
  virtual bool ShouldRun(int32_t pass);
  // True keeps the task; false means it is finished and its list deletes it.
  virtual bool Run() = 0;
};

// An ordered list of tasks that owns them. Tasks may add, remove or clear
// tasks of the list, themselves included, while the list runs: removals take
// effect after the walk, and every task is deleted at most once.
class TTaskList {
 public:
  TTaskList() = default;
  TTaskList(const TTaskList&) = delete;
  TTaskList& operator=(const TTaskList&) = delete;
  ~TTaskList();

  // Appends; the list takes ownership. Allowed while running.
  void Add(TTask* task);
  // Hands ownership back to the caller; false when the task is not in the list.
  // While running, the task stays linked (but is skipped) until the walk ends.
  bool Remove(TTask* task);
  // Deletes every task; while running, they are skipped and deleted after the walk.
  void Clear();
  // Runs every due task once, in order.
  void Run(int32_t pass);

  bool IsRunning() const { return mRunning; }
  bool Contains(const TTask* task) const;
  std::size_t Count() const;

 private:
  struct Node {
    TTask* task;
    bool removed;  // no longer part of the list; unlinked after the walk
    bool doomed;   // removed by Clear: the list still owns it and deletes it
  };

  void Sweep();

  std::list<Node> mNodes;
  bool mRunning = false;
};
