#pragma once
// What the notice of a damaged players' file tells: what became of the
// players, in the string table's words. Its dialog shows it, and a plain
// message does when the dialog cannot be shown.

#include "core/base/sharedstring.h"

class PlayerProfiles_t;

// The players by name ("Ann, Bob"; empty for none) as the damage left them.
struct PlayersFate_t {
  TSharedString restored;     // taken from the copy saved beside the file as it held them
  TSharedString older;        // taken from the copy at an earlier save
  TSharedString lost;         // neither file held them whole
  bool anyLeft = false;       // some player is kept
  bool accountedFor = false;  // the file shows that no player went unnamed
  bool allDeleted = false;    // none is left because the players were deleted, not by damage
};

TSharedString PlayersNoticeText(const PlayersFate_t& fate);
// The same of the players as they were read.
TSharedString PlayersNoticeText(const PlayerProfiles_t& profiles);
