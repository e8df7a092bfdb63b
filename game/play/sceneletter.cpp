// The scene's side of the letter that closes a location: it flies in when
// the location is won and, once open, hands its caption to the transition.

#include "game/story/shadow.h"
#include "game/play/gametutor.h"
#include "game/play/infogameletter.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"

bool MainGameRes_t::IsLetterOpen() const { return letter && letter->IsActive(); }

bool MainGameRes_t::StepLetter(float seconds) {
  if (!letter) return true;
  if (letter->GetState() == InfogameLetter_t::kHidden) {
    letter->SetState(InfogameLetter_t::kFlying);
    letter->SetButtonTarget(window);
    if (tutor) tutor->EndCurrentStep();
  }
  if (letter->GetState() == InfogameLetter_t::kFlying) {
    if (!letter->Update(seconds)) return false;
    TShadow::SetChangeLocInfo(letter->GetCaption());
    letter->SetState(InfogameLetter_t::kOpen);
  }
  return true;
}
