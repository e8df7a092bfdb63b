#pragma once
// An info tool: used once on the picture that names it, on any screen, it
// opens its info window over the main game window.

#include "game/play/tools/tool.h"

class InfoTool_t : public Tool_t {
 public:
  using Tool_t::Tool_t;
  bool UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts, std::string& usedOn,
             int32_t screen) override;
  // The picture keeps its look; only its tool name goes.
  bool RestoreOn(PictSmall_t* pict) override;
};
