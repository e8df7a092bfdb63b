#pragma once
// Told when a picture's effect ends.

#include <string>

class PictSmall_t;

class TEffHolder_t {
 public:
  // May clear keep to leave the finished effect attached and drawing.
  virtual void OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) {
    (void)pict;
    (void)effectName;
    (void)keep;
  }

 protected:
  ~TEffHolder_t() = default;
};
