/*
 * Manages the tool pane. It loads tools from "Tool" elements, links each tool to the scene
 * pictures it acts on, restores saved uses from the location record, and gives each present tool a
 * button. buttons_ and savedRects_ are kept index-aligned, and selected_ indexes tools_, so every
 * reorder swaps both vectors and looks the held tool up again. Mouse presses pick up or put back a
 * tool, changing the button's visibility and the cursor. SaveState writes uses, info flags, pane
 * order and presence flags back, and RestoreOrder replays that order.
 */
#include "game/play/tools/toolspane.h"

#include <algorithm>
#include <cstdlib>

#include <tinyxml.h>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/sound/sound.h"
#include "core/text/textblock.h"
#include "game/data/descriptors.h"
#include "game/data/gameprogress.h"
#include "game/data/xmldocs.h"
#include "game/pictures/pictsmall.h"
#include "game/play/tools/tool.h"
#include "game/host/gamehost.h"
#include "game/ui/boardwidget.h"
#include "game/ui/button.h"
#include "game/ui/cursormanager.h"
#include "game/util/stringutil.h"

namespace {

constexpr const char* kAddSound = "audio/sfx/tools.ogg";
constexpr int32_t kToolSoundGroup = 1000;
// Cursor state of a held tool: its picture beside the arrow.
constexpr int32_t kCursorToolAway = 3;
// Flags of a tool info entry of the location record: its info was shown;
// the entry stands in the pane's order of buttons (records saved before the
// order was kept have only the first).
constexpr int32_t kInfoShown = 1;
constexpr int32_t kInPaneOrder = 2;

// "true" or absent: true; any other value: false.
bool TrueUnlessOther(const char* value) { return !value || std::string(value) == "true"; }

// Back to the plain pointer: the tool's picture no longer follows it.
void ResetToolCursor() {
  if (CursorManager_t* cursor = GetCursorManager()) cursor->ResetCursor(false);
}

}  // namespace

ToolsPane_t::ToolsPane_t(TBoardWidget* owner, TGamePaneEffectHolder_t* listener)
    : GamePane_t(0, listener), owner_(owner) {}

// The pane owns its tools, its buttons and the about box. Each tool's button points into buttons_
// and is freed here, not by the tool.
ToolsPane_t::~ToolsPane_t() {
  for (Tool_t* tool : tools_) delete tool;
  for (Button_t* button : buttons_) delete button;
  delete aboutBox_;
}

bool ToolsPane_t::Load(const std::string& pane, const std::string& places, const TiXmlElement* tools,
                       LocInfo_t* record, const std::vector<PictSmall_t*>& picts, const char* file) {
  bool laidOut = false;
  {
    // The descriptors' file; the tools' numbers are their element's.
    const datanumber::FileScope numbers(file);
    laidOut = GamePane_t::Load(pane, places);
  }
  // An empty filter makes LoadTools create only the autocreate tools.
  if (tools) LoadTools("", tools, record, picts);
  return laidOut;
}

// The about box and its texture are created only once, so a later element can change the
// appearance effect name but not replace them. hasAboutText_ stays true once it is set.
void ToolsPane_t::LoadPaneKeys(const TiXmlElement& element) {
  appearanceEffect_ = StringOrEmpty(element.Attribute("AppearanceEffect"));
  if (const char* about = element.Attribute("TextAboutTools")) {
    hasAboutText_ = true;
    if (!aboutBox_) {
      TextDescriptor_t text;
      ParseTextDescriptor(TSharedString(about), 5, aboutRect_, text);
      aboutBox_ = new TTextBlock(TSharedString(""), aboutRect_.Width(), aboutRect_.Height(), text.alignFlags,
                                 text.font, text.fontSize, text.color);
    }
    if (const char* texture = element.Attribute("TextureAboutTools"); texture && !aboutTexture_)
      aboutTexture_ = TTexture::Get(TSharedString(texture));
  }
}

