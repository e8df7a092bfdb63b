/*
 * Fills a cross-sell window from an XML config and lets scripts drive it. The constructor records
 * the window as the newest and registers two script functions, which forward to whichever window
 * is newest; the destructor clears that record only if it still points at itself. Init reads the
 * config path and the autoexpand flag from the style, so Setup must follow Init. Setup reads the
 * config, writes descriptions into numbered text children, stores links, hides unused slots and
 * recentres buttons and logos. LaunchGameLink then opens a stored address through the platform.
 */
#include "core/script/xsellwindow.h"

#include "core/files/log.h"
#include "core/runtime/platform.h"
#include "core/script/xsellconfig.h"
#include "core/script/luabinder.h"
#include "core/script/script.h"
#include "core/windows/text.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"
#include "core/windows/windowstyle.h"

// Registers the class under its name, with TWindow's descriptor as parent and a factory that makes
// a TXSellWindow as a TWindow.
constinit const TClassDescriptor kXSellWindowClass{"TXSellWindow", &kWindowClass,
                                                   &MakeInstance<TWindow, TXSellWindow>};

namespace {

// Set by each constructor, so only the last-built window is reachable from script; destroying an
// older window leaves it alone, and once the newest is gone it stays null even if older windows
// remain.
TXSellWindow* g_newest = nullptr;

void SetupNewest() {
  if (g_newest) g_newest->Setup();
}

void LaunchNewest(int32_t index) {
  if (g_newest) g_newest->LaunchGameLink(index);
}

// Each new window takes the functions over; they act on the newest window
// and do nothing once it is gone.
void RegisterScriptFunctions() {
  TPlatform* platform = TPlatform::Get();
  TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
  TWindowScriptSink* sink = manager ? manager->GetWindowScript() : nullptr;
  TScript* script = sink ? sink->GetScript() : nullptr;
  // A missing platform, window manager, sink, script or state skips registration silently, so a
  // window built before scripting exists gets no functions from its own constructor.
  if (!script || !script->GetState()) return;
  LuaRegisterFunction(script->GetState(), "SetupXSell", &SetupNewest);
  LuaRegisterFunction(script->GetState(), "LaunchGameLink", &LaunchNewest);
}

// Builds a child name from a format and number, for example "descrip%d" with 3 gives "descrip3",
// and searches under root; null when no such child exists.
TWindow* Find(TWindow* root, const char* format, int number) {
  return root->FindChild(TSharedString::Printf(format, number), -1);
}

}  // namespace

TClassId TXSellWindow::ClassId() { return &kXSellWindowClass; }

TXSellWindow* TXSellWindow::GetNewest() { return g_newest; }

TXSellWindow::TXSellWindow() {
  g_newest = this;
  RegisterScriptFunctions();
}

// The script functions go quiet with the window instead of reaching a
// deleted one.
TXSellWindow::~TXSellWindow() {
  if (g_newest == this) g_newest = nullptr;
}

void TXSellWindow::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  mConfig = style.GetString("config", "xsell/xsell.xml");
  mAutoExpand = style.GetBool("autoexpand", false);
}

void TXSellWindow::Setup() {
  TXSellConfig config;
  // A failed read is only logged; the loop below then runs over whatever games the config holds.
  if (!ReadXSellConfig(mConfig.CStr(), config)) LogPrintf("TXSellWindow: cannot read %s", mConfig.CStr());
  int count = 0;
  for (const TXSellGame& game : config.games) {
    ++count;
    // Up to eight descriptions are filled but only seven links are kept: with eight games the
    // eighth shows its text while mLinks stays at seven entries.
    if (count <= kWindowCount) {
      if (TText* text = TText::Cast(Find(this, "descrip%d", count))) text->SetText(XSellDescription(game, count));
    }
    // Games beyond the link slots keep their description but no address.
    if (count <= kLinkCount) mLinks[count - 1] = game.link;
  }
  if (config.hasSiteLink) {
    mSiteLink = config.siteLink;
  } else if (TWindow* site = FindChild("gamesite", -1)) {
    site->SetFlags(site->GetFlags() & ~kWindowVisible);
  }
  if (config.hasCenterText) {
    if (TText* text = TText::Cast(FindChild("centertext1", -1))) text->SetText(config.centerText1);
    if (TText* text = TText::Cast(FindChild("centertext2", -1))) text->SetText(config.centerText2);
  }
  // Slots after the last game are hidden: with 3 games, descrip4 to descrip8 and xsellbutton4 to
  // xsellbutton8 lose kWindowVisible.
  for (int n = count + 1; n <= kWindowCount; ++n) {
    for (const char* format : {"descrip%d", "xsellbutton%d"}) {
      if (TWindow* w = Find(this, format, n)) w->SetFlags(w->GetFlags() & ~kWindowVisible);
    }
  }
  LogPrintf("TXSellWindow: %d games from %s", count, mConfig.CStr());
  for (int n = 1; n <= kLinkCount; ++n) Recentre(Find(this, "xsellbutton%d", n));
  for (const char* name : {"sitelogo", "kestrunelogo", "gamesite"}) Recentre(FindChild(name, -1));
}

void TXSellWindow::Recentre(TWindow* window) {
  if (!window) return;
  TPixelRect rect = window->GetScreenRect();
  if (mAutoExpand && window->GetParent()) {
    const TPixelPoint topLeft = window->GetParent()->ScreenToLocal({rect.left, rect.top});
    rect = TPixelRect::FromXYWH(topLeft.x, topLeft.y, rect.right - rect.left, rect.bottom - rect.top);
  }
  // The rect's top-left point becomes the window's centre: left 100, top 40, width 60 and height
  // 20 give position (70, 30). With autoexpand the point is first turned into parent-local
  // coordinates.
  window->SetPosition(rect.left - window->GetWidth() / 2, rect.top - window->GetHeight() / 2);
}

bool TXSellWindow::LaunchGameLink(int32_t index) {
  if (index < 0 || index > kLinkCount) {
    LogPrintf("TXSellWindow: no game link %d", index);
    return false;
  }
  // Index 0 picks the site link and 1 to 7 pick mLinks[0] to mLinks[6]; the range check above
  // keeps index - 1 inside the array.
  const TSharedString& link = index == 0 ? mSiteLink : mLinks[index - 1];
  if (link.IsEmpty()) {
    LogPrintf("TXSellWindow: game link %d has no address", index);
    return false;
  }
  TPlatform* platform = TPlatform::Get();
  return platform && platform->OpenUrl(link);
}
