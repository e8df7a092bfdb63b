// The scene's side of the letter that closes a location: it flies in when
// the location is won and, once open, hands its caption to the transition.

#include "game/story/shadow.h"
#include "game/play/gametutor.h"
#include "game/play/infogameletter.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"

bool MainGameRes_t::IsLetterOpen() const { return win.letter && win.letter->IsActive(); }

bool MainGameRes_t::StepLetter(float seconds) {
  if (!win.letter) return true;
  if (win.letter->GetState() == InfogameLetter_t::kHidden) {
    win.letter->SetState(InfogameLetter_t::kFlying);
    win.letter->SetButtonTarget(window);
    win.letterShade.HideAtOnce();
    if (tutorial.tutor) tutorial.tutor->EndCurrentStep();
  }
  if (win.letter->GetState() == InfogameLetter_t::kFlying) {
    if (!win.letter->Update(seconds)) return false;
    TShadow::SetChangeLocInfo(win.letter->GetCaption());
    win.letter->SetState(InfogameLetter_t::kOpen);
  }
  return true;
}