Tool_t* ToolsPane_t::CreateTool(const TiXmlElement& element) {
  const std::string id = StringOrEmpty(element.Attribute("id"));
  Tool_t* tool = Tool_t::Create(id, owner_, &element);
  tool->autocreate = IsTrueText(element.Attribute("autocreate"));
  // The id is set here because Create does not set it. hasAboutText_ comes from LoadPaneKeys,
  // which LoadTools calls before creating any tool.
  tool->id = id;
  if (hasAboutText_) tool->aboutText = GetGameHost().GetString(id.c_str()).CStr();
  // Missing cursor keys fall back as follows: the down cursor to the normal one, the composite
  // cursor to the default, and the empty cursor to the empty cursor name.
  const char* cursor = element.Attribute("imgCurs");
  tool->cursorImage = cursor ? cursor : CursorManager_t::GetDefaultCursorName();
  const char* down = element.Attribute("imgCursMouseDown");
  tool->cursorImageDown = down ? down : tool->cursorImage;
  const char* away = element.Attribute("imgCursComposite");
  tool->cursorImageAway = away ? away : CursorManager_t::GetDefaultCursorName();
  const char* empty = element.Attribute("imgCursEmpty");
  tool->cursorImageEmpty = empty ? empty : CursorManager_t::GetEmptyCursorName();
  const char* file = XmlFileName(&element);
  if (const char* life = element.Attribute("lifeTime"))
    tool->lifeTime = static_cast<float>(DataFloat(life, "lifeTime", kDataFloats, file));
  if (const char* blink = element.Attribute("blinkTime"))
    tool->blinkTime = static_cast<float>(DataFloat(blink, "blinkTime", kDataFloats, file));
  tool->ignoreShowCommand = IsTrueText(element.Attribute("IgnoreSetVisibleForToolsCommand"));
  // SaveInfo and CanBeRemovedFromToolsPane count as true when absent, and as false for any value
  // other than "true".
  tool->saveUse = TrueUnlessOther(element.Attribute("SaveInfo"));
  tool->testPresence = IsTrueText(element.Attribute("TestPresence"));
  tool->canBeRemoved = TrueUnlessOther(element.Attribute("CanBeRemovedFromToolsPane"));
  if (const char* screens = element.Attribute("useForScreen")) tool->ParseScreenList(screens);
  if (const char* indirect = element.Attribute("useIndirectlyForScreen"))
    tool->useIndirectlyForScreen = DataInt(indirect, "useIndirectlyForScreen", kDataInts, file);
  if (const char* sound = element.Attribute("sound"))
    tool->SetSound(TSound::Get(TSharedString(sound), true, kToolSoundGroup));
  tool->infoName = StringOrEmpty(element.Attribute("info"));
  tool->insteadOfId = StringOrEmpty(element.Attribute("insteadOfId"));
  // The add sound is loaded once, on the first tool created.
  if (!addSound_.GetSound()) addSound_.SetSound(TSound::Get(TSharedString(kAddSound), true, kToolSoundGroup));
  return tool;
}

// Pictures are walked topmost first. A picture whose forTool names the tool becomes a target, and
// every picture whose dependOn names that picture becomes a dependent. A picture shown only while
// the tool is active is also put in targets; ApplyTo and TargetsLeft pass it by because its
// forTool differs.
void ToolsPane_t::LinkPictures(Tool_t* tool, const std::vector<PictSmall_t*>& picts) const {
  for (auto it = picts.rbegin(); it != picts.rend(); ++it) {
    PictSmall_t* pict = *it;
    if (!pict) continue;
    if (pict->forTool == tool->id) {
      tool->targets.push_back(pict);
      for (PictSmall_t* dependent : picts)
        if (dependent && dependent->dependOn == pict->name) tool->dependents.push_back(dependent);
    } else if (pict->useIfActiveTool == tool->id) {
      tool->targets.push_back(pict);
    }
  }
}

// Only the first saved use of this tool on one of its screens is replayed. The tool is used up and
// stays present only if it can't be removed. Targets are restored topmost first until RestoreOn
// reports the work finished.
void ToolsPane_t::RestoreUse(Tool_t* tool, const LocInfo_t& record, const std::vector<PictSmall_t*>& picts) const {
  for (const ToolUse_t& use : record.usedTools) {
    if (tool->id != use.toolId.CStr() || !tool->IsUsableOnScreen(use.screenId)) continue;
    tool->present = !tool->canBeRemoved;
    tool->usedUp = true;
    for (auto it = picts.rbegin(); it != picts.rend(); ++it)
      if (*it && (*it)->forTool == tool->id && tool->RestoreOn(*it)) break;
    break;
  }
  // infoShown is reset, then taken from the first info entry for this tool.
  tool->infoShown = false;
  for (const ToolInfo_t& info : record.toolInfo) {
    if (tool->id != info.toolId.CStr()) continue;
    tool->infoShown = (info.flag & kInfoShown) != 0;
    break;
  }
}

