#pragma once
// Sees what a scene does as it happens: the events it raises (finds, tool
// uses, hints, screens) and the named sounds it plays. The scene holds at
// most one and never owns it; tests and diagnostics implement it.

#include <cstdint>
#include <string>

class SceneObserver_t {
 public:
  virtual ~SceneObserver_t() = default;
  // The event as the tutorial gets it, with the tool flags.
  virtual void OnEvent(const std::string& name, const std::string& value, int32_t number, bool screenTool,
                       bool toolInHand) {}
  virtual void OnSound(const std::string& soundName) {}
};
