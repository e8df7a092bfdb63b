// The scene's own buttons and the answers to the window's messages: map,
// menu, options, pause, close-up close, list, letter, secret tools, video skip.

#include "core/files/log.h"
#include "core/runtime/message.h"
#include "core/windows/windowmanager.h"
#include "game/data/gamedata.h"
#include "game/pictures/shaper.h"
#include "game/particles/particlessystem.h"
#include "game/play/infogameletter.h"
#include "game/play/itemlist.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/scenecutscene.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "game/ui/modalstack.h"

// Answers the window's messages of type 3 by the sender's name. A tool id opens that tool's info;
// map, menu and options open modal scripts; pause starts the window's hiding. The remaining names
// close a close-up, start the hint shaper, close the letter, slide the secret tools pane or stop
// the cut-scene. The file also holds the secret pane's slide and button state, button lookup by
// name, tool dropping and deselection, and FinishAllItems, which marks every unfound instance
// found and ends the level either at once or after the letter.
bool MainGameRes_t::OnMessage(TMessage* message) {
  if (!window || !message || message->GetType() != 3) return false;
  const std::string name = message->GetName().CStr();
  if (IsToolId(message->GetName())) {
    Infos_t::ShowInfo(window, message->GetName(), TSharedString(""));
    return true;
  }
  // Map, menu and pause do nothing once the level is finished, but they still report the message
  // as handled.
  if (name == "map") {
    if (!win.finished)
      if (ModalStack_t* stack = GetModalStack()) stack->PushWithShadow(window, "TestGameAsk2Map()", 3);
    return true;
  }
  if (name == "menu") {
    if (!win.finished) {
      // The list cells are paused before the location menu opens over the scene.
      SetListCellsFlag(true);
      if (ModalStack_t* stack = GetModalStack()) stack->DoModalScript(window, "scripts/LocMenu.lua", 3);
    }
    return true;
  }
  if (name == "options") {
    if (ModalStack_t* stack = GetModalStack()) stack->DoModalScript(window, "scripts/options.lua", 3);
    return true;
  }
  if (name == "pause") {
    if (!win.finished) window->StartHiding("pause", false);
    return true;
  }
  if (name == "but_x") {
    LogPrintf("scene: close-up %d closed", screens.current);
    // Closing always returns to screen 1, stops the close-up's sound and deselects any tool held
    // in either pane.
    screens.current = 1;
    if (screens.set) screens.set->StopScreenSound();
    if (tools.pane) tools.pane->Deselect(true);
    if (tools.secretPane) tools.secretPane->Deselect(true);
    ClearHint();
    return true;
  }
  if (name == "list") {
    if (hints.shaper) hints.shaper->Start(nullptr);
    return true;
  }
  if (name == "butLetter_ok") {
    if (win.letter) {
      win.letter->SetState(InfogameLetter_t::kClosed);
      win.finalSequenceDone = true;
    }
    // The letter is closed, but false is returned, so the message counts as not taken.
    return false;
  }
  if (name == "but_SecretTool") {
    if (!tools.secretPane) return false;
    // The button toggles the pane: an open pane slides out, and a closed one slides back with no
    // tool named.
    if (tools.IsSecretOpen())
      HideSecretTools();
    else
      OnSecretToolOpened("");
    return true;
  }
  if (name == "but_HideSecretTool") {
    HideSecretTools();
    return false;
  }
  if (name == "butSkipVideo") {
    if (cutScene) {
      cutScene->Stop();
      LogPrintf("scene: the skip button stopped the cut-scene");
    }
    return false;
  }
  return false;
}

bool SceneTools_t::IsSecretOpen() const { return secretPane && secretPane->IsOpen(); }
bool SceneTools_t::IsSecretMoving() const { return secretPane && secretPane->IsSliding(); }
bool SceneTools_t::IsSecret(const GamePane_t* pane) const { return pane && pane == secretPane; }
bool MainGameRes_t::PaneContains(const ToolsPane_t* pane, const TPixelPoint& point) const {
  return pane && pane->Contains(point.x, point.y);
}
// Gives the hit test in OnMouseDown a pane's left edge; INT32_MAX makes every x count as left of a
// hidden or missing pane.
int32_t MainGameRes_t::PaneLeft(const ToolsPane_t* pane) const {
  // A hidden pane covers nothing.
  return pane && pane->IsVisible() ? pane->GetRect().left : INT32_MAX;
}
void MainGameRes_t::SlideSecretPane(bool open, const std::string& toolName) {
  if (!tools.secretPane) return;
  if (open)
    tools.secretPane->SlideBack(toolName);
  else
    tools.secretPane->SlideOut();
}