// With an empty filter, every autocreate element is created. With a filter, only the element with
// that id is created and the loop stops after it. A tool with no button, for example one whose
// restored use left it absent, is still kept in tools_.
bool ToolsPane_t::LoadTools(const std::string& filter, const TiXmlElement* element, LocInfo_t* record,
                            const std::vector<PictSmall_t*>& picts) {
  if (!element) return false;
  LoadPaneKeys(*element);
  bool created = false;
  for (const TiXmlElement* child = element->FirstChildElement("Tool"); child;
       child = child->NextSiblingElement("Tool")) {
    const std::string id = StringOrEmpty(child->Attribute("id"));
    if (filter.empty() ? !IsTrueText(child->Attribute("autocreate")) : id != filter) continue;
    Tool_t* tool = CreateTool(*child);
    tools_.push_back(tool);
    created = true;
    LinkPictures(tool, picts);
    if (record) RestoreUse(tool, *record, picts);
    if (const char* descriptor = child->Attribute("button"); descriptor && tool->present) {
      if (Button_t* button = CreateButton(descriptor, owner_)) {
        button->SetDisabled(false);
        // A new button starts hidden while the pane's tools are hidden, unless its tool is
        // autocreate or ignores show commands.
        if (!shown_ && !tool->autocreate && !tool->ignoreShowCommand) button->SetVisible(false);
        buttons_.push_back(button);
        // The rectangle as parsed is kept at the button's index. LayoutFlow treats it as an offset
        // from the pane when its left and top are positive.
        savedRects_.push_back(button->GetRect());
        tool->button = button;
      } else {
        LogPrintf("ERROR: tools: button '%s' of tool '%s' does not parse", descriptor, id.c_str());
      }
    }
    if (!filter.empty()) {
      // A tool loaded by id can replace another. The tool named by insteadOfId is marked absent
      // and its button removed; if that tool can't be removed, RemoveTool makes it present and
      // shows it again.
      if (!tool->insteadOfId.empty())
        if (Tool_t* replaced = FindTool(tool->insteadOfId)) {
          replaced->present = false;
          RemoveTool(replaced);
        }
      break;
    }
  }
  Layout();
  return created;
}

void ToolsPane_t::LoadBorders(const TiXmlElement* element) {
  // Borders are read once: nothing happens after border1_ is set, or when TextureToolButtonBorder1
  // is missing. Missing numbers fall back to 0 or to the pane's left edge.
  if (!element || border1_) return;
  const char* first = element->Attribute("TextureToolButtonBorder1");
  if (!first) return;
  border1_ = TTexture::Get(TSharedString(first));
  if (const char* second = element->Attribute("TextureToolButtonBorder2")) border2_ = TTexture::Get(TSharedString(second));
  if (const char* left = element->Attribute("TextureToolLeftBorder")) leftBorder_ = TTexture::Get(TSharedString(left));
  auto number = [&](const char* key, int32_t fallback) {
    const char* value = element->Attribute(key);
    return value ? DataInt(value, key, kDataInts, XmlFileName(element)) : fallback;
  };
  borderDist_ = number("BorderDist", 0);
  borderLeft1_ = number("BorderLeft1", rect_.left);
  borderLeft2_ = number("BorderLeft2", rect_.left);
  startBorderTopPos_ = number("StartBorderTopPos", 0);
}

void ToolsPane_t::SetOwner(TBoardWidget* owner) {
  owner_ = owner;
  for (Tool_t* tool : tools_) tool->owner = owner;
  for (Button_t* button : buttons_) button->SetOwner(owner);
}

bool ToolsPane_t::Contains(int32_t x, int32_t y) const { return rect_.Contains(TPixelPoint{x, y}); }

void ToolsPane_t::SetToolCursor(const Tool_t* tool) const {
  if (CursorManager_t* cursor = GetCursorManager())
    cursor->SetCursorByName(TSharedString(tool->cursorImageAway.c_str()), kCursorToolAway, TSharedString(""));
}

// The press is ignored unless the pane is visible, open, not sliding and contains the point.
// Otherwise the selection is cleared first and the press is reported as consumed. Buttons are
// tried last to first, and the first one that takes the press selects its tool, hides its button
// and shows the tool's composite cursor. A press on empty pane space therefore puts the held tool
// back.
bool ToolsPane_t::OnMouseDown(const TVec2& point) {
  const auto x = static_cast<int32_t>(point.x), y = static_cast<int32_t>(point.y);
  if (!visible_ || !open_ || !Contains(x, y) || sliding_) return false;
  const int32_t old = selected_;
  selected_ = -1;
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
    Button_t* button = *it;
    if (!button->OnMouseDown(x, y)) continue;
    for (size_t i = 0; i < tools_.size(); ++i) {
      if (tools_[i]->button != button) continue;
      selected_ = static_cast<int32_t>(i);
      button->SetVisible(false);
      button->SetPressedFlag(false);
      SetToolCursor(tools_[i]);
      break;
    }
    break;
  }
  // The add sound plays on any change of the held tool, including putting one back.
  if (selected_ != old) addSound_.Play(false);
  if (selected_ >= 0 && selected_ != old) LogPrintf("tools: '%s' taken up", tools_[selected_]->id.c_str());
  // The previous tool's button comes back only when another tool, or none, is now held. old is
  // range-checked against the current size of tools_.
  if (old >= 0 && old != selected_ && old < static_cast<int32_t>(tools_.size()) && tools_[old]->button)
    tools_[old]->button->SetVisible(true);
  if (selected_ < 0) ResetToolCursor();
  return true;
}

