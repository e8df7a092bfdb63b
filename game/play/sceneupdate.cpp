// The time-driven side of a location: the per-frame update, noticing the win,
// completing the level and writing the location's state into the progress.

#include <algorithm>
#include <vector>

#include "core/files/log.h"
#include "core/runtime/gamestate.h"
#include "core/script/windowscript.h"
#include "core/windows/windowmanager.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/playerprofiles.h"
#include "game/pictures/iniparticlesystem.h"
#include "game/pictures/shaper.h"
#include "game/particles/emittermanager.h"
#include "game/particles/movingemitter.h"
#include "game/particles/particlessystem.h"
#include "game/play/autotypedcell.h"
#include "game/play/clickpenalty.h"
#include "game/play/gametutor.h"
#include "game/play/infogameletter.h"
#include "game/play/itemlist.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/pictmix.h"
#include "game/play/scenecutscene.h"
#include "game/play/timedambient.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "game/ui/cloudslayer.h"
#include "game/ui/cursormanager.h"

using namespace gameevent;

// Per-frame update, with early returns that hold the frame in this order: a pending tutor event, a
// pending item notice, a playing cut-scene, a key notice, emitters, and the win.
void MainGameRes_t::Update(float seconds, int32_t ms) {
  if (!window) return;
  updatedOnce = true;
  // While a tutor event is pending, nothing else in the scene advances.
  if (!tutorial.pendingEvent.empty()) {
    if (tutorial.tutor) tutorial.tutor->Update(seconds);
    // A step that asks for no notice would hold the scene for ever: its
    // panel gone, the waiting work goes on.
    if (!tutorial.tutor || !tutorial.tutor->IsStepShown()) OnTutorNotify();
    return;
  }
  // Pending notices and cut-scenes start only while the tool panes are still.
  if (!tools.IsBusy()) {
    if (ShowPendingItemInfo()) return;
    StartPendingCutScene();
  }
  if (cutScene) {
    const bool playing = cutScene->Update(seconds);
    if (buttons.skipVideo) buttons.skipVideo->Update();
    if (playing) {
      // On the last entry of the cut-scene, the overlay lights up over that entry's time.
      if (cutScene->AtLastEntry() && !screens.switchOverlay.IsRunning()) {
        screens.switchOverlay.SetFadeTime(cutScene->EntryTime());
        screens.switchOverlay.StartLighting();
      }
      screens.switchOverlay.Update(seconds);
      return;
    }
    cutScene.reset();
    LogPrintf("scene: cut-scene ended");
    if (buttons.skipVideo) buttons.skipVideo->SetVisible(false);
  }
  // Lists move on only while no portal target is pending.
  if (portals.target.empty()) AdvanceItemList(seconds);
  if (tools.changed) {
    AnnounceNewTools(tools.pane);
    tools.changed = false;
  }
  if (pictures.mix && !pictures.mix->loaded) {
    pictures.mix->LoadDeferred(pictures.mix->Count() - 1, scale);
    if (screens.set) screens.set->PlacePictures();
  }
  if (clickPenalty) clickPenalty->Update(seconds);
  screens.hotSpots.Update(seconds, screens.current, items.Current(),
                         HasGameParticlesSystem() ? GetGameParticlesSystem() : nullptr);
  StepQuestHintTimer(seconds);
  if (tutorial.tutor) tutorial.tutor->Update(seconds);
  Tool_t* heldTool = tools.Selected();
  if (pictures.clouds) pictures.clouds->Update(seconds);
  for (IniParticleSystem_t* fx : pictures.effects) fx->Update(static_cast<float>(ms));
  if (pictures.mix) pictures.mix->Update(seconds);
  if (hints.button) hints.button->Update(seconds);
  // A notice shown this frame stops the frame here, and clearing the flag lets the next frame go
  // on.
  if (keyItemNoticeShown) {
    keyItemNoticeShown = false;
    return;
  }
  if (TGameState* state = TGameState::Get(); state && state->QueryJumpToMenu())
    if (TWindowScript* script = GetRootWindowScript()) script->DoLuaString("SendGameMessage('quit')");
  if (emitterManager) {
    // Taken before the update, so the portal event fires on the frame the emitters stop running.
    const bool wasRunning = emitterManager->IsAnyRunning();
    if (emitterManager->Update(seconds)) return;
    ItemList_t* list = items.Current();
    if (wasRunning && portals.list.IsLastWaiting() && list && list->allowAccessToPortal && !cutScene)
      RaiseEvent(kAllItemsDoneHasPortal, "", 1, false, false);
  }
  // While completion is pending, nothing after this runs until StepWinning returns true.
  if (win.completionPending && !StepWinning(seconds)) return;
  // Set by CompleteLevel when no win script is run; the window then leaves the location.
  if (win.finalSequenceDone) {
    win.completionPending = false;
    win.finalSequenceDone = false;
    if (window) window->LeaveLocation();
    return;
  }
  if (win.letter && !win.completionPending) win.letter->Update(seconds);
  if (portals.exitPending) {
    if (sounds.keepMusicForCutScenes) SetCurrentMusic(2);
    if (window) window->GoToNextLocation();
    SaveLocationState();
    portals.exitPending = false;
    if (ItemList_t* list = items.Current(); list && list->CompleteIdleQuests()) {
      if (portals.list.IsLastWaiting() && list->allowAccessToPortal && !cutScene)
        RaiseEvent(kAllItemsDoneHasPortal, "", 1, false, false);
      // A complete list shown by a single cell loses that cell here.
      if (items.cells.size() == 1) items.DeleteCells();
    }
  }
  if (hints.particles) hints.particles->Update(static_cast<float>(ms));
  if (hints.shaper) hints.shaper->Update(seconds);
  if (screens.current > 1) screens.switchOverlay.Update(seconds);
  if (tools.pane) tools.pane->Update(seconds);
  if (tools.secretPane) tools.secretPane->Update(seconds);
  if (tools.hideSecretButton) tools.hideSecretButton->Update();
  std::vector<const Tool_t*> usesEnded;
  if (heldTool && heldTool->Update(seconds)) usesEnded.push_back(heldTool);
  // A timed use put back in its pane mid-way (a right click) still ends.
  for (ToolsPane_t* pane : {tools.pane, tools.secretPane})
    if (pane)
      for (Tool_t* tool : pane->GetTools()) {
        // A tool that is not held but is still running is updated here. When its use ends and it
        // is no longer present, it is taken out of its pane.
        if (tool == heldTool || !tool->running || !tool->Update(seconds)) continue;
        usesEnded.push_back(tool);
        if (!tool->present) pane->RemoveTool(tool);
      }
  // What a timed use brought out (the flower its water revives) can be taken now.
  for (const Tool_t* tool : usesEnded) LogPrintf("scene: tool '%s' has done its work", tool->id.c_str());
  if (!usesEnded.empty()) RefreshItemAccess();
  // Cells update, fade and lay out only while locationEntryFlag is not 1.
  if (locationEntryFlag != 1) {
    bool removed = false;
    const bool captionBusy = pictTextEffect.Update(seconds);
    // Stops at the first cell whose Update returns true, so the cells after it wait. A faded cell
    // is deleted and erased without advancing i, so the next cell takes its index.
    for (size_t i = 0; !captionBusy && i < items.cells.size();) {
      if (items.cells[i]->Update(seconds, pause.on)) break;
      if (items.cells[i]->IsFadeDone()) {
        delete items.cells[i];
        items.cells.erase(items.cells.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      } else {
        ++i;
      }
    }
    if (removed) LayoutListCells();
    const bool writing = std::any_of(items.cells.begin(), items.cells.end(), [](const ListCell_t* c) { return c->IsTyping(); });
    // Logged once per set of cells, when every cell has finished typing.
    if (!items.written && !items.cells.empty() && !writing) {
      items.written = true;
      const ItemList_t* list = items.Current();
      LogPrintf("scene: list %u '%s' written", items.current, list ? list->name.c_str() : "");
    }
    UpdateFlyingHints(seconds);
  }
  if (sounds.secondAmbient) sounds.secondAmbient->Update(seconds);
  if (HasGameParticlesSystem()) {
    GetGameParticlesSystem()->RemoveFinished();
    GetGameParticlesSystem()->Update(seconds);
  }
  if (!portals.target.empty()) {
    if (!portals.list.IsAnyOpening() && window) {
      const TSharedString target(portals.target.c_str());
      portals.target.clear();
      // Goes straight to the target unless the first portal needs all items or direct access is
      // forbidden. In that case the target becomes the next location and the location is left the
      // full way.
      if (!portals.list.FirstNeedsAllItems(0) && !portals.list.IsDirectAccessForbidden(target.CStr())) {
        window->GoToLocation(target);
      } else {
        SetNextLocName(target);
        window->LeaveLocation();
      }
      SetQuestHint(false, false);
    }
  } else {
    const ItemList_t* list = items.Current();
    // The portals do not update while the last cell of a complete list waits on busy tool panes.
    const bool lastCell = items.cells.size() <= 1 && list && list->IsComplete() && tools.IsBusy();
    if (!lastCell) portals.list.Update(seconds);
  }
  UpdateHintGlow(seconds);
  UpdateSecretToolButton();
  RefreshHover();
  if (CursorManager_t* cursor = GetCursorManager()) cursor->UpdateAnimation(seconds);
}

// Returns false to hold the win and true once the level is completed. Emitters for window 1 go
// first, then the tutor may take the find. Next come free portals or idle panes, then the lone
// cell's pending letters, then the letter. The win script runs only when there is no letter.
bool MainGameRes_t::StepWinning(float seconds) {
  if (emitterManager && emitterManager->StartForWindow(1)) return false;
  const bool tutorTook = tutorial.tutor && tutorial.tutor->OnAllItemsFound();
  win.finished = !tutorTook && (!portals.list.Empty() || !tools.IsBusy());
  if (!win.finished) return false;
  if (items.cells.size() == 1 && items.cells.front()->HasPendingLetters()) {
    items.cells.front()->Update(seconds, pause.on);
    return false;
  }
  if (win.letter && !StepLetter(seconds)) return false;
  win.completionPending = false;
  RaiseEvent(kLevelEnd, "", 1, false, false);
  CompleteLevel(!win.letter);
  return true;
}

// Marks the location passed, records its art names and sets the final message id, for example
// "finmsg_garden" for the location garden, then saves. With a message box, the win script runs
// only when asked for. Without one, the final sequence counts as done whether the script was asked
// for or not.
void MainGameRes_t::CompleteLevel(bool runWinScript) {
  win.completionPending = false;
  if (!window) return;
  LocInfo_t& record = CurrentRecord();
  record.state = 1;
  record.waitingPortals = 0;
  GameProgress_t& progress = GetGameProgress();
  // The win is done: the next location must not start as won.
  progress.needTestFinished = false;
  if (!items.artName.empty()) progress.AddArtName(TSharedString(items.artName.c_str()));
  if (!record.artName.IsEmpty()) {
    progress.AddArtName(record.artName);
    record.artName = TSharedString();
  }
  win.finalMessageId = "finmsg_" + locationName;
  SetGameFinMsgId(TSharedString(win.finalMessageId.c_str()));
  if (CursorManager_t* cursor = GetCursorManager()) cursor->ResetCursor(false);
  if (win.showFinalMessageBox) PlaySound("level_complete");
  // The passed location reaches the preferences file now: a kill later loses
  // nothing, and never brings the player back into it as left unfinished.
  if (progress.lastNotCompletedLocation == TSharedString(locationName.c_str()))
    progress.lastNotCompletedLocation = TSharedString();
  if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SaveProgress();
  LogPrintf("scene: location '%s' won and saved", locationName.c_str());
  if (runWinScript) {
    if (win.showFinalMessageBox) {
      if (TWindowManager* manager = GetWindowManager())
        manager->RunLuaForWindow(window, TSharedString(win.script.c_str()));
    } else {
      win.finalSequenceDone = true;
    }
  } else if (!win.showFinalMessageBox) {
    win.finalSequenceDone = true;
  }
}

// Writes one entry per item, from every list and both vectors, with the indices of its found
// instances. For example, an item with 3 instances and only the second found keeps {1}, and a done
// item keeps {0, 1, 2}.
void MainGameRes_t::RecordListEntries(LocInfo_t& record) const {
  record.listEntries.clear();
  for (const ItemList_t* list : items.lists) {
    auto save = [&](const std::vector<ListItem_t*>& items) {
      for (const ListItem_t* item : items) {
        ListEntryState_t entry;
        entry.entryIndex = item->index;
        entry.instanceCount = static_cast<int32_t>(item->instances.size());
        // A pair is one find: a half whose partner is still on its way to
        // the list is not kept, so a kill between the two never leaves a
        // half that can no longer be matched.
        const bool halfPair = list->collectMode == ItemList_t::kPair && !item->done;
        for (size_t i = 0; i < item->instances.size() && !halfPair; ++i)
          if (item->done || item->instances[i].found) entry.foundInstances.push_back(static_cast<int32_t>(i));
        record.listEntries.push_back(entry);
      }
    };
    save(list->items);
    save(list->waitingItems);
  }
}

// Unplayable scenes save nothing here.
void MainGameRes_t::SaveFind() {
  if (unplayable) return;
  LocInfo_t& record = CurrentRecord();
  RecordListEntries(record);
  // A kill before the location is left brings the player back into it.
  if (record.state != 1) GetGameProgress().lastNotCompletedLocation = TSharedString(locationName.c_str());
  if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SaveProgress();
}

void MainGameRes_t::SaveLocationState() {
  if (unplayable) {
    // Never a place to come back to: Play does not lead straight into it
    // again, also after a kill (the route that led here may have cleared it
    // in memory only).
    GameProgress_t& progress = GetGameProgress();
    if (progress.lastNotCompletedLocation == TSharedString(locationName.c_str()))
      progress.lastNotCompletedLocation = TSharedString();
    if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SaveProgress();
    return;
  }
  LocInfo_t& record = CurrentRecord();
  record.artName = TSharedString(items.artName.c_str());
  record.hintCharge = HintChargeForRecord();
  record.freeItemsDone = AreFreeItemsDone() ? 1 : 0;
  if (ItemList_t* list = items.Current()) {
    // CommitTouched gives the item it commits, or null.
    if (ListItem_t* committed = list->CommitTouched()) {
      const bool last = items.current + 1 >= items.lists.size();
      // Completion becomes pending only on the last list with idle quests complete and no portal
      // waiting, and only if the last portal is not waiting or there is a letter.
      if (last && list->CompleteIdleQuests() && portals.list.CountWaiting(true) == 0 &&
          (!portals.list.IsLastWaiting() || win.letter)) {
        win.completionPending = true;
        // The first instance's name is stored so that ShowPendingItemInfo shows its info on a
        // later frame.
        if (committed->needItemMessOnEnter && !committed->showInfo.empty() && !committed->instances.empty())
          GetGameProgress().itemMessOnEnterLoc = TSharedString(committed->instances.front().name.c_str());
      }
      if (committed->done && !committed->tool.empty() && tools.pane && !tools.pane->FindTool(committed->tool))
        AddToolFromLevel(tools.pane, nullptr, committed, &record);
      Tool_t* tool = tools.pane && committed->done ? tools.pane->FindTool(committed->tool) : nullptr;
      // Once all free items are done, the committed item's tool is marked used up and absent.
      if (tool && AreFreeItemsDone()) {
        tool->present = false;
        tool->usedUp = true;
      }
    }
  }
  RecordListEntries(record);
  const Tool_t* held = tools.Selected();
  if (tools.pane) tools.pane->SaveState(record, held, true);
  if (tools.secretPane) tools.secretPane->SaveState(record, held, false);
  if (tutorial.tutor) tutorial.tutor->SaveProgress();
  GameProgress_t& progress = GetGameProgress();
  // The next load tests for the win only when a completion was pending at save time.
  progress.needTestFinished = win.completionPending;
  ClearHint();
  progress.lastNotCompletedLocation = record.state == 1 ? TSharedString() : TSharedString(locationName.c_str());
  if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SaveProgress();
}

// A full hint button, or none, is stored as 0.
float MainGameRes_t::HintChargeForRecord() const {
  if (!hints.button || hints.button->IsFull()) return 0;
  return hints.button->GetCharge();
}

// The timer grows only while armed. Before the hint runs, reaching testQuestTime starts it; while
// it runs, reaching infoQuestTime stops it. On a frame that reaches a threshold, nothing is added.
void MainGameRes_t::StepQuestHintTimer(float seconds) {
  if (!hints.questArmed) return;
  if (hints.questRunning) {
    if (hints.questTimer >= hints.infoQuestTime) {
      SetQuestHint(false, true);
      return;
    }
  } else if (hints.questTimer >= hints.testQuestTime) {
    SetQuestHint(true, true);
    return;
  }
  hints.questTimer += seconds;
}

// Each tool is announced once, through infoShown. A tool with neither an info name nor an item
// with showInfo is left unflagged, so it is checked again on the next call.
void MainGameRes_t::AnnounceNewTools(ToolsPane_t* pane) {
  if (!pane) return;
  ItemList_t* list = items.Current();
  for (Tool_t* tool : pane->GetTools()) {
    if (tool->infoShown) continue;
    if (!tool->infoName.empty()) {
      ShowToolNotice(tool->infoName, "", tool->id);
    } else {
      std::string pictName;
      ListItem_t* entry = list ? ItemList_t::FindItemForTool(list->items, tool->id, pictures.mix, pictName) : nullptr;
      if (!entry || entry->showInfo.empty()) continue;
      ShowToolNotice(pictName.empty() ? entry->name : pictName, entry->showInfo, tool->id);
    }
    tool->infoShown = true;
  }
}

// A key that neither pane has is loaded into the secret pane first. The tutor may then block the
// notice. Setting keyItemNoticeShown makes Update stop after its effects on the next frame.
void MainGameRes_t::ShowToolNotice(const std::string& first, const std::string& second, const std::string& key) {
  if (!key.empty() && tools.pane && !tools.pane->FindTool(key) && tools.secretPane)
    LoadToolById(tools.secretPane, key, &CurrentRecord());
  if (tutorial.tutor && !tutorial.tutor->IsItemAllowed(key)) return;
  if (!window) return;
  if (CursorManager_t* cursor = GetCursorManager()) cursor->ResetCursor(false);
  KeyItemWin_t::ShowKeyItem(window, TSharedString(first.c_str()));
  if (!second.empty()) KeyItemWin_t::ShowKeyItem(window, TSharedString(second.c_str()));
  keyItemNoticeShown = true;
  SetListCellsFlag(true);
}

// Returns true only when a portal starts opening. Each refusal clears the target, raises its event
// and returns false.
bool MainGameRes_t::ClickPortal(PictSmall_t* pict, const TPixelPoint& point) {
  if (!pict || portals.list.Empty()) return false;
  if (portals.list.NeedsAllItems(pict) && !IsLastListDone()) return false;
  std::string needTool;
  bool needsFreeItems = false;
  portals.target = portals.list.FindPortalAt(pict, point, needTool, needsFreeItems);
  if (portals.target.empty()) return false;
  auto refuse = [&](const char* event) {
    portals.target.clear();
    RaiseEvent(event, pict->name, kNoNumber, false, false);
    return false;
  };
  // A needed tool counts only while the pane shows its tools.
  if (!needTool.empty() && !(tools.pane && tools.pane->HasTool(needTool, false) && tools.pane->IsShown())) {
    // A tool held for this screen turns the refusal into the invisible-tool event.
    const bool held = tools.pane && tools.pane->HasHeldToolForScreen(screens.current, "");
    return refuse(held ? kClickOnPictHasInvisibleTool : kClickOnPictPortal);
  }
  if (needsFreeItems && !AreFreeItemsDone()) return refuse(kClickOnPictPortal);
  if (!portals.list.IsDependencyDone(pict)) return refuse(kClickOnPictPortal);
  if (portals.list.IsClosedByLock(pict, items.Current())) return refuse(kClickOnPictClosedPortal);
  portals.list.StartOpening(pict);
  // Opening the last waiting portal once the last list is done marks the location passed at once.
  if (portals.list.IsLastWaiting() && IsLastListDone()) {
    LocInfo_t& record = CurrentRecord();
    record.state = 1;
    record.waitingPortals = 0;
  }
  return true;
}
