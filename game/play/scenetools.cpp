// The scene's questions to its tool panes: what is held, shown or busy, and
// who takes a press on a pane.

#include "game/play/maingameres.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"

bool MainGameRes_t::IsToolPaneBusy() const {
  const bool appearing = (toolsPane && toolsPane->IsAnyToolAppearing()) ||
                         (secretToolsPane && (secretToolsPane->IsAnyToolAppearing() || secretToolsPane->IsSliding()));
  return appearing || flyingToButton;
}

Tool_t* MainGameRes_t::GetSelectedTool() const {
  Tool_t* tool = toolsPane ? toolsPane->GetSelectedTool() : nullptr;
  if (!tool && secretToolsPane) tool = secretToolsPane->GetSelectedTool();
  return tool;
}

bool MainGameRes_t::HasToolInHand() const { return GetSelectedTool() != nullptr; }

bool MainGameRes_t::HasScreenTool() const {
  return toolsPane &&
         (toolsPane->HasIndirectToolForScreen(currentScreen) || toolsPane->HasToolForScreen(currentScreen, false));
}

bool MainGameRes_t::PanesHaveTool(const std::string& toolName, bool present) const {
  return (toolsPane && toolsPane->HasTool(toolName, present)) ||
         (secretToolsPane && secretToolsPane->HasTool(toolName, present));
}

bool MainGameRes_t::ClickToolPanes(const TPixelPoint& point) {
  const TVec2 at(static_cast<float>(point.x), static_cast<float>(point.y));
  return (toolsPane && toolsPane->OnMouseDown(at)) || (secretToolsPane && secretToolsPane->OnMouseDown(at));
}
