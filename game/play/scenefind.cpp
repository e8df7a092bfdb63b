// A found picture's effect: its start with the click, the end that marks the
// item found and moves the list on, and the listeners that finish work a
// find began (tutorial window closed, picture animation ended, pane slid).

#include <algorithm>

#include "core/files/log.h"
#include "game/data/gameprogress.h"
#include "game/particles/particlessystem.h"
#include "game/pictures/shaper.h"
#include "game/play/autotypedcell.h"
#include "game/play/findeffect.h"
#include "game/play/maingame.h"
#include "game/play/gametutor.h"
#include "game/play/itemlist.h"
#include "game/play/maingameres.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/play/pictmix.h"
#include "game/play/scenecutscene.h"
#include "game/ui/animbutton.h"
#include "game/ui/cursormanager.h"

using namespace gameevent;

// Gathers the inputs PlanFindEffect needs: the list cell's rect, the picture's rect, an optional
// substitute picture and the position of a scene button. It then starts the planned effect on the
// picture, plays the sound and raises the click events. A substitute named by effFindPictName
// plays the effect in place of the clicked picture and points back to it through effectPartner, so
// FindEnd can return to the clicked one.
void MainGameRes_t::StartFindEffect(PictSmall_t* clicked, ListItem_t* item, bool primary) {
  PictSmall_t* pict = clicked;
  // Null when the item has no cell; in.slot then keeps its default value.
  ListCell_t* cell = items.FindCell(item);
  FindEffectInput_t in;
  if (cell) in.slot = cell->Rect();
  if (!item->effFindPictName.empty()) {
    PictSmall_t* substitute = pictures.mix ? pictures.mix->FindPict(item->effFindPictName) : nullptr;
    if (substitute) {
      substitute->effectPartner = clicked;
      substitute->visible = true;
      pict = substitute;
    } else {
      // Without the substitute, the item's effect name is emptied, so the plan is built without
      // it.
      item->effFindName.clear();
    }
  }
  in.pict = pict->screenRect;
  in.effFindName = item->effFindName;
  if (!item->showButton.empty()) {
    in.hasButton = true;
    float x = 0, y = 0;
    // buttonFound records whether the button exists; otherwise x and y stay 0.
    in.buttonFound = GetSceneButtonPos(item->showButton, x, y);
    in.buttonPos = TVec2(x, y);
  }
  // Screens 0 and 1 are the main scene; numbers above 1 are close-ups, as everywhere in these
  // files.
  in.mainScreen = pict->screen <= 1;
  const FindEffectPlan_t plan = PlanFindEffect(in);
  if (plan.flyToButton) tools.flyingToButton = true;
  // A substitute was already made visible above; only a picture without a partner is shown here
  // for a falling effect.
  if (plan.fall && !pict->effectPartner) pict->visible = true;
  if (plan.sparkle) {
    if (HasGameParticlesSystem()) {
      // Centre of the picture, e.g. left 100 and right 140 give x 120.
      const float cx = static_cast<float>(pict->screenRect.left + pict->screenRect.right) * 0.5f;
      const float cy = static_cast<float>(pict->screenRect.top + pict->screenRect.bottom) * 0.5f;
      GetGameParticlesSystem()->StartCopyAt("mg6_2", cx, cy, screens.current, 1);
    }
  } else if (plan.disableMenu && buttons.menu) {
    buttons.menu->SetDisabled(true);
  }
  // Saving before the effect ends keeps the find.
  item->MarkTouched(clicked->name);
  pict->ShowFrame(true, 0);
  // On success, the picture no longer waits on another picture and its companion is hidden. On
  // failure, only a log line is written; the touched mark and the events below still go ahead.
  if (pict->SetEffectChain({{plan.effectName, plan.target}}, this)) {
    pict->dependOn.clear();
    HideCompanionPict(pict, &PictSmall_t::forTool);
    const std::string sound =
        FindSoundName(item->sound, pict->forTool, pict->hideAfterEndEffectPartOnly, primary);
    if (!sound.empty()) PlaySound(sound);
  } else {
    LogPrintf("Scene: find effect '%s' of '%s' did not start", plan.effectName.c_str(), pict->name.c_str());
  }
  // Any non-ordinary item turns the quest glow off while its find runs; FindEnd turns it back on.
  if (item->questType != ListItem_t::kOrdinary) SetQuestHint(false, false);
  // A hint that points at this picture is over once it is found.
  if (hints.targetName == pict->name) ClearHint();
  ItemList_t* list = items.Current();
  if (list && list->HasWaitingItemFor(pict->name)) ShowToolNotice(pict->name, pict->name + "_back", "");
  if (primary) {
    const bool toolInHand = tools.InHand();
    // RaiseEvent's result is read as whether the event was taken. Only when nothing takes the
    // picture's event can the item's own name raise one, and only when this click finishes the
    // item.
    if (!RaiseEvent(kClickOnPict, pict->name, kNoNumber, HasScreenTool() || toolInHand, toolInHand)) {
      // Counted before FindEnd marks the find, so 1 means the clicked instance is the last one;
      // e.g. 3 instances with 2 found give whole = true.
      bool whole = item->instances.size() > 1 && RemainingOf(item) == 1;
      if (!whole && item->instances.size() == 2 && item->HasInstance(pict->name) && pictures.mix) {
        const std::string& other =
            item->instances[0].name == pict->name ? item->instances[1].name : item->instances[0].name;
        const PictSmall_t* partner = pictures.mix->FindPict(other);
        // For a two-instance item, a partner already running its effect means this click completes
        // the pair.
        whole = partner && partner->GetEffect();
      }
      if (whole) RaiseEvent(kClickOnPict, item->name, kNoNumber, HasScreenTool(), toolInHand);
    }
  }
  // The silhouette on show belongs to the found picture, so the shaper is started again with
  // nullptr.
  if (hints.shaper && list && hints.shaper->GetShape() && list->GetSilhouetteOf(pict->name) == hints.shaper->GetShape())
    hints.shaper->Start(nullptr);
  if (Tool_t* held = tools.Selected()) held->OnPictureFound(pict);
  // FindEnd reads lastFind to leave a close-up that this find has emptied.
  screens.lastFind = screens.current;
}

