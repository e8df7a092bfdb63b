/*
 * Implements the child visitors: a post-order walk that calls OnPopped on each child, flag
 * masking, and detaching plus deferred deletion of children.
 */
#include "core/windows/windowspiders.h"

#include "core/windows/windowmanager.h"

bool TModalPoppedSpider::Visit(TWindow* child) {
  TModalPoppedSpider inner;
  child->WalkChildren(inner);
  child->OnPopped();
  return true;
}

bool TWindowClearFlags::Visit(TWindow* child) {
  child->SetFlags(child->GetFlags() & mMask);
  if (mRecursive) child->WalkChildren(*this);
  return true;
}

bool ChildrenDelete::Visit(TWindow* child) {
  // The child is detached before ScheduleDelete, which would otherwise report it as still a child;
  // with no manager it is deleted at once.
  mOwner->RemoveChild(child);
  if (TWindowManager* manager = GetWindowManager()) {
    manager->ScheduleDelete(child);
  } else {
    delete child;
  }
  return true;
}
