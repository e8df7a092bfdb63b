#pragma once
// A tool used by clicking inside its place rectangle: it then acts on its
// first target wherever that lies.

#include "game/play/tools/tool.h"

class PlaceTool_t : public Tool_t {
 public:
  using Tool_t::Tool_t;
  bool UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts, std::string& usedOn,
             int32_t screen) override;
  bool HitTest(int32_t x, int32_t y, int32_t screen, const GameScreen_t* record) const override;
};
