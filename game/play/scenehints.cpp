// Help for the player: the hint button's glow that flies to a picture that
// can be found now, the quest hint that marks the quest item (blinking when
// its list is timed), and the silhouette shown for a clicked list entry.

#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/vec.h"
#include "core/files/log.h"
#include "game/data/gameprogress.h"
#include "game/pictures/iniparticlesystem.h"
#include "game/pictures/shaper.h"
#include "game/particles/movingemitter.h"
#include "game/particles/particlessystem.h"
#include "game/play/autotypedcell.h"
#include "game/play/gametutor.h"
#include "game/play/itemlist.h"
#include "game/play/maingameres.h"
#include "game/play/pictmix.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "game/ui/cursormanager.h"
#include "game/play/tools/toolspane.h"
#include "game/play/tools/tool.h"
#include "game/play/screens/gamescreenset.h"

using namespace gameevent;

namespace {

// Emitter of the glow over the target picture.
constexpr const char* kHintEmitter = "hint";
// Emitter that flies from the hint button to the target.
constexpr const char* kFlyingEmitter = "HintFlying";
// A DependOn chain longer than this is taken as a cycle.
constexpr int32_t kMaxDependChain = 64;

// E.g. left 10 and right 30 give x 20.
TVec2 CentreOf(const TPixelRect& r) {
  return TVec2(static_cast<float>(r.left + r.right) * 0.5f, static_cast<float>(r.top + r.bottom) * 0.5f);
}

}  // namespace

// Returns true when the button took the press. A press on a button that is not full is taken but
// does nothing. When ShowHint fails, the press is released and Reset is skipped, so the charge is
// kept.
bool MainGameRes_t::ClickHintButton(const TPixelPoint& point) {
  if (!hints.button || !hints.button->GetButton()) return false;
  AnimButton_t* button = hints.button->GetButton();
  if (!button->OnMouseDown(point.x, point.y)) return false;
  if (!hints.button->IsFull()) return true;
  if (ShowHint()) {
    // ShowHint can succeed without FlyHintTo, when a tutorial step takes the hint event; the
    // target name is then empty.
    if (hints.targetName.empty()) {
      LogPrintf("scene: hint given by the tutorial");
    } else {
      LogPrintf("scene: hint shown at '%s'", hints.targetName.c_str());
    }
    PlaySound("hint_show");
    hints.button->Reset();
  } else {
    LogPrintf("scene: the hint has nothing to show, the button stays charged");
    button->OnMouseUp(point.x, point.y);
  }
  return true;
}

