// The scene's answer to a left button-down: the ordered offers to what lies
// over the scene, the picture hit test, and what the hit means for the
// current list.

#include "core/base/rect.h"
#include "core/files/log.h"
#include "game/data/gameprogress.h"
#include "game/play/gametutor.h"
#include "game/play/infogameletter.h"
#include "game/play/itemlist.h"
#include "game/play/maingameres.h"
#include "game/play/pictmix.h"
#include "game/play/screens/gamescreen.h"
#include "game/play/screens/gamescreenset.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "core/sound/sound.h"
#include "game/particles/emittermanager.h"
#include "game/play/clickpenalty.h"
#include "game/play/panepict.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/animbutton.h"
#include "game/ui/cursormanager.h"

using namespace gameevent;

// Turns a left button-down into the scene's response. OnMouseDown walks a fixed order of gates and
// offers: entry effect, click penalty, caption card, finished level, cut-scene, busy panes,
// letter, tutorial, close button and hint button. It then hit-tests pictures left of the tool
// panes and inside any open close-up, and sorts the hit into portal, unlisted picture or list
// item. ClickScene tries the held tool, opens or refuses close-ups, and either starts the find
// effect or counts a wrong click. Events reach the observer and the tutorial through RaiseEvent.
bool MainGameRes_t::RaiseEvent(const std::string& name, const std::string& value, int32_t number,
                               bool screenTool, bool toolInHand) {
  if (observer) observer->OnEvent(name, value, number, screenTool, toolInHand);
  // The observer always hears the event; the result is the tutor's answer alone, and false when
  // there is no tutor.
  return tutorial.tutor && tutorial.tutor->OnGameEvent(name, value, number, screenTool, toolInHand);
}

bool MainGameRes_t::PaneHasToolForScreen(int32_t screen) const {
  return tools.pane && tools.pane->HasToolForScreen(screen, false);
}

// toolName is a pointer to member, so the caller picks which string field of each companion is
// cleared.
void MainGameRes_t::HideCompanionPict(PictSmall_t* pict, std::string PictSmall_t::*toolName) {
  if (!pict || !pictures.mix) return;
  // For a picture named "door", the companions looked up are "door_", "door__", "door_reflect" and
  // "door_glow"; missing ones are skipped.
  for (const char* suffix : {"_", "__", "_reflect", "_glow"}) {
    PictSmall_t* companion = pictures.mix->FindPict(pict->name + suffix);
    if (!companion) continue;
    companion->visible = false;
    (companion->*toolName).clear();
    companion->dependOn.clear();
  }
}

void MainGameRes_t::EnterScreen(const TPixelPoint& point, bool toolInHand, int32_t previousScreen) {
  ClearHint();
  // Screens 0 and 1 count as the main scene here and start the switch overlay lighting; entering a
  // close-up starts its hiding instead.
  if (screens.current <= 1) {
    screens.switchOverlay.StartLighting();
  } else {
    // The tutorial hears whether the pane holds a tool for the close-up; a
    // hidden pane that shows one such tool and hides another has its own event.
    const bool hiddenPaneHoldsOne = tools.pane && !tools.pane->IsShown() && PaneHasToolForScreen(screens.current) &&
                                    tools.pane->HasShownToolForScreen(screens.current) &&
                                    tools.pane->HasHeldToolForScreen(screens.current, std::string());
    if (hiddenPaneHoldsOne) {
      RaiseEvent(kOpenedHotSpotScreenHasInvisibleTool, "", screens.current, false, toolInHand);
    } else {
      RaiseEvent(kOpenedHotSpotScreen, "", screens.current, PaneHasToolForScreen(screens.current), toolInHand);
    }
    screens.switchOverlay.StartHiding();
  }
  // The tutor hears of a closed close-up only when the previous screen was a close-up different
  // from the current one.
  if (tutorial.tutor && previousScreen > 1 && previousScreen != screens.current) tutorial.tutor->OnHotSpotClosed(previousScreen);
  if (!screens.set) return;
  if (screens.current > 1) {
    LogPrintf("scene: close-up %d opened", screens.current);
    screens.set->PlayScreenSound(screens.current);
  } else {
    screens.set->StopScreenSound();
  }
  // The hover state is refreshed at the click point, so the new screen shows it at once.
  screens.set->OnMouseMove(point.x, point.y, screens.current, tools.Selected());
}

