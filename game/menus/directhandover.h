#pragma once
// The screen hand-over the program uses while no shadow transition is
// installed: the leaving screen is popped and the next one opened at once,
// without darkening. It logs once that the transition is missing.

#include "game/minigames/minigamehooks.h"

class DirectHandOver_t : public MiniGameRoutes_t {
 public:
  void SwitchScreen(TWindow* window, const TSharedString& popName, const TSharedString& script,
                    const TSharedString& background) override;
  // The first location of the current chapter not passed yet.
  bool StartLocationGame(TWindow* window, const TSharedString& popName, const TSharedString& background) override;
  void SetDiaryOpenParams(const TSharedString& first, const TSharedString& sheet, const TSharedString& third) override;
};

// Installs it as the routes every screen leaves through.
void InstallDirectHandOver();