// Recounts first, so remaining is never read stale.
int32_t MainGameRes_t::RemainingOf(ListItem_t* item) {
  item->CountRemaining();
  return item->remaining;
}

// Sends an ended effect to its handler by name; keep is passed through to FindEnd only.
void MainGameRes_t::OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) {
  if (!pict) return;
  // When a hint effect ends, every instance with this picture's name loses its touched mark.
  if (effectName == "EffHint") {
    // The hint's hold on an instance is its touched mark.
    if (ItemList_t* list = items.Current())
      for (ListItem_t* item : list->items)
        for (ListInstance_t& instance : item->instances)
          if (instance.name == pict->name) instance.touched = false;
    return;
  }
  if (effectName == "EffEnterToLoc" || (pictures.desc && effectName == pictures.desc->startEffectForLastPict)) {
    pict->visible = false;
    locationEntryFlag = 0;
    return;
  }
  // Substring match: any effect name containing EffFind ends a find, including the literal
  // "EffFind" that OnTutorNotify sends.
  if (effectName.find("EffFind") != std::string::npos) {
    FindEnd(pict, keep);
    return;
  }
  if (effectName == "EffCoin") {
    pict->visible = false;
    PlaySound("coin_placing");
  }
}

// Finishes a find once its effect ends. It marks the item found and saves, then updates screens,
// list, tools, notices and cut-scene. Finally it raises either the list-complete events or the
// progress events. Two early returns defer the rest: a caption card, or an open tutorial window;
// both come back here later. Each of those paths clears its trigger first, so the second pass does
// not stop at the same place.
void MainGameRes_t::FindEnd(PictSmall_t* pict, bool& keep) {
  // Saved before any step below can switch to the scene; it is put back when the list completes
  // without a letter.
  const int32_t screenAtStart = screens.current;
  // A substitute ends here: its own visibility and keep follow hideAfterEndEffectPartOnly, and the
  // rest works on the clicked picture.
  if (pict->effectPartner) {
    keep = pict->hideAfterEndEffectPartOnly;
    pict->visible = !pict->hideAfterEndEffectPartOnly;
    pict = pict->effectPartner;
  }
  ItemList_t* list = items.Current();
  // -1 when there is no list or the picture is not in it.
  const int32_t index = list ? list->FindItemByInstance(pict->name) : -1;
  ListItem_t* item = index >= 0 ? list->GetItem(index) : nullptr;
  // A picture no list item claims is always hidden.
  if (!item || item->FindHidesPict()) pict->visible = false;
  if (pict->hideHotspot && pictures.mix) pictures.mix->TakeHotspotScreen(pict);
  if (item) {
    ListCell_t* cell = item->showInfo.empty() ? nullptr : items.FindCell(item);
    // The caption card runs only when the text effect is set up for this item's showInfo.
    if (cell && pictTextEffect.GetShowInfoName() == item->showInfo.c_str()) {
      const TPixelRect slot = cell->Rect();
      // The card starts 1.5 picture sizes up and left of the cell; e.g. slot left 600 and width 40
      // give x 540.
      const TVec2 target(static_cast<float>(slot.left) - 1.5f * static_cast<float>(pict->screenRect.Width()),
                         static_cast<float>(slot.top) - 1.5f * static_cast<float>(pict->screenRect.Height()));
      if (pictTextEffect.Start(window, false, target, this, pict)) {
        LogPrintf("scene: caption card '%s' shown", item->showInfo.c_str());
        // The caption's end comes back here through OnEffect and finishes the find.
        item->showInfo.clear();
        return;
      }
    }
    if (tutorial.tutor) tutorial.tutor->OnPictureClicked(pict->name);
    // MarkFound comes before SaveFind, so the save holds this find.
    list->MarkFound(pict->name);
    SaveFind();
    // The scene button is shown once; clearing showButton keeps the deferred second pass from
    // stopping here again.
    if (!item->showButton.empty()) {
      tools.flyingToButton = false;
      ShowSceneButton(item->showButton);
      item->showButton.clear();
      // With the tutorial window open, the rest waits: OnTutorNotify later calls OnEffect with
      // "EffFind", which comes back into FindEnd.
      if (tutorial.tutor && tutorial.tutor->IsWindowShown()) {
        tutorial.pendingEvent = kClickOnPict;
        tutorial.pendingPict = pict;
        return;
      }
    }
    LogPrintf("scene: '%s' found", pict->name.c_str());
    bool handled = false;
    if (screens.set) {
      bool screenHasItems = false;
      GameScreenSet_t::EventSink raise;
      if (tutorial.tutor)
        raise = [this](const char* name, int32_t number) { return RaiseEvent(name, "", number, false, false); };
      handled = screens.set->UpdateScreenItems(pict->screen, tools.pane, raise, screenHasItems, pictures.mix);
    }
    // A close-up the screen set did not handle has its tutorial steps dropped.
    if (!handled && pict->screen > 1 && tutorial.tutor) tutorial.tutor->DropStepsOfEmptyScreen(pict->screen);
    list->ActivateWaitingAfter(pict->name);
    AddCellsForNewItems();
    RefreshListDisplay(item);
    if (item->questType == ListItem_t::kOrdinary) PlaySound("item_obliterating");
    LocInfo_t* record = &CurrentRecord();
    // A tool is taken first for the picture, then for the completed item; in each case the main
    // pane is tried first, then the secret pane. The || stops at the first pane that adds a tool.
    bool toolAdded = AddToolFromLevel(tools.pane, pict, nullptr, record) ||
                     AddToolFromLevel(tools.secretPane, pict, nullptr, record);
    if (!toolAdded && item->done)
      toolAdded = AddToolFromLevel(tools.pane, nullptr, item, record) ||
                  AddToolFromLevel(tools.secretPane, nullptr, item, record);
    (void)toolAdded;
    // Tools show once the items that need none are all found.
    const bool freeDone = AreFreeItemsDone();
    // A pane changes only when its shown state differs from freeDone.
    for (ToolsPane_t* pane : {tools.pane, tools.secretPane})
      if (pane && pane->IsShown() != freeDone) pane->SetToolsVisible(freeDone, nullptr);
    RefreshItemAccess();
    const bool noticeBefore = keyItemNoticeShown;
    AnnounceNewTools(tools.pane);
    // True only if AnnounceNewTools itself showed the key-item notice; this find's info notice
    // then yields to it.
    const bool toolNoticeShown = keyItemNoticeShown && !noticeBefore;
    if (!item->showInfo.empty() && item->done && !item->instances.empty()) {
      PictSmall_t* first = pictures.mix ? pictures.mix->FindPict(item->instances.front().name) : nullptr;
      const bool manyInstances = item->instances.size() >= 2;
      // The info notice shows for a single-instance item without a tool, or for a tool the player
      // has when no tool notice was just shown.
      if (first && ((first->tool.empty() && !manyInstances) || (!toolNoticeShown && tools.Have(first->tool, true)))) {
        ShowToolNotice(first->name, item->showInfo, first->tool);
        for (ToolsPane_t* pane : {tools.pane, tools.secretPane})
          if (pane) pane->MarkInfoShown(first->tool);
      }
    }
    // A close-up the player is still on goes back to the scene once it holds no items. lastFind is
    // reset either way, so the check runs once per find.
    if (screens.lastFind > 1 && !CloseUpHasItems(screens.lastFind)) {
      if (screens.lastFind == screens.current) {
        LogPrintf("scene: close-up %d is empty, back on the scene", screens.current);
        screens.current = 1;
        if (CursorManager_t* cursor = GetCursorManager()) cursor->ResetCursor(false);
        screens.switchOverlay.StartLighting();
        if (screens.set) screens.set->StopScreenSound();
      }
      screens.lastFind = -1;
    }
    // Only recorded here; StartPendingCutScene plays it.
    pendingCutScene = item->showScriptVideo;
  }
  if (list && list->CompleteIdleQuests()) {
    CurrentRecord().listDone = 1;
    if (CursorManager_t* cursor = GetCursorManager()) cursor->ResetCursor(false);
    // E.g. 3 lists with current index 2 gives last = true.
    const bool last = items.current + 1 >= items.lists.size();
    if (last || (portals.autoExit && list->allowExitToCutScene)) {
      const int32_t waiting = portals.list.CountWaiting(false);
      // The list ends the game step when no portal waits, unless the one waiting portal is the
      // last and no letter is set.
      if (waiting == 0 && !(portals.list.IsLastWaiting() && !win.letter)) {
        win.completionPending = true;
        RaiseEvent(kAllItemsFound, "", 1, false, false);
        if (!win.letter) screens.current = screenAtStart;
      } else {
        if (last) {
          // Only the last list records state 2 and the waiting portal count.
          CurrentRecord().state = 2;
          CurrentRecord().waitingPortals = waiting;
        }
        if (portals.list.IsLastWaiting()) {
          if (portals.autoExit && list->allowExitToCutScene)
            portals.exitPending = true;
          else if (list->allowAccessToPortal)
            RaiseEvent(kAllItemsDoneHasPortal, "", waiting, false, false);
        } else if (list->allowAccessToPortal) {
          RaiseEvent(kAllItemsDoneHasPortal, "", waiting, false, false);
        }
      }
    }
  } else if (item) {
    // The progress events form a chain: each next one is raised only when the one before was not
    // taken.
    const int32_t done = list->CountDone();
    if (!RaiseEvent(kItemsFoundCount, "", done, false, false) &&
        !RaiseEvent(kObliterateItem, pict->name, kNoNumber, false, false) && AreFreeItemsDone())
      RaiseEvent(kItemsFoundCountAndFreeOfToolItemsDone, "", done, false, false);
    // Turns the quest glow back on that StartFindEffect turned off.
    SetQuestHint(true, false);
  }
}