bool MainGameRes_t::IsOnHintButton(const TPixelPoint& point) const {
  const AnimButton_t* button = hints.button ? hints.button->GetButton() : nullptr;
  if (!button) return false;
  const TPixelRect r = button->GetRect();
  // Half-open test: the right and bottom edges are outside.
  return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

// The visible picture on the current screen that opens the given close-up; the scene and below
// have none.
PictSmall_t* MainGameRes_t::FindHotSpotFor(int32_t screen) const {
  if (!pictures.mix || screen <= 1) return nullptr;
  for (PictSmall_t* pict : pictures.mix->pictures)
    if (pict && pict->visible && pict->switchToScreen == screen && pict->screen == screens.current) return pict;
  return nullptr;
}

// Chooses where the hint points: the pair partner first, then a random reachable instance of an
// open item. A picture hidden on the scene is traced to the picture it waits on, and a close-up
// picture to the hot spot that opens it. When no place can be shown, an event lets the tutorial
// explain why. It returns false whenever the button should keep its charge.
bool MainGameRes_t::ShowHint() {
  if (!window) return false;
  if (hints.shaper && hints.shaper->GetShape()) hints.shaper->Start(nullptr);
  // No new hint while the last one's particles are still alive.
  if (hints.particles && hints.particles->GetParticleCount() > 0) return false;
  ItemList_t* list = items.Current();
  if (!list || !pictures.mix) return false;
  const bool toolInHand = tools.InHand();

  if (list->collectMode == ItemList_t::kPair && list->pairItem) {
    if (PictSmall_t* partner = pictures.mix->FindPict(list->GetPairPartnerName())) {
      FlyHintTo(partner);
      return true;
    }
  }

  std::vector<ListItem_t*> candidates;
  for (ListItem_t* item : list->items) {
    if (item->done) continue;
    // A quest-before-all item replaces every candidate, so the hint can only point at it.
    if (item->questType == ListItem_t::kQuestBeforeAll) {
      candidates.assign(1, item);
      break;
    }
    if (list->WaitsForOtherEntries(*item)) continue;
    candidates.push_back(item);
  }
  if (candidates.empty()) {
    RaiseEvent(kHintHasNotEnabledItems, "", screens.current, false, toolInHand);
    return false;
  }

  std::vector<PictSmall_t*> ready, blocked;
  for (ListItem_t* item : candidates) {
    // Only quest types from kOrdinary to kQuestBeforeAll take part.
    if (item->questType < ListItem_t::kOrdinary || item->questType > ListItem_t::kQuestBeforeAll) continue;
    for (const ListInstance_t& instance : item->instances) {
      if (instance.found || instance.touched) continue;
      PictSmall_t* pict = pictures.mix->FindPict(instance.name);
      if (!pict || pict->GetEffect()) continue;
      // On the current screen, or, from the scene, in a close-up that still holds items.
      const bool onScreen =
          pict->screen == screens.current || (screens.current == 1 && pict->screen > 1 && CloseUpHasItems(pict->screen));
      if (!onScreen) continue;
      const bool reachable = pict->accessible && (pict->forTool.empty() || tools.Have(pict->forTool, true));
      (reachable ? ready : blocked).push_back(pict);
    }
  }
  if (ready.empty() && blocked.empty()) {
    RaiseEvent(kHintHasNotEnabledItems, "", screens.current, false, toolInHand);
    return false;
  }
  // Blocked pictures are drawn only when none is ready.
  const std::vector<PictSmall_t*>& pool = ready.empty() ? blocked : ready;
  const int32_t n = static_cast<int32_t>(pool.size());
  const int32_t draw = hints.random ? hints.random() : (std::rand() & 0x7fff);
  // Scales a draw in 0..32767 to an index in 0..n. E.g. n = 3 and draw 20000 give 1.83, so index
  // 1; draw 32767 gives 3, which the next line sets back to 0.
  int32_t chosenIndex = static_cast<int32_t>(static_cast<double>(draw) * (n / 32767.0));
  if (chosenIndex >= n || chosenIndex < 0) chosenIndex = 0;
  PictSmall_t* chosen = pool[static_cast<size_t>(chosenIndex)];

  PictSmall_t* target = chosen;
  if (chosen->screen <= 1 || chosen->screen == screens.current) {
    if (!chosen->visible && chosen->screen <= 1 && !chosen->dependOn.empty()) {
      // Follows dependOn to the picture that reveals the chosen one, stopping after
      // kMaxDependChain steps or at a missing name.
      for (int32_t steps = 0; steps < kMaxDependChain && !target->dependOn.empty(); ++steps) {
        PictSmall_t* next = pictures.mix->FindPict(target->dependOn);
        if (!next) break;
        target = next;
      }
    }
  } else {
    // A close-up picture seen from outside is pointed at through the hot spot that opens it.
    target = FindHotSpotFor(chosen->screen);
    if (!target) return false;
  }

  if (target->screen > 1) {
    bool quest = false;
    for (const ListItem_t* item : list->items)
      if (item->questType == ListItem_t::kQuest && item->HasInstance(target->name)) quest = true;
    // A hidden or unreachable close-up target, or one that belongs to a quest item, gets an
    // explanation instead of the glow.
    if (!target->visible || !target->accessible || quest) return ExplainHiddenHintTarget(toolInHand);
  }
  // A target in another close-up cannot be shown; the events say why, and the charge is kept.
  if (target->screen != screens.current && target->screen > 1) {
    if (chosen->forTool.empty()) {
      RaiseEvent(kClickOnPict, chosen->name, kNoNumber, false, false);
    } else if (PaneHasHintToolForScreen()) {
      RaiseEvent(kHintInvisibleItemHasTool, "", screens.current, true, toolInHand);
    } else {
      RaiseEvent(kHintInvisibleItem, "", screens.current, false, toolInHand);
    }
    return false;
  }

  // In pair mode, every half of the item gets its own glow.
  if (list->collectMode == ItemList_t::kPair) {
    const int32_t index = list->FindItemByInstance(target->name);
    if (ListItem_t* item = index >= 0 ? list->GetItem(index) : nullptr) {
      for (const ListInstance_t& instance : item->instances)
        if (PictSmall_t* half = pictures.mix->FindPict(instance.name)) FlyHintTo(half);
      return true;
    }
  }
  FlyHintTo(target);
  return true;
}

bool MainGameRes_t::PaneHasHintToolForScreen() const {
  // The flash light only lights a close-up: it is not what finds its items.
  return tools.pane &&
         (tools.pane->HasIndirectToolForScreen(screens.current) || tools.pane->HasToolForScreen(screens.current, true));
}

// Returns whether the press counts as a hint; only a tool event that a tutorial step takes makes
// it count.
bool MainGameRes_t::ExplainHiddenHintTarget(bool toolInHand) {
  const Tool_t* held = tools.Selected();
  if (held && held->IsUsableOnScreen(screens.current)) {
    RaiseEvent(kHintInvisibleItemSelectTool, "", screens.current, true, true);
    return false;
  }
  // A tool the player has for this close-up is the answer: the press counts
  // as a hint when a tutorial step takes the event and points at the tool.
  // Untaken, nothing would show, and the hint is kept.
  if (tools.pane && tools.pane->HasHeldToolForScreen(screens.current, std::string()))
    return RaiseEvent(kHintInvisibleItemHasInvisibleTool, "", screens.current, true, toolInHand);
  if (PaneHasHintToolForScreen())
    return RaiseEvent(kHintInvisibleItemHasTool, "", screens.current, true, toolInHand);
  RaiseEvent(kHintInvisibleItem, "", screens.current, false, toolInHand);
  return false;
}

// Marks the target and resets the glow timer when the glow is timed. With no fly speed, the glow
// starts at the target at once. Otherwise a copy of the glow is placed at the target with state 0,
// and a moving emitter flies to it from the hint button's centre. Each flight's index is its place
// in hints.flying.
void MainGameRes_t::FlyHintTo(PictSmall_t* pict) {
  if (!pict) return;
  hints.targetName = pict->name;
  if (GetGameProgress().hintShowingTime > 0) hints.glowTime = 0;
  const TVec2 centre = CentreOf(pict->screenRect);
  ParticlesSystem_t* system = GetGameParticlesSystem();
  if (hints.flySpeed <= 0) {
    system->StartAt(kHintEmitter, centre.x, centre.y, screens.current, 1);
    return;
  }
  system->StartCopyAt(kHintEmitter, centre.x, centre.y, screens.current, 0);
  const TVec2 from =
      hints.button && hints.button->GetButton() ? CentreOf(hints.button->GetButton()->GetRect()) : centre;
  auto* flying = new MovingEmitter_t(system, kFlyingEmitter, from, centre, hints.flySpeed, screens.current);
  hints.flying.push_back(flying);
  flying->index = flying->index2 = static_cast<int32_t>(hints.flying.size()) - 1;
  system->SetEmitterState(kFlyingEmitter, 1, 1, flying->index);
}

// Moves each flight. On arrival, it switches on its glow at index2, falling back to index, then
// deletes the flight. i is not advanced after an erase, because the next flight has moved into
// slot i.
void MainGameRes_t::UpdateFlyingHints(float seconds) {
  if (hints.flying.empty()) return;
  ParticlesSystem_t* system = GetGameParticlesSystem();
  for (size_t i = 0; i < hints.flying.size();) {
    MovingEmitter_t* flying = hints.flying[i];
    TVec2 point;
    if (!flying->Update(seconds, point)) {
      ++i;
      continue;
    }
    if (!system->SetEmitterState(kHintEmitter, 1, 0, flying->index2))
      system->SetEmitterState(kHintEmitter, 1, 0, flying->index);
    const float flight = flying->GetElapsed();
    // A flight between 0.02 and 0.2 seconds gets two 0.1-second particle steps before the glow is
    // left to run.
    if (flight > 0.02f && flight < 0.2f) {
      // A short flight would show a glow that has barely begun.
      system->Update(0.1f);
      system->Update(0.1f);
    }
    flying->Stop();
    delete flying;
    hints.flying.erase(hints.flying.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The indices are renumbered so each flight still matches its place after erasures.
  for (size_t i = 0; i < hints.flying.size(); ++i)
    hints.flying[i]->index = hints.flying[i]->index2 = static_cast<int32_t>(i);
}

// glowTime -1 means no timed glow. The timer runs only while no flight is on its way; e.g. with a
// limit of 5 the glow stops after 5 seconds.
void MainGameRes_t::UpdateHintGlow(float seconds) {
  const int32_t limit = GetGameProgress().hintShowingTime;
  if (!hints.flying.empty() || limit <= 0 || hints.glowTime <= -1.0f) return;
  hints.glowTime += seconds;
  if (hints.glowTime < static_cast<float>(limit)) return;
  if (HasGameParticlesSystem()) GetGameParticlesSystem()->StopEmitter(kHintEmitter, true);
  hints.glowTime = -1.0f;
}

void MainGameRes_t::ClearHint() {
  hints.targetName.clear();
  if (HasGameParticlesSystem()) GetGameParticlesSystem()->StopEmitter(kHintEmitter, true);
  // The flights are owned here, so each is stopped and deleted before the vector is cleared.
  for (MovingEmitter_t* flying : hints.flying) {
    flying->Stop();
    delete flying;
  }
  hints.flying.clear();
}

// Ends a timed glow still on show, and sets a button that is not full to 0.1 seconds short of its
// recharge time.
void MainGameRes_t::ChargeHint() {
  if (GetGameProgress().hintShowingTime > 0 && hints.glowTime > -1.0f) {
    if (HasGameParticlesSystem()) GetGameParticlesSystem()->StopEmitter(kHintEmitter, true);
    hints.glowTime = -1.0f;
  }
  if (hints.button && !hints.button->IsFull()) hints.button->SetCharge(hints.button->GetRechargeTime() - 0.1f);
}

// Starts or stops the glow over the list's quest target. The glow is shown on the target, or on
// the hot spot of the close-up that holds it. Without a particle system, it only resets the timer
// and reports success.
bool MainGameRes_t::SetQuestHint(bool on, bool immediate) {
  ItemList_t* list = items.Current();
  if (!list || !pictures.mix) return false;
  std::string instance;
  const std::string emitter = list->GetQuestHintTarget(instance);
  PictSmall_t* target = instance.empty() ? nullptr : pictures.mix->FindPict(instance);
  if (!target) return false;
  PictSmall_t* shown = target->screen > 1 ? FindHotSpotFor(target->screen) : target;
  if (!shown) return false;
  if (!HasGameParticlesSystem()) {
    hints.questTimer = 0;
    return true;
  }
  ParticlesSystem_t* system = GetGameParticlesSystem();
  if (!on) {
    if (!emitter.empty()) system->StopEmitter(emitter.c_str(), false);
    // Only a non-immediate stop disarms a pending timed hint.
    if (!immediate) hints.questArmed = false;
    hints.questRunning = false;
    hints.questTimer = 0;
    return true;
  }
  // Inside a close-up, only a target of that close-up can glow.
  if (screens.current > 1 && target->screen != screens.current) return false;
  // A target that needs a tool glows only when the tool is owned or some tool is in hand.
  if (!target->forTool.empty() && !tools.Have(target->forTool, true) && !tools.InHand()) return false;
  // A timed list only arms the hint here; the glow is not started.
  if (!immediate && list->timedHintQuest) {
    hints.questArmed = true;
  } else {
    const TVec2 centre = CentreOf(shown->screenRect);
    if (!emitter.empty()) system->StartAt(emitter.c_str(), centre.x, centre.y, screens.current, 1);
    if (!emitter.empty() && !hints.questRunning) LogPrintf("scene: quest glow at '%s'", instance.c_str());
    hints.questRunning = true;
  }
  hints.questTimer = 0;
  return true;
}

// Works only when the shaper exists and shows nothing. The first open cell under the point
// advances the shaper to its item's first open silhouette.
bool MainGameRes_t::ClickListCell(const TPixelPoint& point) {
  if (!hints.shaper || hints.shaper->GetShape()) return false;
  for (ListCell_t* cell : items.cells) {
    if (!cell->item || cell->item->done) continue;
    const TPixelRect r = cell->Rect();
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
    hints.shaper->Advance(cell->item->FirstOpenSilhouette());
    return true;
  }
  return false;
}

// While a step teaches one control, only that control reacts to the press.
bool MainGameRes_t::OfferToTutorStep(const TPixelPoint& point, int32_t phase) {
  if (!tutorial.tutor) return false;
  const int32_t kind = tutorial.tutor->GetInteractKind();
  // In the press phase, the control the step teaches takes the press, and true is returned even
  // when the control did nothing. The hot-spot case is the exception.
  if (phase == 1) {
    switch (kind) {
      case kTutorHintButton:
        if (ClickHintButton(point)) tutorial.tutor->CloseWindow();
        return true;
      case kTutorListEntry:
        if (ClickListCell(point)) tutorial.tutor->CloseWindow();
        return true;
      case kTutorHotSpot: {
        // The hit test opens the close-up the point leads to.
        int32_t index = -1;
        const int32_t before = screens.current;
        if (pictures.mix) pictures.mix->PictAt(point.x, point.y, index, screens.current);
        // A hit test that changed no screen leaves the press to the scene.
        if (screens.current == before) return false;
        tutorial.tutor->CloseWindow();
        const bool paneShown = tools.pane && tools.pane->IsShown();
        RaiseEvent(kOpenedHotSpotScreen, "", screens.current, paneShown && HasScreenTool(), tools.InHand());
        screens.switchOverlay.StartHiding();
        // The press has opened the close-up: going on, the scene's own hit
        // test would take the hot spot again from inside the close-up and
        // return to the scene.
        return true;
      }
      case kTutorTool:
        if (tools.Click(point)) tutorial.tutor->CloseWindow();
        return true;
      default:
        return false;
    }
  }
  // In the move phase, only a hot-spot step takes the event: the move reaches the screen set
  // unless a tool is running, and the cursor follows the point.
  if (phase != 2 || kind != kTutorHotSpot) return false;
  Tool_t* tool = tools.Selected();
  if (!(tool && tool->running) && screens.set) screens.set->OnMouseMove(point.x, point.y, screens.current, tool);
  if (CursorManager_t* cursor = GetCursorManager()) cursor->SetPos(point.x, point.y);
  return true;
}
