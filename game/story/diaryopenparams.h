#pragma once
// What the next diary window opens with, stored by whoever opens it just
// before "scripts/diarywin.lua" runs; kept for the whole run.

#include "core/base/sharedstring.h"

struct DiaryOpenParams_t {
  // A diary built while this is set fades in over the screen below, then
  // pops that window (and itself) and opens a fresh diary.
  TSharedString windowToPop{"scripts/maingame.lua"};
  // The page to show, and the location the game goes to after the diary.
  TSharedString nextPage;
  // A page shown first with the entry effect before the book turns to nextPage.
  TSharedString revealPage;
  // The hidden-object screen sets its next location only after it asks for
  // the diary: the diary then takes the next page from the next location.
  bool nextPageIsNextLocation = false;
};

DiaryOpenParams_t& GetDiaryOpenParams();
void SetDiaryOpenParams(const TSharedString& windowToPop, const TSharedString& nextPage,
                        const TSharedString& revealPage);
