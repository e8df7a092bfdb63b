#pragma once
// Plays a movie over the game window through the outside movie player. The
// window script owns at most one host; while it plays the window manager stops
// drawing and, when the movie takes input, the game's windows get no clicks.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/sharedstring.h"

class TFlashHostSite;
class MovieControl;
class MovieBlocker;
struct MovieValue;

class TFlashHost {
 public:
  explicit TFlashHost(const char* fileName);
  TFlashHost(const char* fileName, TFlashHostSite& site);
  ~TFlashHost();
  TFlashHost(const TFlashHost&) = delete;
  TFlashHost& operator=(const TFlashHost&) = delete;

  bool Play(bool loop, bool translate, bool allowInput);
  bool IsPlaying();
  // Stops and releases everything; a second call does nothing.
  void Close();

  // The control's methods and properties; false without a control.
  bool CallFunction(const char* method, const char* arg1 = nullptr, const char* arg2 = nullptr,
                    TSharedString* result = nullptr);
  bool SetProperty(const char* name, const char* text);
  bool SetProperty(const char* name, bool flag);
  bool SetProperty(const char* name, int32_t number);
  bool GetProperty(const char* name, MovieValue& value);
  // The control's major version; 0 when it cannot be read.
  int32_t GetFlashVersion();

  const std::string& GetFileName() const { return mFileName; }

 private:
  bool LoadMovie(bool loop, bool translate);
  void DestroyWindows();

  std::string mFileName;
  TFlashHostSite& mSite;
  std::unique_ptr<MovieControl> mControl;
  std::unique_ptr<MovieBlocker> mBlocker;
  bool mSavedHardwareCursor = true;
  bool mCapturesInput = false;
  bool mPlaying = false;
  int32_t mMovieWidth = 0;
  int32_t mMovieHeight = 0;
};