// Pair and puzzle lists update the heading, which is the first cell; other lists rewrite the found
// item's own cell and lay the cells out again.
void MainGameRes_t::RefreshListDisplay(ListItem_t* item) {
  ItemList_t* list = items.Current();
  if (!list) return;
  if (list->collectMode == ItemList_t::kPair || list->collectMode == ItemList_t::kSolvePuzzle) {
    if (items.cells.empty()) return;
    ListCell_t* heading = items.cells.front();
    if (list->collectMode == ItemList_t::kPair) {
      // The heading counts the pairs left.
      SetCellText(heading, list->GetCommonText());
    } else if (item && item->questType == ListItem_t::kOrdinary) {
      // The item's index in the list tells the heading where its letters go in the puzzle string.
      const auto at = std::find(list->items.begin(), list->items.end(), item);
      heading->AddPendingLetters(
          {item->text, static_cast<int32_t>(at - list->items.begin()), true, list->puzzleString});
    }
    heading->listDone = list->CompleteIdleQuests();
    return;
  }
  // An item without a cell leaves the display as it is.
  if (ListCell_t* cell = items.FindCell(item)) {
    const std::string text = item->GetDisplayText();
    SetCellText(cell, text);
    LayoutListCells();
  }
}

// When a picture's animation ends, the picture it names is revealed, but only if that picture was
// waiting on this one. Hiding the animated picture and the end event do not depend on that wait.
void MainGameRes_t::OnPictAnimation(PictSmall_t* pict) {
  if (!pict) return;
  if (!pict->showPictOnEndAnimation.empty()) {
    if (pict->hideOnEndAnimation) pict->visible = false;
    PictSmall_t* shown = pictures.mix ? pictures.mix->FindPict(pict->showPictOnEndAnimation) : nullptr;
    if (shown) {
      if (shown->dependOn == pict->name) {
        shown->visible = true;
        shown->active = true;
        shown->dependOn.clear();
        RefreshItemAccess();
      }
      // A revealed picture on the scene brings the player back from a close-up.
      if (shown->screen == 1 && screens.current != 1) screens.current = 1;
    }
  }
  RaiseEvent(kEndPictSmallAnimation, pict->name, kNoNumber, false, false);
}

