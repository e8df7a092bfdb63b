// A movie player for unit tests: its control answers from tables the test
// fills and records every call, so a host can be driven without a movie.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/movie/movieplayer.h"

class FakeMoviePlayer : public MoviePlayer {
 public:
  FakeMoviePlayer();
  ~FakeMoviePlayer() override;

  bool Load() override;
  std::string LastError() const override { return "the fake player is switched off"; }
  std::unique_ptr<MovieControl> CreateControl(const MovieRect& area) override;
  std::unique_ptr<MovieBlocker> CreateBlocker(const MovieRect& area) override;
  void ReleaseMouseCapture() override { events.push_back("release-capture"); }
  void UseArrowCursor() override { events.push_back("arrow-cursor"); }
  void FocusMainWindow() override { events.push_back("focus"); }
  void ResizeMainWindow(int32_t width, int32_t height) override;

  // Set up by the test.
  bool available = true;
  bool failControl = false;
  int32_t flashVersion = 0x00090000;        // the raw "FlashVersion" property
  std::map<std::string, std::string> variables;  // what "GetVariable" answers
  std::vector<std::string> failingMethods;  // methods that answer false

  // Seen by the test.
  int loads = 0;
  std::vector<std::string> events;  // player and window events, in order
  std::vector<std::string> calls;   // "Method(arg1,arg2)" for every method call
  std::map<std::string, MovieValue> properties;  // every property written
  int liveControls = 0;
  int liveBlockers = 0;
  bool rightClicksSwallowed = false;
  bool playing = false;  // what "Playing" answers
};
