/*
 * Implements the reach-object tool. UseAt walks the scene's pictures topmost first and takes the
 * first selectable, visible picture under the point on the given screen. If that picture is one of
 * this tool's targets, UseAt clears its forTool and settles its dependents, while the reached
 * picture itself keeps its visibility. RestoreOn repeats that for a saved use. Both mark the tool
 * absent and used up once no non-companion picture still waits for it.
 */
#include "game/play/tools/reachobjecttool.h"

#include "game/pictures/pictsmall.h"

namespace {

// The scene's companion pictures end in '_'; they never keep a tool in play.
bool IsCompanion(const std::string& name) { return !name.empty() && name.back() == '_'; }

}  // namespace

int32_t ReachObjectTool_t::TargetsLeft() const {
  int32_t left = 0;
  for (const PictSmall_t* pict : targets)
    if (pict->forTool == id && !IsCompanion(pict->name)) ++left;
  return left;
}

bool ReachObjectTool_t::UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts,
                              std::string& usedOn, int32_t screen) {
  usedOn.clear();
  PictSmall_t* reached = nullptr;
  bool candidateSeen = false;
  int32_t othersLeft = 0;
  for (auto it = picts.rbegin(); it != picts.rend(); ++it) {
    PictSmall_t* pict = *it;
    if (!pict) continue;
    // Only the topmost hit picture counts. Once one is seen, any lower target under the point is
    // counted as still left instead of reached. The reached picture skips the count through the
    // continue.
    if (!candidateSeen && pict->visible && pict->screen == screen && pict->canSelect && Hits(*pict, point, true)) {
      candidateSeen = true;
      if (pict->forTool == id) {
        reached = pict;
        continue;
      }
    }
    if (pict->forTool == id && !IsCompanion(pict->name)) ++othersLeft;
  }
  if (!reached) return false;
  usedOn = reached->name;
  reached->forTool.clear();
  Play(false);
  // Dependents are settled against the opposite of the reached picture's visibility, and the use
  // is live, so animations play.
  SettleDependentsOf(reached, !reached->visible, true);
  if (othersLeft == 0) {
    present = false;
    usedUp = true;
  }
  return true;
}

bool ReachObjectTool_t::RestoreOn(PictSmall_t* pict) {
  // forTool is cleared before TargetsLeft runs, so this picture no longer counts as a target.
  pict->forTool.clear();
  SettleDependentsOf(pict, !pict->visible, false);
  if (TargetsLeft() > 0) return false;
  present = false;
  usedUp = true;
  return true;
}

bool ReachObjectTool_t::CanUseOn(int32_t screen, const std::string& name) const {
  return name == id && IsUsableOnScreen(screen);
}
