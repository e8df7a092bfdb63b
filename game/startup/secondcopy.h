#pragma once
// A second copy on a players' folder, playing the section of the players'
// file that a running copy plays: it would save its own picture of those
// players over the other's. It is found before the game's window opens and
// before its log is written, both of which belong to the running copy.

#include <memory>
#include <string>

class TPlatform;
class TPrefs;

// Makes this copy's players' store, which holds the lock of the section it
// plays. False once the player has been told that another running copy
// plays it: this copy ends.
bool ClaimPlayers(TPlatform* platform);
// The store ClaimPlayers made, for the player profiles; empty when none was made.
std::unique_ptr<TPrefs> TakeClaimedPlayers();

// Tells the player, in the log (stderr while this copy has no log file of
// its own) and a message box.
void TellSecondCopy(const std::string& playersFolder);
