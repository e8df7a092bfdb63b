/*
 * Logs a warning when a level element names a scene part that is not built.
 */
#include "game/play/sceneplaceholders.h"

#include <tinyxml.h>

#include "core/files/log.h"

void LogPartNotBuilt(const char* what, const TiXmlElement* element) {
  if (element) LogPrintf("WARNING: scene: %s is not built yet, element ignored", what);
}
