#pragma once
// What a movie host needs of the rest of the framework: the cursor, the main
// window's size, the window manager's flags, the display and the string table.
// The built-in site works on the running platform; tests give their own.

#include <cstdint>
#include <vector>

#include "core/base/sharedstring.h"

class TFlashHostSite {
 public:
  virtual ~TFlashHostSite() = default;
  virtual bool IsHardwareCursor() = 0;
  virtual void SetHardwareCursor(bool hardware) = 0;
  virtual void GetClientSize(int32_t& width, int32_t& height) = 0;
  // Full screen, not embedded in a host and shown: the main window may have to
  // grow to the movie's size.
  virtual bool MayResizeForMovie() = 0;
  virtual void SetDrawSuppressed(bool suppressed) = 0;
  virtual void SetInputBlocked(bool blocked) = 0;
  // Makes the movie's child area visible over the game's picture.
  virtual void ShowDesktopSurface() = 0;
  // The game's picture is shown again once the movie is gone.
  virtual void RedrawScreen() = 0;
  virtual TSharedString GetString(const TSharedString& label) = 0;
  virtual void GetFlashLabels(std::vector<TSharedString>& labels) = 0;
};

// The site over the running platform; every call is harmless without it.
TFlashHostSite& GetPlatformFlashHostSite();
