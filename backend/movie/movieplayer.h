// The outside movie component: a control that plays a movie file in a child
// area of the main window, driven through named methods and properties.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A property value: text, boolean or 32-bit integer.
struct MovieValue {
  enum class Type { kText, kBool, kInt };
  Type type = Type::kInt;
  std::string text;
  bool flag = false;
  int32_t number = 0;

  static MovieValue Text(std::string value);
  static MovieValue Bool(bool value);
  static MovieValue Int(int32_t value);
};

struct MovieRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// One hosted control in its own child area; the area goes when it is deleted.
class MovieControl {
 public:
  virtual ~MovieControl() = default;
  // A method call with up to two text arguments; `result`, when given,
  // receives a text answer.
  virtual bool CallFunction(const std::string& method, const std::vector<std::string>& args,
                            std::string* result) = 0;
  virtual bool SetProperty(const std::string& name, const MovieValue& value) = 0;
  virtual bool GetProperty(const std::string& name, MovieValue& value) = 0;
  // Right-button presses and releases no longer reach the control (no
  // context menu).
  virtual void SwallowRightClicks() = 0;
};

// A child area over the main window that takes mouse input away from it.
class MovieBlocker {
 public:
  virtual ~MovieBlocker() = default;
};

class MoviePlayer {
 public:
  virtual ~MoviePlayer() = default;
  // Loads the component on first use; false when it is not there, with the
  // reason in LastError.
  virtual bool Load() = 0;
  virtual std::string LastError() const = 0;
  // Null when the control cannot be made.
  virtual std::unique_ptr<MovieControl> CreateControl(const MovieRect& area) = 0;
  virtual std::unique_ptr<MovieBlocker> CreateBlocker(const MovieRect& area) = 0;
  // Main-window services around a movie.
  virtual void ReleaseMouseCapture() = 0;
  virtual void UseArrowCursor() = 0;
  virtual void FocusMainWindow() = 0;
  virtual void ResizeMainWindow(int32_t width, int32_t height) = 0;
};

// The process's player: none exists on this platform, so Load always fails.
// A test may install its own; null restores the built-in one.
MoviePlayer& GetMoviePlayer();
void SetMoviePlayer(MoviePlayer* player);
