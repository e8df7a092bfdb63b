/*
 * Builds the map's mini-game choice from main.xml's MapMgMenu. Load fills three vectors kept at
 * the same index: a button, its script path and its caption. Draw lays each caption at its
 * button's corner, the mouse handlers pass every event to every button, and a press on one of them
 * makes it the only one checked. ProcessOkButt, also bound as a Lua global, starts the transition
 * for the first checked button.
 */
#include "game/menus/mapmenu.h"

#include <tinyxml.h>

#include <cstdio>

#include "core/files/datanames.h"
#include "core/graphics/renderer.h"
#include "core/runtime/message.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/gametext.h"
#include "game/data/xmldocs.h"
#include "game/story/screenhandover.h"
#include "game/ui/button.h"
#include "game/util/scriptglobals.h"
#include "lua/lua.h"

constinit const TClassDescriptor kMapMGMenuClass{"TMapMGMenu", &kWindowClass, &MakeInstance<TWindow, TMapMGMenu>};

namespace {

// Returns one number to Lua: the result of ProcessOkButt.
int ScriptProcessOkButt(qxlua::lua_State* L, void* object) {
  qxlua::lua_pushnumber(L, static_cast<TMapMGMenu*>(object)->ProcessOkButt());
  return 1;
}

// The value is 0 unless ReadIntAttr sets it.
int32_t IntAttr(const TiXmlElement* e, const char* name) {
  int32_t v = 0;
  ReadIntAttr(e, name, v);
  return v;
}

}  // namespace

TMapMGMenu::TMapMGMenu() { BindScriptGlobal("ProcessOkButt", this, &ScriptProcessOkButt); }

// A script that kept the function gets 0 after the menu is gone.
TMapMGMenu::~TMapMGMenu() { UnbindScriptGlobal("ProcessOkButt", this); }

TWindow* TMapMGMenu::Create() { return new TMapMGMenu; }
TClassId TMapMGMenu::ClassId() { return &kMapMGMenuClass; }

void TMapMGMenu::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  Load();
}

// The vectors are cleared first, so a second Load replaces the buttons; with no MapMgMenu the
// style fields keep their earlier values. A colour of "255,128,0" leaves alpha at 255.
void TMapMGMenu::Load() {
  buttons_.clear();
  paths_.clear();
  captions_.clear();
  const TiXmlElement* root = GetMainXml().RootElement();
  const TiXmlElement* menu = root ? root->FirstChildElement("MapMgMenu") : nullptr;
  if (!menu) return;  // a map without mini-games
  font_ = ReadTextAttr(menu, "font");
  fontHeight_ = IntAttr(menu, "fh");
  padd_ = IntAttr(menu, "padd");
  textW_ = IntAttr(menu, "textW");
  textH_ = IntAttr(menu, "textH");
  textShX_ = IntAttr(menu, "textShX");
  textShY_ = IntAttr(menu, "textShY");
  int r = 0, g = 0, b = 0, a = 255;
  ScanInts(menu, "color", {&r, &g, &b, &a});
  colour_.SetFromBytes(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
  int32_t directAccess = 0;
  GetChildIntAttr(GetMainXml(), "Common", "MGDirectAccess", directAccess, 0);
  // Only an MGDirectAccess of 1 enables every button. Otherwise a button is enabled only when the
  // progress has a mini-game of its name.
  const bool direct = directAccess == 1;
  for (const TiXmlElement* mg = menu->FirstChildElement("MG"); mg; mg = mg->NextSiblingElement("MG")) {
    std::unique_ptr<Button_t> button(CreateButton(ReadTextAttr(mg, "Butt").CStr(), this));
    if (!direct) button->SetDisabled(!GetGameProgress().HasMgName(button->GetName()));
    buttons_.push_back(std::move(button));
    paths_.push_back(ReadTextAttr(mg, "path"));
    std::unique_ptr<TTextBlock> caption;
    // A caption is null when textW or textH is not positive, yet it is still pushed, which keeps
    // the indices of the three vectors aligned.
    if (textW_ > 0 && textH_ > 0)
      caption = CreateTextBlock(GetGameText(ReadTextAttr(mg, "textId")), textW_, textH_, 1, font_, fontHeight_,
                                colour_);
    captions_.push_back(std::move(caption));
  }
}

void TMapMGMenu::Draw() {
  TRenderer* renderer = PeekRenderer();
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  for (const auto& button : buttons_) button->Render();
  for (size_t i = 0; i < captions_.size(); ++i) {
    if (!captions_[i]) continue;
    const TPixelRect& r = buttons_[i]->GetRect();
    // A button at left 100, top 50, with shifts 10,40 and text 120 by 30, gets its caption at
    // 110,90 to 230,120.
    const TPixelRect at(r.left + textShX_, r.top + textShY_, r.left + textShX_ + textW_, r.top + textShY_ + textH_);
    DrawTextInRect(captions_[i].get(), at, 1.0f, padd_, 1.0f, false, nullptr);
  }
  if (began) renderer->End2d();
}

// Only a press of one of its own buttons changes the choice.
bool TMapMGMenu::OnMessage(TMessage* message) {
  if (!message || message->GetType() != kButtonPress) return false;
  bool mine = false;
  for (const auto& button : buttons_) mine = mine || button->GetName() == message->GetName();
  if (!mine) return false;
  // Every button with the pressed name is checked and the rest are cleared; the press is still
  // reported as unhandled.
  for (const auto& button : buttons_) button->SetChecked(button->GetName() == message->GetName());
  return false;
}

bool TMapMGMenu::OnMouseDown(const TPixelPoint& point) {
  for (const auto& button : buttons_) button->OnMouseDown(point.x, point.y);
  return false;
}

bool TMapMGMenu::OnMouseUp(const TPixelPoint& point) {
  for (const auto& button : buttons_) button->OnMouseUp(point.x, point.y);
  return false;
}

bool TMapMGMenu::OnMouseMove(const TPixelPoint& point) {
  for (const auto& button : buttons_) button->OnMouseMove(point.x, point.y);
  return false;
}

int32_t TMapMGMenu::ProcessOkButt() {
  // Buttons are tried in order, so the first checked one wins, and its index picks its path.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (!buttons_[i]->IsChecked()) continue;
    // Refused before the screen darkens: the map stays as it is, working,
    // and its script tells the player.
    if (!IsDataFolderName(paths_[i].CStr(), "map mini-game script")) return 2;
    // The flag is set before the transition to the chosen script starts.
    SetNeedGoFromGame2Map(true);
    CSWithSh("Map", paths_[i].CStr(), false, TSharedString());
    return 1;
  }
  return 0;
}
