/*
 * Implements the test movie player and the control and blocker it hands out. FakeControl and
 * FakeBlocker hold a reference to the player that made them and write what they see into its
 * public fields, so the player must outlive them. Their constructors and destructors keep
 * liveControls and liveBlockers current, and each destruction adds an event, so a test can check
 * teardown order.
 */
#include "backend/fake/fakemovieplayer.h"

#include <algorithm>

namespace {

class FakeControl : public MovieControl {
 public:
  explicit FakeControl(FakeMoviePlayer& player) : mPlayer(player) { ++mPlayer.liveControls; }
  ~FakeControl() override {
    --mPlayer.liveControls;
    mPlayer.events.push_back("control-gone");
  }

  bool CallFunction(const std::string& method, const std::vector<std::string>& args,
                    std::string* result) override {
    std::string text = method + "(";
    // Arguments are joined with commas and no spaces: GotoFrame with {"3","a"} records
    // "GotoFrame(3,a)", and a call without arguments records "Play()".
    for (std::size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + args[i];
    mPlayer.calls.push_back(text + ")");
    const auto& failing = mPlayer.failingMethods;
    // Checked after recording, so a failing method still appears in calls but changes no state.
    if (std::find(failing.begin(), failing.end(), method) != failing.end()) return false;
    if (method == "GetVariable") {
      // With no arguments or an unknown name the call answers false.
      auto it = args.empty() ? mPlayer.variables.end() : mPlayer.variables.find(args[0]);
      if (it == mPlayer.variables.end()) return false;
      if (result) *result = it->second;
    } else if (method == "Play") {
      mPlayer.playing = true;
    } else if (method == "Stop") {
      mPlayer.playing = false;
    }
    return true;
  }

  bool SetProperty(const std::string& name, const MovieValue& value) override {
    mPlayer.properties[name] = value;
    // The control starts a movie as soon as it is given one.
    if (name == "Movie") mPlayer.playing = true;
    return true;
  }

  bool GetProperty(const std::string& name, MovieValue& value) override {
    // FlashVersion and Playing come from the player's fields ahead of the property table, so
    // writing them with SetProperty does not change what is read back.
    if (name == "FlashVersion") {
      value = MovieValue::Int(mPlayer.flashVersion);
      return true;
    }
    if (name == "Playing") {
      value = MovieValue::Bool(mPlayer.playing);
      return true;
    }
    auto it = mPlayer.properties.find(name);
    if (it == mPlayer.properties.end()) return false;
    value = it->second;
    return true;
  }

  void SwallowRightClicks() override { mPlayer.rightClicksSwallowed = true; }

 private:
  FakeMoviePlayer& mPlayer;
};

class FakeBlocker : public MovieBlocker {
 public:
  explicit FakeBlocker(FakeMoviePlayer& player) : mPlayer(player) { ++mPlayer.liveBlockers; }
  ~FakeBlocker() override {
    --mPlayer.liveBlockers;
    mPlayer.events.push_back("blocker-gone");
  }

 private:
  FakeMoviePlayer& mPlayer;
};

std::string AreaText(const char* what, const MovieRect& area) {
  return std::string(what) + " " + std::to_string(area.width) + "x" + std::to_string(area.height);
}

}  // namespace

FakeMoviePlayer::FakeMoviePlayer() = default;
FakeMoviePlayer::~FakeMoviePlayer() = default;

bool FakeMoviePlayer::Load() {
  ++loads;
  return available;
}

std::unique_ptr<MovieControl> FakeMoviePlayer::CreateControl(const MovieRect& area) {
  // The event is logged before failControl is checked, so a refused control still shows in events.
  events.push_back(AreaText("control", area));
  if (failControl) return nullptr;
  return std::make_unique<FakeControl>(*this);
}

std::unique_ptr<MovieBlocker> FakeMoviePlayer::CreateBlocker(const MovieRect& area) {
  events.push_back(AreaText("blocker", area));
  return std::make_unique<FakeBlocker>(*this);
}

void FakeMoviePlayer::ResizeMainWindow(int32_t width, int32_t height) {
  events.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
}
