/*
 * Keeps one process-wide set of diary open parameters; setting them replaces all fields and clears
 * nextPageIsNextLocation.
 */
#include "game/story/diaryopenparams.h"

DiaryOpenParams_t& GetDiaryOpenParams() {
  static DiaryOpenParams_t params;
  return params;
}

void SetDiaryOpenParams(const TSharedString& windowToPop, const TSharedString& nextPage,
                        const TSharedString& revealPage) {
  GetDiaryOpenParams() = {windowToPop, nextPage, revealPage, false};
}