void MainGameRes_t::HideSecretTools() {
  if (tools.secretPane) SlideSecretPane(false, "");
  if (tools.hideSecretButton) tools.hideSecretButton->SetVisible(false);
}

void MainGameRes_t::OnSecretToolOpened(const std::string& toolName) {
  if (!tools.secretPane) return;
  SlideSecretPane(true, toolName);
  UpdateSecretToolButton();
}

void MainGameRes_t::UpdateSecretToolButton() {
  if (!tools.secretButton || tools.secretButton->IsDisabled() || !tools.secretPane) return;
  // The highlight is set only while the pane is both sliding and open; a settled pane leaves the
  // button unchanged.
  if (!tools.IsSecretMoving() || !tools.IsSecretOpen()) return;
  tools.secretButton->SetHighlight(true);
  // With a hide button present the secret button is also disabled, and the guard above then
  // returns early on every later call.
  if (tools.hideSecretButton) tools.secretButton->SetDisabled(true);
}

bool MainGameRes_t::GetSceneButtonPos(const std::string& buttonName, float& x, float& y) const {
  for (const AnimButton_t* button : buttons.all) {
    if (std::string(button->GetName().CStr()) != buttonName) continue;
    const TPixelRect& r = button->GetRect();
    // The button's horizontal middle and its top edge: left 100, right 160 and top 40 give (130,
    // 40).
    x = static_cast<float>(r.left) + static_cast<float>(r.right - r.left) * 0.5f;
    y = static_cast<float>(r.top);
    return true;
  }
  return false;
}

void MainGameRes_t::DropUsedTool() {
  if (tools.pane) tools.pane->DropUsedTool();
  if (tools.secretPane) tools.secretPane->DropUsedTool();
}

void MainGameRes_t::DeselectToolsOnModal() {
  // Nothing is deselected when no tool is held.
  if (!tools.Selected()) return;
  if (tools.pane) tools.pane->Deselect(true);
  if (tools.secretPane) tools.secretPane->Deselect(true);
}

void MainGameRes_t::PlayLevelMusic() { PlayMusicAndAmbient(sounds.music, sounds.ambient, false); }

void MainGameRes_t::ResetParticles() {
  if (!HasGameParticlesSystem()) return;
  GetGameParticlesSystem()->Reset();
  screens.hotSpots.Reset(GetGameParticlesSystem());
}

void MainGameRes_t::FinishAllItems() {
  SetQuestHint(false, false);
  // Every unfound instance of every item that is not done is marked found; for art items, artName
  // ends up holding the last such instance's name.
  for (ItemList_t* list : items.lists) {
    for (ListItem_t* item : list->items) {
      if (item->done) continue;
      for (ListInstance_t& instance : item->instances) {
        if (instance.found) continue;
        if (item->art) items.artName = instance.name;
        instance.found = true;
      }
    }
  }
  win.finished = true;
  // With a letter, completion waits behind completionPending; without one, the level completes at
  // once.
  if (win.letter)
    win.completionPending = true;
  else
    CompleteLevel(true);
}


AnimButton_t* MainGameRes_t::CreateSceneButton(const std::string& descriptor) {
  AnimButton_t* button = CreateAnimButton(descriptor, nullptr, 5);
  if (button) buttons.all.push_back(button);
  return button;
}

void MainGameRes_t::ShowSceneButton(const std::string& buttonName) {
  for (AnimButton_t* button : buttons.all) {
    if (std::string(button->GetName().CStr()) != buttonName) continue;
    button->SetVisible(true);
    // Only the first matching button is shown, and the window manager is invalidated so the change
    // is redrawn.
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
    return;
  }
}
