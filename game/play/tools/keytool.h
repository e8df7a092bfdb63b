#pragma once
// A key: used on the topmost hit picture that names it, unless a visible
// selectable picture lies over that target.

#include "game/play/tools/tool.h"

class KeyTool_t : public Tool_t {
 public:
  using Tool_t::Tool_t;
  bool UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts, std::string& usedOn,
             int32_t screen) override;
  bool CanUseOn(int32_t screen, const std::string& name) const override;
};
