#pragma once
// A watering can: a use starts a timed use in which the target fades out and
// its dependents fade in; the target changes when the time is up.

#include "game/play/tools/tool.h"

class WateringCanTool_t : public Tool_t {
 public:
  using Tool_t::Tool_t;
  bool UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts, std::string& usedOn,
             int32_t screen) override;
  bool Update(float dt) override;
};