// Inside the pane, hovered_ becomes the last button that reports the move, or null while sliding.
// When the pointer moves outside, the previously hovered button still gets that move and hovered_
// is cleared.
bool ToolsPane_t::OnMouseMove(const TVec2& point) {
  const auto x = static_cast<int32_t>(point.x), y = static_cast<int32_t>(point.y);
  if (Contains(x, y)) {
    hovered_ = nullptr;
    if (sliding_) return true;
    for (Button_t* button : buttons_)
      if (button->OnMouseMove(x, y)) hovered_ = button;
    return true;
  }
  if (hovered_) hovered_->OnMouseMove(x, y);
  hovered_ = nullptr;
  return false;
}

bool ToolsPane_t::OnMouseUp(const TVec2& point) {
  const auto x = static_cast<int32_t>(point.x), y = static_cast<int32_t>(point.y);
  // Releases reach the buttons only while no tool is held, and are never reported as consumed.
  if (Contains(x, y) && !sliding_ && selected_ < 0)
    for (Button_t* button : buttons_) button->OnMouseUp(x, y);
  return false;
}

// The tools are sorted first, then the appearance flight starts if the pane has an effect and the
// tool has a picture. false is returned only for an unknown id while an effect is set.
bool ToolsPane_t::OnCommand(const std::string& id) {
  SortTools(id);
  if (appearanceEffect_.empty()) return true;
  Tool_t* tool = FindTool(id);
  if (!tool) return false;
  PictSmall_t* picture = tool->appearancePicture;
  if (!picture) return true;
  // The picture flies to the button's place in the open pane, or to the pane's corner.
  TVec2 target(static_cast<float>(rect_.left), static_cast<float>(rect_.top));
  // For example, a button at (100,200), a 40x20 picture and an open rectangle 30 px left of rect_
  // give a target of (100-20-30, 200-10) = (50,190). The button stays hidden while the picture
  // flies, and OnEffect shows it again.
  if (tool->button) {
    const TPixelRect& b = tool->button->GetRect();
    target = TVec2(static_cast<float>(b.left - picture->screenRect.Width() / 2 + (openRect_.left - rect_.left)),
                   static_cast<float>(b.top - picture->screenRect.Height() / 2));
  }
  if (picture->SetEffect(appearanceEffect_, this, &target) && tool->button) tool->button->SetVisible(false);
  return true;
}

void ToolsPane_t::OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) {
  // keep is preset to true so the listener may clear it. The pane slides out only when an open
  // name is set and keep is still true.
  keep = true;
  if (effectName == appearanceEffect_)
    for (Tool_t* tool : tools_)
      if (tool->appearancePicture == pict && tool->button) tool->button->SetVisible(true);
  if (listener_) listener_->OnToolAppearanceEnd(pict, keep);
  if (!openName_.empty() && keep) SlideOut();
}

// While sliding, only the pane moves and the buttons are laid out again each frame. Appearance
// effects advance only when the pane is not sliding. The call always returns false.
bool ToolsPane_t::Update(float dt) {
  if (sliding_) {
    GamePane_t::Update(dt);
    Layout();
    return false;
  }
  for (Tool_t* tool : tools_)
    if (tool->IsAppearing()) tool->appearancePicture->UpdateEffect(dt);
  return false;
}

void ToolsPane_t::SetToolsVisible(bool visible, std::vector<Tool_t*>* shownTools) {
  // Also records the shown state that LoadTools gives new buttons. Only present tools that have
  // buttons and obey show commands change; with visible true, they are appended to shownTools.
  shown_ = visible;
  const Tool_t* held = GetSelectedTool();
  for (Tool_t* tool : tools_) {
    if (!tool->present || !tool->button || tool->ignoreShowCommand) continue;
    // The held tool's button stays hidden until the tool is put back.
    tool->button->SetVisible(visible && tool != held);
    if (visible && shownTools) shownTools->push_back(tool);
  }
}

Tool_t* ToolsPane_t::GetSelectedTool() const {
  return selected_ >= 0 && selected_ < static_cast<int32_t>(tools_.size()) ? tools_[selected_] : nullptr;
}

