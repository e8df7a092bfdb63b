/*
 * Turns a found item's names and rectangles into a flight plan and picks its find sound, without
 * touching scene state.
 */
#include "game/play/findeffect.h"

FindEffectPlan_t PlanFindEffect(const FindEffectInput_t& in) {
  FindEffectPlan_t plan;
  const int32_t halfW = (in.pict.right - in.pict.left) / 2;
  const int32_t halfH = (in.pict.bottom - in.pict.top) / 2;
  // This is the top-left corner that centres the picture on the slot: slot 100,500 to 200,540 and
  // a 40x20 picture give 130,510.
  plan.target = TVec2(static_cast<float>(in.slot.left + in.slot.right) * 0.5f - static_cast<float>(halfW),
                      static_cast<float>(in.slot.top + in.slot.bottom) * 0.5f - static_cast<float>(halfH));
  if (in.hasButton) {
    // flyToButton is set even when the button is missing; the target then stays on the slot.
    if (in.buttonFound) plan.target = in.buttonPos;
    plan.flyToButton = true;
  }
  plan.effectName = in.effFindName.empty() ? std::string("EffFind") : in.effFindName;
  if (plan.effectName.find("EffFindFall") != std::string::npos) {
    plan.fall = true;
    const float left = static_cast<float>(in.pict.left);
    // A falling effect overrides any button target: x stays, and y goes to 800 on the main scene
    // or to 130 below the picture's top elsewhere.
    plan.target = in.mainScreen ? TVec2(left, 800.0f) : TVec2(left, static_cast<float>(in.pict.top) + 130.0f);
  }
  if (in.effFindName.empty())
    plan.sparkle = true;
  else if (in.effFindName.find("EffFind3D") != std::string::npos)
    plan.disableMenu = true;
  return plan;
}

std::string FindSoundName(const std::string& itemSound, const std::string& forTool, bool partEffectOnly,
                          bool primary) {
  if (!itemSound.empty()) return itemSound;
  // A tool other than FlashLight, a part-only effect or a non-primary click gives no sound.
  if ((forTool.empty() || forTool == "FlashLight") && !partEffectOnly && primary) return "item_finding";
  return std::string();
}