bool MainGameRes_t::ClickPortalItem(PictSmall_t* pict, int32_t itemIndex, const TPixelPoint& point) {
  (void)point;
  // A picture counts as a portal through its own flag or through its effect partner's.
  const bool portal = pict->portalPict || (pict->effectPartner && pict->effectPartner->portalPict);
  // Indexes below -1 are rejected; -1 means the item is looked up by the picture's name.
  if (!portal || itemIndex < -1) return false;
  ItemList_t* list = items.Current();
  if (!list) return false;
  if (itemIndex == -1) itemIndex = list->FindItemByInstance(pict->name);
  ListItem_t* item = list->GetItem(itemIndex);
  if (!item) return false;
  // A quest-portal item is taken by ClickPortal. Because || short-circuits, StartOpening runs only
  // when that first part fails, and it can take any item.
  const bool taken = (item->questType == ListItem_t::kQuestPortal && ClickPortal(pict, point)) ||
                     portals.list.StartOpening(pict);
  if (!taken) return false;
  item->MarkFound(pict->name);
  item->CountRemaining();
  portals.list.StopBlink(pict);
  // When this is the last list and CountRemaining reports 1, the location record's state is set to
  // 1.
  if (items.current + 1 >= items.lists.size() && list->CountRemaining() == 1) CurrentRecord().state = 1;
  return true;
}

