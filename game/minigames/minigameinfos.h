#pragma once
// The mini-games' info pop-ups ("infolosegame" and the like) through the
// info window of the menus. Until that window is installed the default logs
// that the pop-up is missing and reports false, so a game can go on without it.

#include <functional>

#include "core/base/sharedstring.h"

class TBoardWidget;

// True when the info window was opened over the owner; it reports its close
// through the owner's OnModalClosed under the window name "Infos".
using TMiniGameInfoShower = std::function<bool(TBoardWidget* owner, const TSharedString& infoName)>;
void SetMiniGameInfoShower(TMiniGameInfoShower shower);
bool ShowMiniGameInfo(TBoardWidget* owner, const TSharedString& infoName);
