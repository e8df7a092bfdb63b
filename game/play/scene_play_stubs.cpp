// Stand-in bodies for the scene's playing side (click, find, list cells,
// update, drawing, buttons). They keep the program running and show the
// scene still; the real ones replace this file.

#include "core/files/log.h"
#include "core/sound/sound.h"
#include "game/data/gameprogress.h"
#include "game/play/itemlist.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/data/gamedata.h"
#include "game/play/panepict.h"
#include "game/play/pictmix.h"
#include "game/ui/animbutton.h"

// Drawing waits until the first Update has run; Update logs that first call, sets updatedOnce and
// advances the picture mix. After that, Draw shows the picture mix, the pane picture and the
// window overlay. The pointer and message handlers return false, so they take nothing, and most
// list, tool and hint calls have empty bodies. The state that is kept is the pause flag, the quest
// hint's armed flag and timer, the scene button list, and the found instances copied into the
// location's progress record.
void MainGameRes_t::Draw(float timeMs, bool paused) {
  (void)timeMs;
  (void)paused;
  if (!updatedOnce) return;
  if (picts) picts->Draw();
  if (panePict) panePict->Draw(1.0f);
  if (window) window->GetOverlay()->Draw();
}

void MainGameRes_t::Update(float seconds, int32_t ms) {
  (void)ms;
  // The check runs before updatedOnce is set, so the message appears on the first call only.
  if (!updatedOnce) LogPrintf("scene: first update of '%s'", locationName.c_str());
  updatedOnce = true;
  if (picts) picts->Update(seconds);
}

bool MainGameRes_t::OnMouseDown(const TPixelPoint&) { return false; }
bool MainGameRes_t::OnMouseUp(const TPixelPoint&) { return false; }
bool MainGameRes_t::OnMouseMove(const TPixelPoint&) { return false; }
bool MainGameRes_t::OnMessage(TMessage*) { return false; }
void MainGameRes_t::DeselectToolsOnModal() {}
void MainGameRes_t::DropUsedTool() {}
void MainGameRes_t::SetListCellsFlag(bool paused) { scenePaused = paused; }
void MainGameRes_t::PlayLevelMusic() { PlayMusicAndAmbient(music, ambient, false); }
void MainGameRes_t::FinishAllItems() {}
void MainGameRes_t::ChargeHint() {}
bool MainGameRes_t::IsTutorHoldingScene() const { return false; }
// Arming and disarming both restart questHintTimer at zero; the immediate argument is ignored.
void MainGameRes_t::SetQuestHint(bool on, bool immediate) {
  questHintArmed = on;
  (void)immediate;
  questHintTimer = 0;
}
void MainGameRes_t::SyncToolPanes() {}
void MainGameRes_t::StepBackForSecretTool() {}
void MainGameRes_t::SkipSecretToolLists() {}
void MainGameRes_t::BuildListCells() {}
void MainGameRes_t::RefreshItemAccess() {}
void MainGameRes_t::OnSecretToolOpened(const std::string&) {}
void MainGameRes_t::DeleteListCells() { listCells.clear(); }

// Returns false when the scene has no sound under that name, so a caller can tell a missing sound
// from a played one.
bool MainGameRes_t::PlaySound(const std::string& soundName) {
  std::shared_ptr<TSound> sound = GetSceneSound(soundName);
  if (!sound) return false;
  sound->Play(false);
  return true;
}

AnimButton_t* MainGameRes_t::CreateSceneButton(const std::string& descriptor) {
  AnimButton_t* button = CreateAnimButton(descriptor, nullptr, 5);
  // A button that fails to build is not kept, but the caller still gets the null.
  if (button) sceneButtons.push_back(button);
  return button;
}

void MainGameRes_t::ShowSceneButton(const std::string& buttonName) {
  for (AnimButton_t* button : sceneButtons) {
    // Every button with that name is shown, not only the first.
    if (button->GetName() == buttonName.c_str()) button->SetVisible(true);
  }
}

void MainGameRes_t::SaveLocationState() {
  // A scene with no location name has no progress record to write.
  if (locationName.empty()) return;
  LocInfo_t& record = GetGameProgress().GetLocInfo(locationName.c_str());
  // The record is rebuilt from scratch, so entries from an earlier save never remain.
  record.listEntries.clear();
  for (ItemList_t* list : lists) {
    list->CommitTouched();
    for (const ListItem_t* entry : list->items) {
      ListEntryState_t state;
      state.entryIndex = entry->index;
      state.instanceCount = static_cast<int32_t>(entry->instances.size());
      // For example, an entry with three instances of which the first and third are found is saved
      // with instanceCount 3 and foundInstances {0, 2}.
      for (size_t i = 0; i < entry->instances.size(); ++i) {
        if (entry->instances[i].found) state.foundInstances.push_back(static_cast<int32_t>(i));
      }
      record.listEntries.push_back(state);
    }
  }
}

void MainGameRes_t::OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) {
  (void)effectName;
  (void)keep;
  // Only the effect named as the last picture's start effect clears locationEntryFlag, which the
  // click handling treats as blocking while it is 1.
  if (pictDesc && pict && effectName == pictDesc->startEffectForLastPict) locationEntryFlag = 0;
}
void MainGameRes_t::OnPictAnimation(PictSmall_t*) {}
void MainGameRes_t::OnPaneMoved(bool, GamePane_t*, const std::string&) {}
void MainGameRes_t::OnTutorNotify() {}

// Leaving: the scene's update decides where; these only start the next screen.
void TMainGame::LeaveLocation() { RunShadowTransition(this, "scripts/mainmenu.lua"); }
void TMainGame::GoToNextLocation() { RunShadowTransition(this, "scripts/maingame.lua"); }
void TMainGame::GoToLocation(const TSharedString& name) {
  // The next location's name is stored first, then the same game script runs as in
  // GoToNextLocation.
  SetNextLocName(name);
  RunShadowTransition(this, "scripts/maingame.lua");
}
