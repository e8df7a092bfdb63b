#pragma once
// A flash light: lights a dark hot-spot screen around the pointer, and
// shows the pictures that depend on a found picture.

#include "game/play/tools/tool.h"

class FlashLightTool_t : public Tool_t {
 public:
  using Tool_t::Tool_t;
  void Draw(float px, float py, const GameScreen_t* screen, const TPixelRect& clip) override;
  void OnPictureFound(PictSmall_t* pict) override;
  bool CanUseOn(int32_t screen, const std::string& name) const override;
  // The light changes no picture: a finished use leaves the scene alone.
  bool RestoreOn(PictSmall_t* pict) override;

  // The light texture was last drawn cut to the screen's circle.
  bool masked = false;
};
