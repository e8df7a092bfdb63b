// The scene's layers in the order the player sees them stacked, and how
// hover states and the cursor follow the pointer.

#include <vector>

#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/text/textblock.h"
#include "core/windows/modalwindow.h"
#include "core/windows/pointerplace.h"
#include "game/pictures/picteff.h"
#include "game/pictures/iniparticlesystem.h"
#include "game/pictures/shaper.h"
#include "game/particles/emittermanager.h"
#include "game/particles/particlessystem.h"
#include "game/play/autotypedcell.h"
#include "game/play/clickpenalty.h"
#include "game/play/gametutor.h"
#include "game/play/infogameletter.h"
#include "game/play/itemlist.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/panepict.h"
#include "game/play/pictmix.h"
#include "game/play/scenecutscene.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "game/ui/cloudslayer.h"
#include "game/ui/cursormanager.h"

// Draws the scene from bottom to top once the first update has run. The order is: scene pictures
// in z order, the close-up, effects, panes, list cells, buttons, hints, the tutor, pictures whose
// effect draws over all, the letter, the cut-scene, the overlay, pause text and the cursor.
// OnMouseMove passes the gates used by the click handling and then offers hover to the close
// button, tool panes, close-up or scene, portals and hint button in turn. RefreshHover replays the
// last pointer position through OnMouseMove once those gates clear, using the hoverDue flag that
// presses set.
void MainGameRes_t::Draw(float timeMs, bool paused) {
  (void)timeMs;
  if (!window) return;
  if (!updatedOnce) {
    // Nothing shows before the first update has placed everything.
    if (emitterManager) emitterManager->Update(0.02f);
    return;
  }
  TRenderer* renderer = PeekRenderer();
  // 2D mode is entered only if it is not already active, and it is ended at the bottom only if it
  // was entered here.
  const bool entered = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  // The clouds draw either here or after the scene pictures, never twice, because both places use
  // the same test.
  if (pictures.clouds && pictures.clouds->DrawsBehindPictures()) pictures.clouds->Draw();

  std::vector<PictSmall_t*> overAll, afterScreens;
  if (pictures.mix) {
    for (PictSmall_t* pict : pictures.mix->pictures) {
      const PictEff_t* effect = pict->GetEffect();
      // Pictures whose effect ignores z order are held back: drawOverAll ones draw after the
      // tutor, the rest after the close-up. Otherwise only screen-1 pictures draw in this loop.
      if (effect && !effect->keepZOrder) {
        (effect->drawOverAll ? overAll : afterScreens).push_back(pict);
      } else if (pict->screen == 1) {
        pict->Draw(0, 0);
      }
    }
  }
  ItemList_t* list = items.Current();
  if (list) list->DrawPairSelection();
  // The switch overlay draws under a close-up or a cut-scene.
  if (screens.current > 1 || cutScene) screens.switchOverlay.Draw();
  if (pictures.clouds && !pictures.clouds->DrawsBehindPictures()) pictures.clouds->Draw();
  if (screens.set && screens.current > 1) screens.set->Draw(screens.current, tools.Selected());
  for (PictSmall_t* pict : afterScreens) pict->Draw(0, 0);
  for (IniParticleSystem_t* fx : pictures.effects) fx->Render(TVec2());
  if (HasGameParticlesSystem()) GetGameParticlesSystem()->Draw(screens.current, 0);
  if (emitterManager) emitterManager->Draw(screens.current);
  if (tools.secretPane) tools.secretPane->Draw();
  if (tools.hideSecretButton) tools.hideSecretButton->Render();
  if (pictures.pane) pictures.pane->Draw(1.0f);
  if (genderLettersTexture)
    genderLettersTexture->DrawAt(static_cast<float>(genderLettersX) + genderLettersTexture->GetWidth() * 0.5f,
                                 static_cast<float>(genderLettersY) + genderLettersTexture->GetHeight() * 0.5f, 1.0f,
                                 1.0f, 0, 0);
  if (screens.current > 1 && screens.closeButton) screens.closeButton->Render();
  // No cells draw while the entry effect runs.
  if (!items.lists.empty() && locationEntryFlag != 1) {
    // Pair and solve-puzzle lists show only the first cell, drawn as done when nothing remains;
    // other lists draw each cell as done according to its own item.
    if (list && (list->collectMode == ItemList_t::kPair || list->collectMode == ItemList_t::kSolvePuzzle)) {
      if (!items.cells.empty()) items.cells.front()->Draw(list->CountRemaining() == 0, renderer);
    } else {
      for (ListCell_t* cell : items.cells) cell->Draw(cell->item && cell->item->done, renderer);
    }
  }
  if (tools.pane) tools.pane->Draw();
  pictTextEffect.Draw();
  if (hints.particles) hints.particles->Render(TVec2());
  for (AnimButton_t* button : buttons.all) button->Render();
  if (hints.button) hints.button->Draw();
  if (hints.shaper) hints.shaper->Draw();
  if (HasGameParticlesSystem()) GetGameParticlesSystem()->Draw(screens.current, 1);
  if (tutorial.tutor) tutorial.tutor->Draw();
  for (PictSmall_t* pict : overAll) pict->Draw(0, 0);
  if (win.letter) {
    // The letter dims what lies under it as every dialog does, unless the
    // screen has darkened itself already.
    if (win.letter->IsActive() && !TBoardWidget::IsModalDarkened(window->GetModalParent())) win.letterShade.Draw();
    win.letter->Draw();
  }
  if (cutScene) {
    cutScene->Draw();
    if (buttons.skipVideo) buttons.skipVideo->Render();
  }
  if (window->GetOverlay()) window->GetOverlay()->Draw();
  if (paused && pause.text)
    DrawTextInRect(pause.text, pause.textRect, 1.0f, 0, 1.0f, false, nullptr);
  // An active click penalty that draws replaces the cursor for this frame.
  const bool penaltyDrew = clickPenalty && clickPenalty->IsActive() && clickPenalty->Draw();
  if (!penaltyDrew)
    if (CursorManager_t* cursor = GetCursorManager()) cursor->Draw();
  if (entered) renderer->End2d();
}

