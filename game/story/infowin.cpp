/*
 * Loads a named "Info" from infos.xml into fragments of pictures and text blocks, and shows them
 * in a modal board window with an OK button. The name travels through a file-local static:
 * ShowInfo or ShowKeyItem stores it and then opens the window's script, and the created window's
 * Init reads it back through LoadInfoDesc. The name must therefore be set before the script
 * creates the window. Infos_t also takes a one-shot replacement text for its first fragment, which
 * is cleared when read. InfoSchedule_t only splits a list of names and reads two waiting times.
 */
#include "game/story/infowin.h"

#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/message.h"
#include "core/script/luabinder.h"
#include "core/windows/windowstyle.h"
#include "game/data/commonvalues.h"
#include "game/data/gamedata.h"
#include "game/data/gametext.h"
#include "game/data/xmldocs.h"
#include "game/ui/buttonnames.h"
#include "game/host/gamehost.h"
#include "game/ui/modalstack.h"
#include "game/util/stringutil.h"


// Each descriptor gives the class name, its parent descriptor and a factory that makes the
// instance as a TWindow; Infos_t and KeyItemWin_t chain to MiniTutor_t.
constinit const TClassDescriptor kMiniTutorClass{"MiniTutor_t", &kBoardWidgetClass,
                                                 &MakeInstance<TWindow, MiniTutor_t>};
constinit const TClassDescriptor kInfosClass{"Infos_t", &kMiniTutorClass, &MakeInstance<TWindow, Infos_t>};
constinit const TClassDescriptor kKeyItemWinClass{"KeyItemWin_t", &kMiniTutorClass,
                                                  &MakeInstance<TWindow, KeyItemWin_t>};

namespace {

// A function-local static, so the name lasts from first use to process end and survives between
// the setter and the window's Init.
TSharedString& InfoNameToRun() {
  static TSharedString name;
  return name;
}

// One-shot replacement text for the next Infos_t; Infos_t::Init empties it after reading.
TSharedString& OverrideText() {
  static TSharedString text;
  return text;
}

TVec2 ReadPos(const TiXmlElement* e) {
  // Both start at 0, so any value ScanInts does not write stays 0.
  int x = 0, y = 0;
  ScanInts(e, "pos", {&x, &y});
  return TVec2{float(x), float(y)};
}

int32_t ReadInt(const TiXmlElement* e, const char* name) {
  int32_t v = 0;
  ReadIntAttr(e, name, v);
  return v;
}

// A fragment holds one kind of content, chosen by the first attribute present among imgInfo, img
// and text. An element with both img and text becomes a picture only, and one with none stays
// empty, so Draw skips it.
std::unique_ptr<InfoFragment_t> ReadFragment(const TiXmlElement* e) {
  auto f = std::make_unique<InfoFragment_t>();
  if (const char* imgInfo = e->Attribute("imgInfo")) {
    f->imgInfo = TTexture::Get(imgInfo);
    f->imgInfoPos = ReadPos(e);
  } else if (const char* img = e->Attribute("img")) {
    f->img = TTexture::Get(img);
    f->imgPos = ReadPos(e);
  } else if (const char* label = e->Attribute("text")) {
    int x = 0, y = 0, w = 0, h = 0;
    ScanInts(e, "rect", {&x, &y, &w, &h});
    // Stored as corners: x=10, y=20, w=100, h=50 gives TPixelRect(10, 20, 110, 70).
    f->rect = TPixelRect(x, y, x + w, y + h);
    f->fontHeight = ReadInt(e, "fh");
    // Alpha starts at 255, so when ScanInts fills only three values the colour stays fully opaque.
    int r = 0, g = 0, b = 0, a = 255;
    ScanInts(e, "color", {&r, &g, &b, &a});
    TRgbaColor colour;
    colour.SetFromBytes(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
    const int32_t flags = TextAlignFlags(ReadInt(e, "xAlign"), ReadInt(e, "yAlign"));
    // Without a positive width and height no block is made, and Draw then has no text for this
    // fragment.
    if (w > 0 && h > 0)
      f->text = CreateTextBlock(GetGameText(label), w, h, flags, ReadTextAttr(e, "font"), f->fontHeight, colour);
  }
  return f;
}

}  // namespace

// Returns the first match in document order and null when there is no root. Fragments keep their
// file order, and Infos_t relies on that order when it replaces the first one's text.
std::unique_ptr<InfoDesc_t> LoadInfoDesc(const TSharedString& name) {
  const TiXmlElement* root = GetInfosXml().RootElement();
  if (!root) return nullptr;
  for (const TiXmlElement* info = root->FirstChildElement("Info"); info; info = info->NextSiblingElement("Info")) {
    const char* id = info->Attribute("id");
    // An Info without an id never matches.
    if (!id || !(name == id)) continue;
    auto desc = std::make_unique<InfoDesc_t>();
    for (const TiXmlElement* f = info->FirstChildElement("fragm"); f; f = f->NextSiblingElement("fragm"))
      desc->fragments.push_back(ReadFragment(f));
    return desc;
  }
  return nullptr;
}

void SetNameInfosToRun(const TSharedString& name) { InfoNameToRun() = name; }
TSharedString GetNameInfosToRun() { return InfoNameToRun(); }

// MiniTutor_t

MiniTutor_t::MiniTutor_t() : MiniTutor_t("MiniTutor") {}
MiniTutor_t::MiniTutor_t(const char* boardName) : TBoardWidget(boardName, true) { SetName(boardName); }

TWindow* MiniTutor_t::Create() { return new MiniTutor_t; }
TClassId MiniTutor_t::ClassId() { return &kMiniTutorClass; }

void MiniTutor_t::Init(const TWindowStyle& style) {
  const TSharedString name = GetName();
  TBoardWidget::Init(style);
  KeepDialogName(*this, name.CStr());
  // Reads the name stored by ShowInfo or ShowKeyItem. When nothing matches, desc_ stays null and
  // the window draws only the board.
  desc_ = LoadInfoDesc(InfoNameToRun());
}

void MiniTutor_t::PostInit(const TWindowStyle& style) {
  TBoardWidget::PostInit(style);
  // The button's name comes from the style's b_ok string; OnMessage closes the window only for a
  // button whose name matches "ok".
  AddButton(style.GetString("b_ok", TSharedString()).CStr());
}

void MiniTutor_t::Draw() {
  TRenderer* renderer = PeekRenderer();
  // Enters 2D only when not already in it, and ends it only when this call began it, so the
  // caller's mode is kept.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  if (desc_) {
    for (const auto& f : desc_->fragments) {
      if (f->imgInfo) f->imgInfo->DrawAt(f->imgInfoPos.x, f->imgInfoPos.y, 1.0f, 1.0f, 0.0f, 8);
      if (f->img) f->img->DrawAt(f->imgPos.x, f->imgPos.y, 1.0f, 1.0f, 0.0f, 8);
      // Text needs a nonzero font height as well as a block.
      if (f->text && f->fontHeight != 0) DrawTextInRect(f->text.get(), f->rect, 1.0f, 0, 1.0f, false, nullptr);
    }
  }
  TBoardWidget::Draw();
  if (began) renderer->End2d();
}

