/*
 * Builds the notice text from a PlayersFate_t. It opens with one string-table entry chosen by
 * whether any player was kept, then appends a sentence for each non-empty name list and a closing
 * sentence, each joined by one space. The profiles overload fills the fate from the manager's
 * getters.
 */
#include "game/data/playersnotice.h"

#include "game/data/gametext.h"
#include "game/data/playerprofiles.h"

TSharedString PlayersNoticeText(const PlayersFate_t& fate) {
  const bool named = !fate.restored.IsEmpty() || !fate.older.IsEmpty() || !fate.lost.IsEmpty();
  // With nobody kept and no names, the notice is a single entry: "playersAllDeleted" if the
  // players were deleted, else "corruptProfile".
  if (!fate.anyLeft && !named) return GetGameText(fate.allDeleted ? "playersAllDeleted" : "corruptProfile");
  TSharedString notice = GetGameText(fate.anyLeft ? "playersDamaged" : "playersNoneKept");
  const auto add = [&notice](const TSharedString& part) {
    notice += TSharedString(" ");
    notice += part;
  };
  // Example: anyLeft with restored "Ann" and nothing else gives the "playersDamaged" text, a
  // space, and "playersRestored" filled with "Ann".
  if (!fate.restored.IsEmpty()) add(GetGameText("playersRestored", fate.restored));
  if (!fate.older.IsEmpty()) add(GetGameText("playersOlder", fate.older));
  if (!fate.lost.IsEmpty()) add(GetGameText("playersLost", fate.lost));
  // Whether every player was kept is said only where the file could show it.
  if (fate.anyLeft && !named) add(GetGameText(fate.accountedFor ? "playersAllKept" : "playersReadKept"));
  // With no player kept, the notice always ends by asking for a new name.
  if (!fate.anyLeft) add(GetGameText("enterNameNow"));
  return notice;
}

TSharedString PlayersNoticeText(const PlayerProfiles_t& profiles) {
  return PlayersNoticeText({profiles.GetRestoredUserNames(), profiles.GetOlderUserNames(), profiles.GetLostUserNames(),
                            profiles.GetNumUsers() > 0, profiles.ArePlayersAccountedFor(),
                            profiles.WereAllPlayersDeleted()});
}
