#include "core/runtime/task.h"

#include <utility>

bool TTask::ShouldRun(int32_t pass) { return true; }

TTaskList::~TTaskList() { Clear(); }

void TTaskList::Add(TTask* task) {
  if (task) mNodes.push_back(Node{task, false, false});
}

bool TTaskList::Remove(TTask* task) {
  for (auto it = mNodes.begin(); it != mNodes.end(); ++it) {
    if (it->task != task) continue;
    if (it->removed && !it->doomed) continue;
    if (mRunning) {
      // A task cleared earlier in this walk is handed back, not deleted.
      it->removed = true;
      it->doomed = false;
    } else {
      mNodes.erase(it);
    }
    return true;
  }
  return false;
}

void TTaskList::Clear() {
  if (mRunning) {
    for (auto& node : mNodes) {
      if (!node.removed) {
        node.removed = true;
        node.doomed = true;
      }
    }
    return;
  }
  // Unlink first, so that destructors that look at the list see it empty.
  std::list<Node> nodes;
  nodes.swap(mNodes);
  for (auto& node : nodes) {
    if (!node.removed || node.doomed) delete node.task;
  }
}

void TTaskList::Run(int32_t pass) {
  if (mRunning) return;  // a task running its own list again would re-enter the walk
  mRunning = true;
  for (auto it = mNodes.begin(); it != mNodes.end();) {
    auto next = std::next(it);
    if (!it->removed && it->task->ShouldRun(pass)) {
      if (!it->task->Run()) {
        // A task that removed itself during its run belongs to its remover.
        if (!it->removed || it->doomed) delete it->task;
        mNodes.erase(it);
      }
    }
    it = next;
  }
  mRunning = false;
  Sweep();
}

void TTaskList::Sweep() {
  std::list<Node> gone;
  for (auto it = mNodes.begin(); it != mNodes.end();) {
    auto next = std::next(it);
    if (it->removed) gone.splice(gone.end(), mNodes, it);
    it = next;
  }
  for (auto& node : gone) {
    if (node.doomed) delete node.task;
  }
}

bool TTaskList::Contains(const TTask* task) const {
  for (const auto& node : mNodes) {
    if (node.task == task && !node.removed) return true;
  }
  return false;
}

std::size_t TTaskList::Count() const {
  std::size_t n = 0;
  for (const auto& node : mNodes) n += node.removed ? 0 : 1;
  return n;
}