// Selection matches by id. An absent tool leaves the selection unchanged, and neither buttons nor
// the cursor are touched here.
void ToolsPane_t::SelectTool(Tool_t* tool) {
  if (!tool) {
    selected_ = -1;
    return;
  }
  if (!tool->present) return;
  for (size_t i = 0; i < tools_.size(); ++i)
    if (tools_[i]->id == tool->id) {
      selected_ = static_cast<int32_t>(i);
      return;
    }
}

// Puts the held tool back by showing its button again. Returns false when no tool is held.
bool ToolsPane_t::Deselect(bool resetCursor) {
  Tool_t* held = GetSelectedTool();
  if (!held) return false;
  if (held->button) held->button->SetVisible(true);
  selected_ = -1;
  if (resetCursor) ResetToolCursor();
  return true;
}

// Only a held tool that its use left absent is dropped; a tool still present stays held.
void ToolsPane_t::DropUsedTool() {
  Tool_t* held = GetSelectedTool();
  if (!held || held->present) return;
  RemoveTool(held);
  selected_ = -1;
  ResetToolCursor();
}

Tool_t* ToolsPane_t::FindTool(const std::string& id) const {
  for (Tool_t* tool : tools_)
    if (tool->id == id) return tool;
  return nullptr;
}

bool ToolsPane_t::HasToolForScreen(int32_t screen, bool excludeFlashLight) const {
  for (const Tool_t* tool : tools_) {
    if (excludeFlashLight && tool->id == "FlashLight") continue;
    if (tool->present && tool->IsUsableOnScreen(screen)) return true;
  }
  return false;
}

// Screens of 0 and below never match, so the -1 default of useIndirectlyForScreen matches no
// screen.
bool ToolsPane_t::HasIndirectToolForScreen(int32_t screen) const {
  if (screen <= 0) return false;
  for (const Tool_t* tool : tools_)
    if (tool->present && tool->useIndirectlyForScreen == screen && tool->button && tool->button->IsVisible())
      return true;
  return false;
}

// Shown means the button is visible or the tool's appearance flight is running, since the button
// is hidden during the flight.
bool ToolsPane_t::HasShownToolForScreen(int32_t screen) const {
  for (const Tool_t* tool : tools_)
    if (tool->present && tool->IsUsableOnScreen(screen) && tool->button &&
        (tool->button->IsVisible() || tool->IsAppearing()))
      return true;
  return false;
}

// A present tool with a hidden button stands for the held tool. An empty id matches any tool.
bool ToolsPane_t::HasHeldToolForScreen(int32_t screen, const std::string& id) const {
  for (const Tool_t* tool : tools_)
    if (tool->present && tool->IsUsableOnScreen(screen) && tool->button && !tool->button->IsVisible() &&
        (id.empty() || id == tool->id))
      return true;
  return false;
}

// With shownOnly false, any tool with the id matches, present or not.
bool ToolsPane_t::HasTool(const std::string& id, bool shownOnly) const {
  for (const Tool_t* tool : tools_) {
    if (tool->id != id) continue;
    if (!shownOnly || (tool->button && tool->button->IsVisible()) || tool->IsAppearing()) return true;
  }
  return false;
}

void ToolsPane_t::MarkInfoShown(const std::string& id) {
  if (Tool_t* tool = FindTool(id)) tool->infoShown = true;
}

void ToolsPane_t::NotifyPictureFound(PictSmall_t* pict) {
  for (Tool_t* tool : tools_) tool->OnPictureFound(pict);
}

bool ToolsPane_t::AnyToolHasSeveralScreens() const {
  return std::any_of(tools_.begin(), tools_.end(), [](const Tool_t* t) { return t->HasSeveralScreens(); });
}

bool ToolsPane_t::IsAnyToolAppearing() const {
  return std::any_of(tools_.begin(), tools_.end(), [](const Tool_t* t) { return t->button && t->IsAppearing(); });
}

int32_t ToolsPane_t::IndexOf(const Tool_t* tool) const {
  auto it = std::find(tools_.begin(), tools_.end(), tool);
  return it == tools_.end() ? -1 : static_cast<int32_t>(it - tools_.begin());
}