// Copies and clears the pending tutorial work before acting. FindEnd may set it again (the window
// check), and clearing afterwards would lose that.
void MainGameRes_t::OnTutorNotify() {
  const std::string event = tutorial.pendingEvent;
  PictSmall_t* pict = tutorial.pendingPict;
  tutorial.pendingEvent.clear();
  tutorial.pendingPict = nullptr;
  if (event == kToolAppearanceEndEff) {
    if (tools.secretPane) SlideSecretPane(false, "");
    if (tools.hideSecretButton) tools.hideSecretButton->SetVisible(false);
  } else if (event == kClickOnPict && pict) {
    bool keep = true;
    // Finishes the find that FindEnd deferred for the tutorial window.
    OnEffect(pict, "EffFind", keep);
    if (tutorial.tutor) {
      tutorial.tutor->EndCurrentStep();
      tutorial.tutor->Update(0);
    }
  }
}

// When the tutorial takes the event, out is false and the pane work waits in pendingEvent for
// OnTutorNotify. Otherwise out is true.
void MainGameRes_t::OnToolAppearanceEnd(PictSmall_t* appearance, bool& out) {
  if (RaiseEvent(kToolAppearanceEndEff, appearance ? appearance->name : std::string(), kNoNumber, false, false)) {
    out = false;
    tutorial.pendingEvent = kToolAppearanceEndEff;
    tutorial.pendingPict = nullptr;
  } else {
    out = true;
  }
}

