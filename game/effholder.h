#pragma once
// Told when a picture's effect ends. The listener may clear `keep` to have
// the finished effect stay attached in its final state.

#include "core/base/sharedstring.h"

class PictSmall_t;

class TEffHolder_t {
 public:
  virtual ~TEffHolder_t() = default;
  virtual void OnEffect(PictSmall_t* /*picture*/, const TSharedString& /*name*/, bool& /*keep*/) {}
};