bool MiniTutor_t::OnMessage(TMessage* message) {
  // Non-button messages pass on. Every button press is consumed, but only "ok" pops this window
  // with kClosed.
  if (!message || message->GetType() != kButtonPress) return false;
  if (IsButtonName(message->GetName(), "ok")) GetModalStack()->PopModal(this, kClosed, true);
  return true;
}

// Infos_t

Infos_t::Infos_t() : MiniTutor_t("Infos") {}

TWindow* Infos_t::Create() { return new Infos_t; }
TClassId Infos_t::ClassId() { return &kInfosClass; }

void Infos_t::Init(const TWindowStyle& style) {
  MiniTutor_t::Init(style);
  // The replacement text serves the one window it was given for.
  const TSharedString text = OverrideText();
  OverrideText() = TSharedString();
  if (text.IsEmpty() || !desc_ || desc_->fragments.empty()) return;
  // Only the first fragment's text changes; if that fragment is a picture, the replacement is
  // dropped.
  if (TTextBlock* block = desc_->fragments.front()->text.get()) block->SetText(text);
}

void Infos_t::ShowInfo(TBoardWidget* window, const TSharedString& name, const TSharedString& overrideText) {
  // Both statics are set before DoModalScript, because the script creates the window whose Init
  // reads them.
  OverrideText() = overrideText;
  SetNameInfosToRun(name);
  GetModalStack()->DoModalScript(window, "scripts/infos.lua", 0);
}

// KeyItemWin_t

KeyItemWin_t::KeyItemWin_t() : MiniTutor_t("MiniTutor") { SetName("KeyItemWin"); }

TWindow* KeyItemWin_t::Create() { return new KeyItemWin_t; }
TClassId KeyItemWin_t::ClassId() { return &kKeyItemWinClass; }

void KeyItemWin_t::ShowKeyItem(TBoardWidget* window, const TSharedString& name) {
  SetNameInfosToRun(name);
  GetModalStack()->DoModalScript(window, "scripts/keyitemwin.lua", 0);
}

// InfoSchedule_t

std::unique_ptr<InfoSchedule_t> InfoSchedule_t::Create(TWindow* owner, const TSharedString& descriptor) {
  // An empty descriptor gives no schedule at all, not an empty list.
  if (descriptor.IsEmpty()) return nullptr;
  auto schedule = std::make_unique<InfoSchedule_t>();
  schedule->owner = owner;
  // 1.0 is the fallback passed for both waits.
  schedule->waitInfosTime = GetCommonFloat("waitInfosTime", 1.0f);
  schedule->waitInfosTimeNext = GetCommonFloat("waitInfosTimeNext", 1.0f);
  SplitString(descriptor.CStr(), ',', schedule->names);
  return schedule;
}
