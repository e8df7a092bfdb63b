/*
 * Plays a movie file in a control created through the movie player over the platform window, and
 * puts the window back as it was afterwards. Play releases the hardware cursor and loads the
 * player. It then creates an input blocker when input is not allowed and a control sized to the
 * client area, checks the movie's major version, and loads the movie, filling in text variables
 * for translated ones. Every failure path restores the hardware cursor saved at construction; once
 * mPlaying is set, Close undoes drawing suppression, input blocking and the cursor. The call and
 * property wrappers all fail while there is no control.
 */
#include "core/windows/flashhost.h"

#include <utility>
#include <vector>

#include "backend/movie/movieplayer.h"
#include "core/files/datanames.h"
#include "core/files/file.h"
#include "core/files/log.h"
#include "core/windows/flashhostsite.h"
#include "core/runtime/platform.h"

namespace {

// Checked before loading, after loading and after the movie is shown, so the platform setting
// "dxbroken" aborts Play at any of these points.
bool IsDisplayBroken() { return TPlatform::GetSetting("dxbroken").ToInt() != 0; }

// Splits a ";"-separated list, skipping empty entries.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // Using <= lets the last entry be read without a trailing ';': "a;;b" gives "a" and "b", and an
  // empty list gives none.
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

TFlashHost::TFlashHost(const char* fileName) : TFlashHost(fileName, GetPlatformFlashHostSite()) {}

// The hardware cursor setting is saved here once and restored by every later failure or Close.
TFlashHost::TFlashHost(const char* fileName, TFlashHostSite& site)
    : mFileName(fileName ? fileName : ""), mSite(site), mSavedHardwareCursor(site.IsHardwareCursor()) {}

TFlashHost::~TFlashHost() { Close(); }

bool TFlashHost::Play(bool loop, bool translate, bool allowInput) {
  MoviePlayer& player = GetMoviePlayer();
  if (mPlaying) Close();
  if (allowInput) player.ReleaseMouseCapture();
  if (IsDisplayBroken()) return false;

  mSite.SetHardwareCursor(false);
  if (allowInput) player.UseArrowCursor();
  if (!player.Load()) {
    LogPrintf("TFlashHost: %s", player.LastError().c_str());
    mSite.SetHardwareCursor(mSavedHardwareCursor);
    return false;
  }
  if (IsDisplayBroken()) {
    mSite.SetHardwareCursor(mSavedHardwareCursor);
    return false;
  }

  mSite.GetClientSize(mMovieWidth, mMovieHeight);
  const MovieRect area{0, 0, mMovieWidth, mMovieHeight};
  // Translated movies need major version 6 and others 4; the platform setting "flashmajorversion"
  // can only raise this.
  int32_t minimumVersion = translate ? 6 : 4;
  const int32_t wanted = TPlatform::GetSetting("flashmajorversion").ToInt();
  if (wanted > minimumVersion) minimumVersion = wanted;

  if (!allowInput) mBlocker = player.CreateBlocker(area);
  mControl = player.CreateControl(area);
  bool ok = false;
  // The version is read from the control before LoadMovie, which runs only when it is high enough.
  if (mControl) ok = GetFlashVersion() >= minimumVersion && LoadMovie(loop, translate);

  if (!ok) {
    // mPlaying is still false, so Close would return at once; the control and blocker are dropped
    // directly.
    DestroyWindows();
    mSite.SetHardwareCursor(mSavedHardwareCursor);
    return false;
  }
  // Set before the later display check, so that Close undoes everything set up below.
  mPlaying = true;
  mSite.SetDrawSuppressed(true);
  if (allowInput) {
    mCapturesInput = true;
    mSite.SetInputBlocked(true);
    mControl->SwallowRightClicks();
  }
  mSite.ShowDesktopSurface();

  if (IsDisplayBroken()) {
    Close();
    return false;
  }
  return true;
}

bool TFlashHost::LoadMovie(bool loop, bool translate) {
  // The control opens the movie itself, so only plain disk files count: the
  // name the data gives is checked here, and its full path read as our own.
  if (!IsDataFolderName(mFileName, "movie")) return false;
  // FileExists is called inside a TOwnFiles scope with "::" before the path; an empty path counts
  // as absent.
  auto onDisk = [](const std::string& path) {
    const TOwnFiles own;
    return !path.empty() && FileExists("::" + path);
  };
  // The path under assets/ is tried first, then the name itself.
  std::string path = GetFullPath("assets/" + mFileName);
  if (!onDisk(path)) {
    path = GetFullPath(mFileName);
    if (!onDisk(path)) return false;
  }
  if (!SetProperty("Movie", path.c_str()) || !SetProperty("Loop", loop)) return false;
  if (!translate) return true;

  // The movie is stopped while its variables are set and played only once they are filled in. Each
  // name in the movie's ';'-separated "textvarnames" variable gets the site's string of that name,
  // and each label starting with FLASH_ sets the variable named by the rest.
  CallFunction("Stop");
  TSharedString names;
  if (CallFunction("GetVariable", "textvarnames", nullptr, &names)) {
    for (const std::string& name : SplitNames(names.CStr()))
      CallFunction("SetVariable", name.c_str(), mSite.GetString(name.c_str()).CStr());
  }
  std::vector<TSharedString> labels;
  mSite.GetFlashLabels(labels);
  for (const TSharedString& label : labels) {
    const std::string text = label.CStr();
    if (text.compare(0, 6, "FLASH_") != 0) continue;
    CallFunction("SetVariable", text.c_str() + 6, mSite.GetString(label).CStr());
  }
  return CallFunction("Play");
}

bool TFlashHost::IsPlaying() {
  MovieValue value;
  if (!GetProperty("Playing", value) || value.type != MovieValue::Type::kBool) return false;
  // When the site allows it, a client area smaller in either direction than the one the movie
  // started in is grown back to that size.
  if (mSite.MayResizeForMovie()) {
    int32_t width = 0, height = 0;
    mSite.GetClientSize(width, height);
    if (width < mMovieWidth || height < mMovieHeight) {
      LogPrintf("TFlashHost::IsPlaying: Resizing platform hwnd to %dx%d from %dx%d", mMovieWidth, mMovieHeight,
                width, height);
      GetMoviePlayer().ResizeMainWindow(mMovieWidth, mMovieHeight);
    }
  }
  return value.flag;
}

void TFlashHost::DestroyWindows() {
  mControl.reset();
  mBlocker.reset();
}

void TFlashHost::Close() {
  if (!mPlaying) return;
  mPlaying = false;
  // The control is released before drawing is re-enabled and the blocker removed; the main window
  // then takes focus and the screen is redrawn.
  mControl.reset();
  mSite.SetDrawSuppressed(false);
  mBlocker.reset();
  GetMoviePlayer().FocusMainWindow();
  mSite.RedrawScreen();
  if (mCapturesInput) {
    mCapturesInput = false;
    mSite.SetInputBlocked(false);
  }
  mSite.SetHardwareCursor(mSavedHardwareCursor);
}

bool TFlashHost::CallFunction(const char* method, const char* arg1, const char* arg2, TSharedString* result) {
  if (!mControl || !method) return false;
  std::vector<std::string> args;
  if (arg1) {
    args.emplace_back(arg1);
    // The second argument is passed only after a first one.
    if (arg2) args.emplace_back(arg2);
  }
  std::string answer;
  // The answer is asked for only when the caller wants a result.
  if (!mControl->CallFunction(method, args, result ? &answer : nullptr)) return false;
  if (result) *result = TSharedString(answer.c_str());
  return true;
}

bool TFlashHost::SetProperty(const char* name, const char* text) {
  return mControl && name && mControl->SetProperty(name, MovieValue::Text(text ? text : ""));
}

bool TFlashHost::SetProperty(const char* name, bool flag) {
  return mControl && name && mControl->SetProperty(name, MovieValue::Bool(flag));
}

bool TFlashHost::SetProperty(const char* name, int32_t number) {
  return mControl && name && mControl->SetProperty(name, MovieValue::Int(number));
}

bool TFlashHost::GetProperty(const char* name, MovieValue& value) {
  return mControl && name && mControl->GetProperty(name, value);
}

int32_t TFlashHost::GetFlashVersion() {
  MovieValue value;
  if (!GetProperty("FlashVersion", value) || value.type != MovieValue::Type::kInt) return 0;
  // The major version sits in bits 16 to 23, so a FlashVersion of 0x00090010 gives 9; a missing or
  // non-integer value gives 0, which fails every minimum in Play.
  return (static_cast<uint32_t>(value.number) >> 16) & 0xFF;
}