bool MainGameRes_t::OnMouseDown(const TPixelPoint& point) {
  // Whatever the press does may change what lies under the pointer.
  hoverDue = true;
  // Each gate from here on returns true, so the press is spent without reaching the scene;
  // UnsettledReason lists the self-ending ones in the same order.
  if (locationEntryFlag == 1) return true;
  if (clickPenalty && clickPenalty->IsActive()) return true;
  if (IsPictTextEffectRunning()) {
    // A click on a found item's card sends it on to the list at once.
    if (pictTextEffect.Hurry()) LogPrintf("scene: a click sent the caption card on");
    return true;
  }
  if (win.finished && !win.letter) return true;
  if (cutScene) {
    if (cutScene->ShowsLoadingBar()) return true;
    if (buttons.skipVideo && buttons.skipVideo->OnMouseDown(point.x, point.y)) return true;
    // Each click advances the cut-scene by one point; at its last part there is no point left, so
    // it stops.
    if (cutScene->SkipToNextPoint()) {
      LogPrintf("scene: a click moved the cut-scene on");
    } else {
      cutScene->Stop();
      LogPrintf("scene: a click stopped the cut-scene at its last part");
    }
    return true;
  }
  if (tools.IsBusy()) return true;
  if (IsLetterOpen()) {
    win.letter->OnMouseDown(point);
    return true;
  }
  if (tutorial.tutor && tutorial.tutor->OnMouseDown(point)) return true;
  if (screens.current == 1) {
    // Without a pane picture every point lies outside it.
    const TPixelRect r = pictures.pane ? pictures.pane->GetRect() : TPixelRect();
    // Right and bottom are exclusive: with left 0 and right 800, x = 800 is already outside.
    const bool outside = point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom;
    // A click outside the pane is spent when it closes the tutor's window or while a tutorial
    // event is pending.
    if (outside && ((tutorial.tutor && tutorial.tutor->CloseWindow()) || !tutorial.pendingEvent.empty())) return true;
  }
  // PictAt below may switch screens; comparing against this value tells whether this click did.
  const int32_t screenBefore = screens.current;
  if (tutorial.tutor && tutorial.tutor->IsWindowShown() && OfferToTutorStep(point, 1)) return true;
  if (IsPortalOpening() || IsEmitterManagerRunning()) return true;
  const Tool_t* heldTool = tools.Selected();
  if (heldTool && heldTool->running) return true;
  const bool toolInHand = heldTool != nullptr;
  if (screens.current > 1 && screens.closeButton && screens.closeButton->OnMouseDown(point.x, point.y)) return true;
  if (!toolInHand && tools.hideSecretButton && tools.hideSecretButton->OnMouseDown(point.x, point.y)) return true;
  if (CursorManager_t* cursor = GetCursorManager()) cursor->SetPosOnMouseDown(point.x, point.y);
  if (!toolInHand) {
    // Under the guide's panel the hint button is dimmed: a press on it is
    // swallowed and spends nothing. A step teaching the button took it above.
    if (tutorial.tutor && tutorial.tutor->IsWindowShown()) {
      if (IsOnHintButton(point)) return true;
    } else if (ClickHintButton(point)) {
      return true;
    }
  }

  // Hit test, only left of the panes.
  int32_t index = -1;
  bool hit = false;
  // Points on or right of a visible pane's left edge never hit a picture; a missing or hidden pane
  // blocks nothing.
  const bool leftOfPanes = (!tools.secretPane || point.x < PaneLeft(tools.secretPane)) &&
                           (!tools.pane || point.x < PaneLeft(tools.pane));
  // An open close-up covers the scene: a miss inside it never reaches a
  // scene picture beneath, which would close the close-up.
  const GameScreen_t* open = screens.set ? screens.set->GetScreen(screens.current) : nullptr;
  const TPixelRect cover = open ? GameScreenRect(*open) : TPixelRect();
  if (leftOfPanes && pictures.mix)
    hit = pictures.mix->PictAt(point.x, point.y, index, screens.current, open ? &cover : nullptr);

  PictSmall_t* pict = nullptr;
  ListItem_t* item = nullptr;
  ItemList_t* list = items.Current();
  if (index >= 0 && pictures.mix) {
    pict = pictures.mix->GetPict(index);
    // -1 means the picture is on no entry of the current list, or there is no list.
    const int32_t itemIndex = list && pict ? list->FindItemByInstance(pict->name) : -1;
    if (pict && ClickPortalItem(pict, itemIndex, point)) return true;
    if (pict && itemIndex == -1) {
      // A picture off the list can still open a portal, but only on the screen the press began on
      // and when the list allows portal access.
      if (pict->screen == screenBefore && list && list->allowAccessToPortal && ClickPortal(pict, point)) return true;
      if (pict->needTutorExplanation && !toolInHand) RaiseEvent(kClickOnPict, pict->name, kNoNumber, HasScreenTool(), false);
      if (pict->needCaptureClick) {
        pict->ReleaseClickHold();
        // A picture whose click hold this press released is recorded as removed in the location
        // record.
        if (!pict->needCaptureClick) CurrentRecord().removedPictures.push_back(index);
      }
    } else if (pict) {
      ListItem_t* listed = list->GetItem(itemIndex);
      // When the hit test moved to another screen, the item is taken only if it shows explaining
      // text.
      const bool screenChanged = screens.current != screenBefore;
      if (screenChanged && !listed->showExplainingText) {
        // The click opened a close-up: no item is taken with it.
      } else if (listed->done) {
        return true;
      } else if (list->WaitsForOtherEntries(*listed)) {
        RaiseEvent(kClickOnPict, pict->name, kNoNumber, HasScreenTool(), false);
        return false;
      } else if (!toolInHand && listed->questType == ListItem_t::kQuestIdle &&
                 list->HasOpenItemOtherThan(ListItem_t::kQuestIdle) && listed->detectAsQuest == 1) {
        RaiseEvent(kClickOnPict, pict->name, kNoNumber, tools.Have(pict->forTool, true), false);
        return false;
      } else if (list->collectMode == ItemList_t::kPair && listed->questType != ListItem_t::kQuestIdle &&
                 list->SelectPairHalf(listed, pict, pictures.mix, point.x, point.y)) {
        PlaySound("item_finding");
        RaiseEvent(kClickOnPict, pict->name, kNoNumber, HasScreenTool() || toolInHand, toolInHand);
        return true;
      } else if (!heldTool || heldTool->CanUseOn(screens.current, pict->forTool)) {
        item = listed;
      }
      // A held tool that does not fit makes this a click on an unlisted picture.
    }
  }

  const bool result = ClickScene(point, pict, hit, index, item, screenBefore, true);
  if (item && list) {
    // When a pair is completed, the other half is replayed through ClickScene at its stored point
    // (data[0], data[1]) with primary false, so its find effect starts too.
    const PairState_t pair = list->TakePairState();
    if (pair.picture && pair.picture != pict && pictures.mix) {
      const TPixelPoint first{pair.data[0], pair.data[1]};
      ClickScene(first, pair.picture, true, pictures.mix->IndexOfPict(pair.picture->name), item, screenBefore, false);
    }
  }
  return result;
}

