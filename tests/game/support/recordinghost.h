/*
 * Stands in for the framework as the game host. Constructing it installs it through SetGameHost,
 * and destroying it clears that installation. String lookups go to its own table. Display-mode
 * requests, full-screen requests and closing modals are appended as text to calls. Volume, mute
 * and cursor settings are kept in fields that a test reads back.
 */
#pragma once
// A game host that records what the game asks of the framework, with a
// string table of its own, installed for the life of the object.

#include <map>
#include <string>
#include <vector>

#include "core/files/stringtable.h"
#include "game/host/gamehost.h"

class RecordingHost : public GameHost_t {
 public:
  RecordingHost() { SetGameHost(this); }
  ~RecordingHost() override { SetGameHost(nullptr); }

  TSharedString GetString(const TSharedString& label) override { return strings.GetString(label); }
  TSharedString GetString(const TSharedString& label, const TSharedString& argument) override {
    return strings.GetString(label, argument);
  }
  void SetDisplayMode(int32_t width, int32_t height, bool fullScreen) override {
    calls.push_back("display " + std::to_string(width) + "x" + std::to_string(height) + (fullScreen ? " full" : " window"));
    // The mode just set is what IsFullScreen reports afterwards.
    this->fullScreen = fullScreen;
  }
  bool IsFullScreen() override { return fullScreen; }
  // The request is logged even when switchWorks is false, so a test sees the attempt as well as
  // the refusal that leaves the mode unchanged.
  bool SetFullScreen(bool on) override {
    calls.push_back(on ? "setfull 1" : "setfull 0");
    if (!switchWorks) return false;
    fullScreen = on;
    return true;
  }
  void SetGroupVolume(int32_t group, float volume) override { groups[group] = volume; }
  void SetMasterVolume(float volume) override { master = volume; }
  void SetMuteState(int32_t value) override { mute = value; }
  bool QueryMuteGame() override { return mute != 0; }
  bool IsCustomCursor() override { return customCursor; }
  void SetCustomCursor(bool on) override { customCursor = on; }
  void CloseModalsAboveScreen() override { calls.push_back("closemodals"); }

  TStringTable strings;
  std::vector<std::string> calls;
  std::map<int32_t, float> groups;
  // Stays -1 until SetMasterVolume is called, so a test can tell no call from a call with 0.
  float master = -1;
  int32_t mute = 0;
  bool fullScreen = false;
  // Clear it to make every SetFullScreen fail.
  bool switchWorks = true;
  bool customCursor = false;
};