// Tools without a button are left alone. A tool that can't be removed is made present and shown
// again instead. Otherwise the button leaves buttons_ and savedRects_ at the same index, hovered_
// is cleared so it can't point at the freed button, and the rest is laid out. tools_ is unchanged,
// so tool indices such as selected_ still hold.
void ToolsPane_t::RemoveTool(Tool_t* tool) {
  if (!tool || !tool->button) return;
  if (!tool->CanBeRemoved()) {
    tool->present = true;
    tool->button->SetVisible(true);
    return;
  }
  auto it = std::find(buttons_.begin(), buttons_.end(), tool->button);
  if (it != buttons_.end()) {
    savedRects_.erase(savedRects_.begin() + (it - buttons_.begin()));
    buttons_.erase(it);
  }
  if (hovered_ == tool->button) hovered_ = nullptr;
  Layout();
  delete tool->button;
  tool->button = nullptr;
  if (tool->testPresence) GetGameProgress().RemoveToolName(TSharedString(tool->id.c_str()));
}

// Only present tools checked against the progress list are handled here. A tool missing from the
// list is removed, and flag 0 hides its button. SaveState writes 1 for a held, shown or appearing
// tool and 0 otherwise, so a tool saved hidden comes back hidden.
void ToolsPane_t::CheckPresence() {
  for (Tool_t* tool : tools_) {
    if (!tool->present || !tool->testPresence) continue;
    int32_t flag = 0;
    if (!GetGameProgress().FindToolPair(TSharedString(tool->id.c_str()), flag)) {
      tool->present = false;
      RemoveTool(tool);
    } else if (flag == 0 && tool->button) {
      tool->button->SetVisible(false);
    }
  }
}

// A used-up, absent tool whose use is saved is recorded once against its first remaining screen.
// Plain info entries are written only for tools without a button; tools with buttons get theirs
// from SaveOrder. With clearInfo false, entries are appended to those already in the record.
void ToolsPane_t::SaveState(LocInfo_t& record, const Tool_t* held, bool clearInfo) const {
  if (clearInfo) record.toolInfo.clear();
  for (const Tool_t* tool : tools_) {
    if (!tool->present && !tool->useForScreen.empty() && tool->saveUse && tool->usedUp) {
      const int32_t screen = tool->useForScreen.front();
      const bool known = std::any_of(record.usedTools.begin(), record.usedTools.end(), [&](const ToolUse_t& use) {
        return tool->id == use.toolId.CStr() && use.screenId == screen;
      });
      if (!known) record.usedTools.push_back(ToolUse_t{TSharedString(tool->id.c_str()), screen});
    }
    if (tool->infoShown && !tool->button) record.toolInfo.push_back(ToolInfo_t{TSharedString(tool->id.c_str()), kInfoShown});
    if (tool->present && tool->testPresence) {
      int32_t flag = 0;
      if (tool == held)
        flag = 1;
      else if (tool->button)
        flag = tool->button->IsVisible() || tool->IsAppearing() ? 1 : 0;
      GetGameProgress().UpdateToolList(TSharedString(tool->id.c_str()), flag);
    }
  }
  SaveOrder(record);
}

// Entries follow buttons_, so they come out in the pane's order, and each is flagged kInPaneOrder
// for RestoreOrder.
void ToolsPane_t::SaveOrder(LocInfo_t& record) const {
  for (const Button_t* button : buttons_)
    for (const Tool_t* tool : tools_)
      if (tool->button == button)
        record.toolInfo.push_back(
            ToolInfo_t{TSharedString(tool->id.c_str()), kInPaneOrder | (tool->infoShown ? kInfoShown : 0)});
}

// Each ordered entry whose button sits at or after the next free slot is swapped into that slot,
// and its tool is swapped to the same index in tools_. For example, with buttons [A,B,C] and a
// saved order of C then A, C moves to slot 0 giving [C,B,A], then A moves to slot 1 giving
// [C,A,B]. Unknown or buttonless tools, and buttons already placed before the slot, are skipped.
void ToolsPane_t::RestoreOrder(const LocInfo_t& record) {
  Tool_t* held = GetSelectedTool();
  size_t front = 0;
  for (const ToolInfo_t& info : record.toolInfo) {
    if ((info.flag & kInPaneOrder) == 0) continue;
    Tool_t* tool = FindTool(info.toolId.CStr());
    const auto at = tool ? std::find(buttons_.begin(), buttons_.end(), tool->button) : buttons_.end();
    if (!tool || !tool->button || at == buttons_.end() || static_cast<size_t>(at - buttons_.begin()) < front) continue;
    SwapButtons(front, static_cast<size_t>(at - buttons_.begin()));
    const int32_t index = IndexOf(tool);
    if (front < tools_.size() && index >= 0) std::swap(tools_[front], tools_[static_cast<size_t>(index)]);
    ++front;
  }
  // Swaps moved the tools, so the held tool's index is looked up again.
  if (held) selected_ = IndexOf(held);
  Layout();
}

