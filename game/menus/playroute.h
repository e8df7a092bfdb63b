#pragma once
// Where the main menu's "play" leads, decided from the current player's
// progress: the mini-game left last, the first location of a new game, the
// diary, a location left unfinished, or the next location of the chapter.

#include "core/base/sharedstring.h"

class GameProgress_t;

struct PlayRoute_t {
  enum Kind { kMiniGame, kFirstLocation, kDiary, kUnfinishedLocation, kNextLocation };
  Kind kind = kNextLocation;
  TSharedString script;    // the screen script to open (mini-game, diary, main game)
  TSharedString location;  // the location the main game loads, when one is named
};

// Decides the route and applies what the decision changes in the progress
// (a new game is no longer new; an unfinished location is taken once; a
// saved diary page or unfinished location that is already won is dropped;
// a passed chapter gives way to the level's next open one).
PlayRoute_t ChoosePlayRoute(GameProgress_t& progress);
