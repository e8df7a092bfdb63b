/*
 * Resolves a font name to its font through the shared cache.
 */
#include "core/text/textfonts.h"

#include "core/text/fontcache.h"

TVecFont* GetTextFont(const TSharedString& name) { return GetFontCache().GetFont(name); }
