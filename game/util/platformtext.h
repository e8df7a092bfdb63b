#pragma once
// The live platform's string-table texts, beneath the game's own look-ups
// (the game host and the game texts), which may be replaced in tests.

#include "core/base/sharedstring.h"

// The text of a label with its first argument filled in; "#####" while there
// is no platform or no string table.
TSharedString PlatformText(const TSharedString& label, const TSharedString& argument = TSharedString());
