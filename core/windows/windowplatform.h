#pragma once
// The window system over the platform facade and the framework renderer.

#include "core/windows/windowservices.h"

struct TPlatformServices;

class TPlatformWindowServices : public TWindowPlatform {
 public:
  uint32_t GetTime() const override;
  void Quit(int exitCode) override;
  bool IsForeground() const override;
  bool IsFramePresented() const override;
  int GetMouseMode() const override;
  bool IsHostedOrEmbedded() const override;
  bool GetSettingFlag(const TSharedString& key) const override;
  void GetDisplaySize(int32_t& width, int32_t& height) const override;
  void AddFrameTask(TTask* task) override;
  void RunFrameTasks(int32_t pass) override;
  TSharedString GetString(const TSharedString& label) const override;
  TSharedString GetClipboardText() const override;
};

// Lets the platform make, size and delete the window manager.
void InstallWindowServices(TPlatformServices& services);
