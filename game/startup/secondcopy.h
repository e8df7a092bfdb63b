#pragma once
// A second copy of the install on a players' folder that a running copy
// holds: it would save its own picture of the players over the other's.

#include <string>

class TPlatform;

// Tells the player, in the log and a message box, and ends this copy.
void EndAsSecondCopy(TPlatform& platform, const std::string& playersFolder);