bool MainGameRes_t::ClickScene(const TPixelPoint& point, PictSmall_t* pict, bool hit, int32_t index,
                               ListItem_t* item, int32_t screenBefore, bool primary) {
  Tool_t* tool = tools.Selected();
  const bool toolInHand = tool != nullptr;
  bool toolUsed = false;
  if (tools.pane) {
    // A tool that cannot be used on this screen lets the pane take the click first.
    if (tool && !tool->IsUsableOnScreen(screens.current) && tools.Click(point)) return true;
    std::string usedOn;
    // A tool is used only when the click stayed on the screen it began on.
    if (tool && screens.current == screenBefore && UseToolAt(point, tool, usedOn)) {
      toolUsed = true;
      LogPrintf("scene: tool '%s' used on '%s'", tool->id.c_str(), usedOn.c_str());
      if (item) {
        // Quest types from kQuest through kQuestBeforeAll record which tool found the item;
        // ordinary items mark the picture as touched.
        if (item->questType >= ListItem_t::kQuest && item->questType <= ListItem_t::kQuestBeforeAll)
          item->foundWith = tool->id;
        else if (item->questType == ListItem_t::kOrdinary && pict)
          item->MarkTouched(pict->name);
      }
      RaiseEvent(kUseTool, tool->id, kNoNumber, HasScreenTool(), false);
      if (tools.secretPane && tools.secretButton && tools.secretButton->IsHighlighted()) HideSecretTools();
      DropUsedTool();
      // With no listed item the click ends after OnToolUsedOn; otherwise it goes on with whatever
      // tool is selected after the drop.
      if (!item) {
        OnToolUsedOn(usedOn, point);
        return true;
      }
      tool = tools.Selected();
    }
    // The pane gets the click next; a click the pane takes ends here.
    if (tools.Click(point)) return true;
  }

  ItemList_t* list = items.Current();
  if (hit && index >= 0 && pict) {
    if (screens.current != screenBefore) {
      // A close-up that needs a tool opens only while the pane holds one for it.
      const bool refused = screens.current > 1 && (!screens.set || !screens.set->HasItems(screens.current) ||
                                                 (screens.set->NeedsTool(screens.current) &&
                                                  !PaneHasToolForScreen(screens.current)));
      if (refused) {
        screens.current = screenBefore;
        PlaySound("item_wrong");
        return true;
      }
      // Returning to the main scene deselects any tool in both panes.
      if (screens.current < 2) {
        if (tools.pane) tools.pane->Deselect(true);
        if (tools.secretPane) tools.secretPane->Deselect(true);
      }
      EnterScreen(point, toolInHand, screenBefore);
      if (clickPenalty) clickPenalty->Reset();
      screens.hotSpots.Reset(HasGameParticlesSystem() ? GetGameParticlesSystem() : nullptr);
      // Opening a close-up takes no item unless that item shows explaining text.
      if (!item || !item->showExplainingText) return true;
    }
    // A hit on an unlisted picture is a wrong click: it plays the wrong sound, may charge a
    // penalty and may raise a tutorial event.
    if (!item) return WrongClick(pict, item, toolInHand);
    // A picture already running an effect is not taken again; the tutorial may hear of it, but no
    // sound plays and no penalty is charged.
    if (pict->GetEffect()) return WrongClickEvents(pict, item, toolInHand);
    if (clickPenalty) clickPenalty->Reset();
    screens.hotSpots.Reset(HasGameParticlesSystem() ? GetGameParticlesSystem() : nullptr);
    // A used tool skips the hand check; otherwise MayTakeByHand decides whether the picture can be
    // taken.
    if (!toolUsed && !MayTakeByHand(pict, toolInHand)) {
      // Blocked: only a picture that needs a tool tells the tutorial.
      if (screens.current > 1 || !pict->forTool.empty())
        RaiseEvent(HeldHiddenFor(pict) ? kClickOnPictHasInvisibleTool : kClickOnPict, pict->name, kNoNumber,
                   HasScreenTool(), false);
      PlaySound("item_wrong");
      return false;
    }
    StartFindEffect(pict, item, primary);
  }
  (void)list;
  // True only when a tool was held at the start, so a find made by hand leaves OnMouseDown
  // returning false.
  return toolInHand;
}

