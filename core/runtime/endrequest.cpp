/*
 * Keeps one installed end-request check in a function-local static and asks it on demand.
 */
#include "core/runtime/endrequest.h"

namespace {

std::function<bool()>& Check() {
  static std::function<bool()> check;
  return check;
}

}  // namespace

void SetEndRequestCheck(std::function<bool()> check) { Check() = std::move(check); }

bool IsEndRequested() {
  const std::function<bool()>& check = Check();
  // An empty check gives false without being called.
  return check && check();
}
