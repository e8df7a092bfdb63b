#pragma once
// A tool that reaches objects: each use settles the dependents of one target,
// which itself stays as it is; used up when no real target is left.

#include "game/play/tools/tool.h"

class ReachObjectTool_t : public Tool_t {
 public:
  using Tool_t::Tool_t;
  bool UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts, std::string& usedOn,
             int32_t screen) override;
  bool CanUseOn(int32_t screen, const std::string& name) const override;
  // The reached picture stays as it is: only its dependents are settled.
  bool RestoreOn(PictSmall_t* pict) override;

 private:
  // Targets still waiting for the tool, the companion pictures aside.
  int32_t TargetsLeft() const;
};
