#pragma once
// How text finds its fonts: through the process-wide font cache.

#include "core/base/sharedstring.h"

class TVecFont;

// The cache's font for the name; null only when no font could be made.
TVecFont* GetTextFont(const TSharedString& name);
