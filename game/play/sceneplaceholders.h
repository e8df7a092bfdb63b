#pragma once
// Parts of a location that the scene holds a place for but that are not
// built yet: tools and their panes, portals and the timed info windows.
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

class ToolsPane_t {
 public:
  explicit ToolsPane_t(bool secret) : secret_(secret) {}
  // Layout and tools of the pane; no tool exists yet.
  void Setup(const std::string& descriptor, const std::string& places, const TiXmlElement* tools, LocInfo_t* record,
             PictMix_t* set);
  // Loads the one tool of that id from the element; false: no tools yet.
  bool LoadTools(const TiXmlElement* element, const std::string& toolId);
  void SetOwner(TWindow* owner) { owner_ = owner; }
  TWindow* GetOwner() const { return owner_; }
  // A picture that named a tool was found and no pane took the tool.
  void OnPictFound(PictSmall_t* pict) { (void)pict; }
  bool IsBusy() const { return false; }
  bool IsSecret() const { return secret_; }

  // Where the pane lies; a click right of its left edge never reaches the scene's pictures.
  TPixelRect rect{INT32_MAX, 0, INT32_MAX, 0};

 private:
  bool secret_;
  TWindow* owner_ = nullptr;
};

class PortalList_t {
 public:
  void Load(const TiXmlElement* element, PictMix_t* set) { LogPartNotBuilt("Portals", element); }
  int32_t CountWaiting(bool countAll) const { return 0; }
  bool IsLastWaiting() const { return false; }
  bool Empty() const { return true; }
};