bool MainGameRes_t::WrongClick(PictSmall_t* pict, ListItem_t* item, bool toolInHand) {
  ItemList_t* list = items.Current();
  // Pair mode plays its own wrong sound and charges no click penalty.
  if (list && list->collectMode == ItemList_t::kPair) {
    PlaySound(list->pairPicture ? "item_wrong_pair" : "item_wrong");
  } else {
    PlaySound("item_wrong");
    if (clickPenalty) clickPenalty->OnWrongClick();
  }
  return WrongClickEvents(pict, item, toolInHand);
}

bool MainGameRes_t::WrongClickEvents(PictSmall_t* pict, ListItem_t* item, bool toolInHand) {
  // With a tool held, nothing is raised and the result is true.
  if (toolInHand) return true;
  // The event is raised for a listed picture that needs a tool, or for one that depends on a
  // hidden picture needing a tool.
  bool raise = !pict->forTool.empty() && item;
  if (!raise && !pict->dependOn.empty() && pictures.mix) {
    const PictSmall_t* blocker = pictures.mix->FindPict(pict->dependOn);
    raise = blocker && !blocker->visible && !blocker->forTool.empty();
  }
  if (raise)
    RaiseEvent(HeldHiddenFor(pict) ? kClickOnPictHasInvisibleTool : kClickOnPict, pict->name, kNoNumber,
               HasScreenTool(), false);
  return toolInHand;
}

bool MainGameRes_t::MayTakeByHand(const PictSmall_t* pict, bool toolInHand) const {
  // A picture on a close-up other than the current screen is never taken; pictures on screens 0
  // and 1 pass this check from any screen.
  if (pict->screen > 1 && pict->screen != screens.current) return false;
  const Tool_t* tool = toolInHand ? tools.Selected() : nullptr;
  // A scene not loaded from a level has no close-ups: the picture's own tool decides.
  if (!screens.set) return pict->forTool.empty() || (tool && tool->id == pict->forTool);
  return screens.set->MatchesTool(screens.current, pict, tool);
}

bool MainGameRes_t::CloseUpHasItems(int32_t screen) const {
  return screens.set && screens.set->RefreshHasItems(screen);
}

const char* MainGameRes_t::UnsettledReason() const {
  // The gates of OnMouseDown that end by themselves, in its order.
  if (locationEntryFlag == 1) return "the location's entry effect";
  if (clickPenalty && clickPenalty->IsActive()) return "the click penalty";
  if (IsPictTextEffectRunning()) return "a found item's caption";
  if (win.finished && !win.letter) return "the finished location leaves";
  if (cutScene && cutScene->ShowsLoadingBar()) return "a cut-scene loads";
  if (tools.IsBusy()) return "a tools pane moves";
  const TutorWindow_t* panel = tutorial.tutor ? tutorial.tutor->GetWindow() : nullptr;
  if (panel && panel->IsWantedShown() && !panel->IsFullyShown()) return "the tutorial panel comes in";
  if (panel && panel->GetShadow() && panel->GetShadow()->IsRunning()) return "the tutorial's shadow darkens or lightens";
  if (IsPortalOpening()) return "a portal opens";
  if (IsEmitterManagerRunning()) return "the leaving effect";
  const Tool_t* heldTool = tools.Selected();
  if (heldTool && heldTool->running) return "a tool is at work";
  // nullptr means no self-ending gate blocks clicks right now.
  return nullptr;
}

bool MainGameRes_t::IsEmitterManagerRunning() const { return emitterManager && emitterManager->IsAnyRunning(); }

bool MainGameRes_t::PlaySound(const std::string& soundName) {
  // The observer hears every request, even for a sound that is missing or null.
  if (observer) observer->OnSound(soundName);
  const auto found = sounds.named.find(soundName);
  if (found == sounds.named.end() || !found->second) return false;
  found->second->Play(false);
  return true;
}
