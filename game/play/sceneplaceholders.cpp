#include "game/play/sceneplaceholders.h"

#include <tinyxml.h>

#include "core/files/log.h"

void LogPartNotBuilt(const char* what, const TiXmlElement* element) {
  if (element) LogPrintf("WARNING: scene: %s is not built yet, element ignored", what);
}

void ToolsPane_t::Setup(const std::string& descriptor, const std::string& places, const TiXmlElement* tools,
                        LocInfo_t* record, PictMix_t* set) {
  (void)descriptor;
  (void)places;
  (void)record;
  (void)set;
  LogPartNotBuilt(secret_ ? "SecretTools" : "Tools", tools);
}

bool ToolsPane_t::LoadTools(const TiXmlElement* element, const std::string& toolId) {
  if (element) LogPrintf("WARNING: scene: tool '%s' not given back: tools are not built yet", toolId.c_str());
  return false;
}