// Only the secret pane matters. Opening it with no pane name shows the hide button; closing it
// unhighlights the secret button, and re-enables it when a hide button exists.
void MainGameRes_t::OnPaneMoved(bool opened, GamePane_t* pane, const std::string& paneName) {
  if (!pane || !tools.IsSecret(pane)) return;
  if (opened) {
    if (paneName.empty() && tools.hideSecretButton) tools.hideSecretButton->SetVisible(true);
    return;
  }
  if (tools.secretButton) {
    tools.secretButton->SetHighlight(false);
    if (tools.hideSecretButton) tools.secretButton->SetDisabled(false);
  }
}

void MainGameRes_t::StartPendingCutScene() {
  if (pendingCutScene.empty()) return;
  const std::string name = pendingCutScene;
  // Cleared before starting, so a failed start is not tried again.
  pendingCutScene.clear();
  std::unique_ptr<SceneCutScene_t> player = MakeSceneCutScene(window, name);
  // The player is kept only after Start succeeds.
  if (!player || !player->Start(name)) return;
  cutScene = std::move(player);
  LogPrintf("scene: cut-scene '%s' plays", name.c_str());
  // With a background shadow, the overlay hides over the cut-scene's entry time, and the skip
  // button stays hidden.
  if (cutScene->NeedsBackgroundShadow()) {
    screens.switchOverlay.SetFadeTime(cutScene->EntryTime());
    screens.switchOverlay.StartHiding();
  }
  if (buttons.skipVideo) buttons.skipVideo->SetVisible(!cutScene->NeedsBackgroundShadow());
}
