#pragma once
// A screen of other games filled from "xsell/xsell.xml": a description per
// game with an optional link, the games' addresses, an optional site link and
// two centred texts. Scripts fill it with "SetupXSell" and open an address
// with "LaunchGameLink" (0: the site, 1-7: a game); both act on the newest
// cross-sell window.

#include <cstdint>

#include "core/base/sharedstring.h"
#include "core/windows/window.h"

extern const TClassDescriptor kXSellWindowClass;

class TXSellWindow : public TWindow {
 public:
  static constexpr int kLinkCount = 7;
  static constexpr int kWindowCount = 8;

  TXSellWindow();
  ~TXSellWindow() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TXSellWindow"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
  void Init(const TWindowStyle& style) override;

  void Setup();
  // False when the index is out of range or its address is empty.
  bool LaunchGameLink(int32_t index);

  const TSharedString& GetGameLink(int number) const { return mLinks[number - 1]; }
  const TSharedString& GetSiteLink() const { return mSiteLink; }
  const TSharedString& GetConfigName() const { return mConfig; }
  bool IsAutoExpand() const { return mAutoExpand; }

  // The window the script functions act on; null when there is none.
  static TXSellWindow* GetNewest();

 private:
  void Recentre(TWindow* window);

  TSharedString mLinks[kLinkCount];
  TSharedString mSiteLink;
  TSharedString mConfig{"xsell/xsell.xml"};
  bool mAutoExpand = false;
};