// These four gates block every pointer event and match the first gates of OnMouseDown.
bool MainGameRes_t::IsMoveGated() const {
  return locationEntryFlag == 1 || (clickPenalty && clickPenalty->IsActive()) || IsPictTextEffectRunning() ||
         (win.finished && !win.letter);
}

bool MainGameRes_t::OnMouseMove(const TPixelPoint& point) {
  if (IsMoveGated() || !tutorial.pendingEvent.empty()) return true;
  if (cutScene) {
    if (buttons.skipVideo) buttons.skipVideo->OnMouseMove(point.x, point.y);
    return true;
  }
  if (tools.IsBusy()) return true;
  if (IsLetterOpen()) {
    win.letter->OnMouseMove(point);
    return true;
  }
  if (tutorial.tutor && tutorial.tutor->OnMouseMove(point)) return true;
  if (tutorial.tutor && tutorial.tutor->IsWindowShown() && OfferToTutorStep(point, 2)) return true;
  if (IsPortalOpening() || IsEmitterManagerRunning()) return true;
  const Tool_t* heldTool = tools.Selected();
  if (heldTool && heldTool->running) return true;
  CursorManager_t* cursor = GetCursorManager();
  // Over the close button the cursor is reset and the later hover targets are skipped.
  if (screens.current > 1 && screens.closeButton && screens.closeButton->OnMouseMove(point.x, point.y)) {
    if (cursor) cursor->ResetCursor(false);
    return false;
  }
  const bool toolInHand = heldTool != nullptr;
  if (!toolInHand && tools.hideSecretButton) tools.hideSecretButton->OnMouseMove(point.x, point.y);
  if (cursor) cursor->SetPos(point.x, point.y);
  // The tools pane hovers too, so its hover box names the tool under the pointer.
  const TVec2 at(static_cast<float>(point.x), static_cast<float>(point.y));
  // overToolsPane is computed before the || below, so the tools pane always gets the move, even
  // when the secret pane takes it too.
  const bool overToolsPane = tools.pane && tools.pane->IsVisible() && tools.pane->OnMouseMove(at);
  if ((tools.secretPane && tools.secretPane->OnMouseMove(at)) || overToolsPane) {
    // pointerOverScene makes the cursor reset only once, when the pointer first leaves the scene
    // for a pane.
    if (pointerOverScene && !toolInHand && cursor) cursor->ResetCursor(false);
    pointerOverScene = false;
    return false;
  }
  pointerOverScene = true;
  // With a screen set, hover goes through it; without one, it goes straight to the scene pictures.
  PictSmall_t* under = screens.set ? screens.set->OnMouseMove(point.x, point.y, screens.current, tools.Selected())
                                  : HoverOnScene(point, heldTool);
  // A portal is hovered through whatever shown picture lies on top there.
  if (!under && screens.current == 1) under = pictures.ShownAt(point);
  const ItemList_t* current = items.Current();
  // Portal hover runs only on the main scene and only for lists that allow portal access.
  if (current && current->allowAccessToPortal && screens.current == 1 &&
      portals.list.OnMouseMove(point, IsLastListDone(), under))
    return true;
  // A held tool keeps the hint button from hovering.
  if (toolInHand) return true;
  if (hints.button) hints.button->OnMouseMove(point.x, point.y);
  return false;
}