void ToolsPane_t::SwapButtons(size_t a, size_t b) {
  // savedRects_ moves with buttons_ so both stay aligned; equal or out-of-range indices do
  // nothing.
  if (a == b || a >= buttons_.size() || b >= buttons_.size()) return;
  std::swap(buttons_[a], buttons_[b]);
  std::swap(savedRects_[a], savedRects_[b]);
}

void ToolsPane_t::SortTools(const std::string& id) {
  Tool_t* held = GetSelectedTool();
  if (grid_) {
    // Carried tools in use come first, in the order the player got them.
    size_t front = 0;
    for (const ToolState_t& carried : GetGameProgress().carriedTools) {
      // Nothing moves in grid layout when an id is given. A zero state, a tool not in the pane
      // (index -1) and a tool already placed are skipped.
      if (!id.empty() || carried.state == 0) continue;
      const int32_t index = IndexOf(FindTool(carried.name.CStr()));
      if (index < static_cast<int32_t>(front)) continue;
      Tool_t* tool = tools_[static_cast<size_t>(index)];
      std::swap(tools_[front], tools_[static_cast<size_t>(index)]);
      const auto b = std::find(buttons_.begin(), buttons_.end(), tool->button);
      if (tool->button && b != buttons_.end()) SwapButtons(front, static_cast<size_t>(b - buttons_.begin()));
      ++front;
    }
  } else {
    // Visible buttons, plus the button of the tool named by id even while hidden, are packed to
    // the front in their current order, each pulling its tool to the same index. For example, [A
    // hidden, B shown, C hidden] with id C becomes [B,C,A].
    size_t front = 0;
    for (size_t i = 0; i < buttons_.size(); ++i) {
      Button_t* button = buttons_[i];
      int32_t owner = -1;
      for (size_t t = 0; t < tools_.size() && owner < 0; ++t)
        if (tools_[t]->button == button) owner = static_cast<int32_t>(t);
      if (!button->IsVisible() && !(owner >= 0 && tools_[static_cast<size_t>(owner)]->id == id)) continue;
      SwapButtons(front, i);
      if (owner >= 0 && front < tools_.size()) std::swap(tools_[front], tools_[static_cast<size_t>(owner)]);
      ++front;
    }
  }
  if (held) selected_ = IndexOf(held);
  Layout();
}

void ToolsPane_t::Layout() {
  if (grid_)
    LayoutGrid();
  else
    LayoutFlow();
}

// Nothing is placed without positive cell sizes. Each button is centred in its cell, and the
// column moves right while one more full cell fits in the pane width. For example, a 200 px pane
// with 64 px cells fits columns 0, 1 and 2, since 200 >= 192 but not 256, so three buttons go in
// each row.
void ToolsPane_t::LayoutGrid() {
  if (cellWidth_ <= 0 || cellHeight_ <= 0) return;
  int32_t column = 0, row = 0;
  for (Button_t* button : buttons_) {
    const TPixelRect& r = button->GetRect();
    const int32_t w = r.Width(), h = r.Height();
    const int32_t left = rect_.left + column * cellWidth_ + (cellWidth_ - w) / 2;
    const int32_t top = rect_.top + row * cellHeight_ + (cellHeight_ - h) / 2;
    button->Place(TPixelRect(left, top, left + w, top + h));
    if (rect_.right - rect_.left >= cellWidth_ * (column + 2)) {
      ++column;
    } else {
      column = 0;
      ++row;
    }
  }
}

void ToolsPane_t::LayoutFlow() {
  int32_t count = 0, row = 0, extra = 0;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    Button_t* button = buttons_[i];
    const TPixelRect& saved = savedRects_[i];
    const int32_t w = button->GetRect().Width(), h = button->GetRect().Height();
    // A button with a positive saved left and top keeps that rectangle, offset by the pane's
    // corner, and takes no slot.
    if (saved.left > 0 && saved.top > 0) {
      button->Place(TPixelRect(saved.left + rect_.left, saved.top + rect_.top, saved.right + rect_.left,
                               saved.bottom + rect_.top));
      continue;
    }
    // The other buttons go left to right in steps of cellWidth_. A wider button pushes the later
    // ones by its overflow (extra), and the row wraps when the next slot would not fit, judged by
    // the current button's width. For example, in a 200 px pane with 50 px cells and 50 px
    // buttons, the fourth button gives 250 > 200, so four buttons fit in each row.
    const int32_t left = rect_.left + count * cellWidth_ + extra;
    const int32_t top = rect_.top + row * cellHeight_;
    button->Place(TPixelRect(left, top, left + w, top + h));
    if (w > cellWidth_) extra += w - cellWidth_;
    ++count;
    if (cellWidth_ * count + w + extra > rect_.right - rect_.left) {
      count = 0;
      extra = 0;
      ++row;
    }
  }
}

