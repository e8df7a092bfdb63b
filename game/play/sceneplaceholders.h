#pragma once
// Parts of a location that the scene holds a place for but that are not
// built yet: the timed info windows.
// Each keeps the scene's shape and answers "nothing there"; reading a level
// element for one of them logs that the part is missing, once per scene.

#include <climits>
#include <cstdint>
#include <string>

#include "core/base/rect.h"
#include "game/menus/infowin.h"

class PictMix_t;
class PictSmall_t;
class TWindow;
class TiXmlElement;
struct LocInfo_t;

// Logs "<what>: not built yet, element ignored" when element is not null.
void LogPartNotBuilt(const char* what, const TiXmlElement* element);
