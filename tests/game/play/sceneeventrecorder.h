#pragma once
// A scene observer that keeps what the scene told it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/play/sceneobserver.h"

struct SceneEventRecorder : SceneObserver_t {
  void OnEvent(const std::string& name, const std::string& value, int32_t number, bool screenTool,
               bool toolInHand) override {
    events.push_back(name + "(" + value + "," + std::to_string(number) + ")");
    flagged.push_back(name + "(" + std::to_string(number) + ") tool=" + (screenTool ? "1" : "0") +
                      " hand=" + (toolInHand ? "1" : "0"));
  }
  void OnSound(const std::string& soundName) override { sounds.push_back(soundName); }
  int Count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
  void Clear() {
    events.clear();
    sounds.clear();
    flagged.clear();
  }

  std::vector<std::string> events;   // "name(value,number)"
  std::vector<std::string> sounds;
  std::vector<std::string> flagged;  // "name(number) tool=0|1 hand=0|1": the flags each event came with
};