void MainGameRes_t::RefreshHover() {
  const Tool_t* heldTool = tools.Selected();
  // While any gate is active, hoverDue stays set, so the hover is redone once the gates clear.
  const bool gated = IsMoveGated() || !tutorial.pendingEvent.empty() || cutScene || tools.IsBusy() ||
                     IsPortalOpening() || IsEmitterManagerRunning() || (heldTool && heldTool->running);
  if (gated) {
    hoverDue = true;
    return;
  }
  // Nothing is replayed before the first pointer event has arrived.
  if (!hoverDue || PointerEventCount() == 0) return;
  hoverDue = false;
  OnMouseMove(LastPointerPlace());
}

bool MainGameRes_t::OnMouseUp(const TPixelPoint& point) {
  if (IsMoveGated()) return true;
  if (cutScene && (cutScene->ShowsLoadingBar() ||
                   (buttons.skipVideo && buttons.skipVideo->OnMouseUp(point.x, point.y))))
    return true;
  if (tools.IsBusy()) return true;
  if (IsLetterOpen()) {
    win.letter->OnMouseUp(point);
    return true;
  }
  if (tutorial.tutor && tutorial.tutor->OnMouseUp(point)) return true;
  // Once past the tutor, the screen set always hears the release, before the tool checks run.
  if (screens.set) screens.set->OnMouseUp();
  const Tool_t* heldTool = tools.Selected();
  if (heldTool && heldTool->running) return true;
  const bool toolInHand = heldTool != nullptr;
  if (screens.current > 1 && screens.closeButton && screens.closeButton->OnMouseUp(point.x, point.y)) return true;
  // A held tool swallows the release before the hide button, hint button and cursor see it.
  if (toolInHand) return true;
  if (tools.hideSecretButton && tools.hideSecretButton->OnMouseUp(point.x, point.y)) return true;
  if (hints.button && hints.button->OnMouseUp(point.x, point.y)) return true;
  if (CursorManager_t* cursor = GetCursorManager()) cursor->SetPosOnMouseUp(point.x, point.y);
  return false;
}

bool MainGameRes_t::OnKeyDown(uint8_t key) {
  // Keys go to the letter while it is open and to the tutor otherwise; false means not handled.
  if (IsMoveGated() || cutScene || tools.IsBusy()) return false;
  if (IsLetterOpen()) return win.letter->OnKeyDown(key);
  return tutorial.tutor && tutorial.tutor->OnKeyDown(key);
}

void MainGameRes_t::SetListCellsFlag(bool paused) {
  pause.on = paused;
  // Pausing also pauses each list cell's sound.
  for (ListCell_t* cell : items.cells) cell->PauseSound(paused);
}
