#pragma once
// A damaged preferences file made good player by player: what it still
// holds whole is kept, and what it lost comes from the copy saved beside
// it, when that copy is whole and this install's own. Players are matched
// by their lasting id (by name where a file from before ids has none),
// never by their place.

#include <map>
#include <string>
#include <vector>

#include "core/files/prefsrecords.h"

class TStringCipher;

struct TPrefsRepair {
  std::map<std::string, TPrefsSection> sections;
  // The current install's players, by name, in their order: taken from the
  // copy as the file held them; taken from the copy at an earlier save than
  // the file held; held by neither file whole (their slots are left empty).
  std::vector<std::string> restored, older, lost;
  bool copyUsed = false;  // a whole copy of this install's was at hand
  // Every player of the current install that the file held is kept whole,
  // as its check shows, or named above.
  bool accounted = true;
};

// `copy`: the copy's sections when it reads whole, else null. `file` is
// empty when the file is missing or could not be read at all.
TPrefsRepair RepairPrefs(TPrefsRead file, const std::map<std::string, TPrefsSection>* copy,
                         const std::string& installKey, const TStringCipher& cipher);