// Border strips alternate by row, where the row is the button's top divided by borderDist_. Odd
// rows draw border1_ on top and border2_ one row lower; even rows do the reverse. For example,
// with borderDist_ 80 and a button top of 170, the row is 2, so border2_ is drawn at 160 plus
// startBorderTopPos_ and border1_ at 240 plus it. Each strip's left offset depends on which
// texture it is.
void ToolsPane_t::DrawBorders(const Button_t* button) const {
  if (!border1_ || borderDist_ == 0) return;
  const auto row = static_cast<uint32_t>(button->GetRect().top) / static_cast<uint32_t>(borderDist_);
  const bool oddRow = row % 2 == 1;
  const std::shared_ptr<TTexture>& first = oddRow ? border1_ : border2_;
  const std::shared_ptr<TTexture>& second = oddRow ? border2_ : border1_;
  const float top = static_cast<float>(static_cast<int32_t>(row) * borderDist_ + startBorderTopPos_);
  auto leftOf = [&](const std::shared_ptr<TTexture>& piece) {
    return static_cast<float>(rect_.left + (piece == border1_ ? borderLeft1_ : borderLeft2_));
  };
  if (first) first->DrawAt(leftOf(first), top, 1.0f, 1.0f, 0.0f, 8);
  if (second) second->DrawAt(leftOf(second), top + static_cast<float>(borderDist_), 1.0f, 1.0f, 0.0f, 8);
}

// The background is drawn whenever the pane is visible. Buttons, borders and the left border are
// drawn only while it is open, all clipped to the pane. The held tool's hidden button still gets
// its borders.
void ToolsPane_t::Draw() {
  if (!visible_) return;
  const bool active = visible_ && open_;
  TRenderer* renderer = GetRenderer();
  if (renderer) renderer->PushClipRect(rect_);
  if (hasTexture_ && texture_)
    texture_->DrawAt(static_cast<float>(rect_.left), static_cast<float>(rect_.top), 1.0f, 1.0f, 0.0f, 8);
  if (active) {
    const Tool_t* held = GetSelectedTool();
    for (Button_t* button : buttons_)
      if (button->IsVisible()) button->Render();
    for (Button_t* button : buttons_)
      if (button->IsVisible() || (held && held->button == button)) DrawBorders(button);
    if (leftBorder_) leftBorder_->DrawAt(static_cast<float>(rect_.left), static_cast<float>(rect_.top), 1, 1, 0, 8);
  }
  if (renderer) renderer->PopClipRect();
  // Appearance pictures and about boxes are drawn after the clip is popped, so they can extend
  // outside the pane. A tool that is appearing draws its flying picture instead of its about box.
  if (!active) return;
  for (Tool_t* tool : tools_) {
    if (tool->IsAppearing())
      tool->appearancePicture->Draw(0, 0);
    else if (hasAboutText_)
      DrawAboutBox(tool);
  }
}

// The box is drawn only for the hovered button. With a texture, the texture sits left of the
// button, centred vertically, and the text takes aboutRect_'s size from the texture's corner.
// Without a texture, a white box of aboutRect_'s size sits 5 px left of the button. For example, a
// button from top 100 to bottom 140 with a 60 px box gives a box top of (240-60)/2 = 90.
void ToolsPane_t::DrawAboutBox(const Tool_t* tool) {
  if (!tool->button || tool->button != hovered_ || !aboutBox_) return;
  aboutBox_->SetText(TSharedString(tool->aboutText.c_str()));
  const TPixelRect& b = tool->button->GetRect();
  TPixelRect box;
  if (aboutTexture_) {
    const int32_t w = aboutTexture_->GetWidth(), h = aboutTexture_->GetHeight();
    box = TPixelRect::FromXYWH(b.left - w, (b.top + b.bottom - h) / 2, w, h);
    aboutTexture_->DrawAt(static_cast<float>(box.left), static_cast<float>(box.top), 1.0f, 1.0f, 0.0f, 8);
    box = TPixelRect::FromXYWH(box.left, box.top, aboutRect_.Width(), aboutRect_.Height());
  } else {
    const int32_t w = aboutRect_.Width(), h = aboutRect_.Height();
    box = TPixelRect::FromXYWH(b.left - w - 5, (b.top + b.bottom - h) / 2, w, h);
    if (TRenderer* renderer = GetRenderer()) renderer->FillRectangle(box, TRgbaColor(1, 1, 1, 1));
  }
  DrawTextInRect(aboutBox_, box, 1.0f, 0, 1.0f, false, nullptr);
}
