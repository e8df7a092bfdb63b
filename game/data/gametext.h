#pragma once
// User-visible texts of the game, by string-table label.

#include "core/base/sharedstring.h"

class TStringTable;

// The table's text for the label ("#####" marks a missing one, also when
// there is no table).
TSharedString GetGameText(const TSharedString& label);
// The same with the text's "%1%" filled in.
TSharedString GetGameText(const TSharedString& label, const TSharedString& argument);
// A table used in place of the platform's (tests); null returns to it.
void SetGameStringTable(const TStringTable* table);
