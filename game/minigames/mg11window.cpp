/*
 * Runs the card machine mini-game. In kLoading the player carries the paper and card icons onto
 * the field, where they show as held pictures. Dropped on its target, the paper stays placed and
 * the card slides down out of sight, after which the machine moves to kKeys and the key buttons
 * take clicks. OnMessage matches message names against the comma list from Common's Valid, one key
 * at a time. Once the code is complete, or SetGameWin is called, the handle turns past
 * handleMaxAngle_, winDelay_ counts down, the win message shows and the next Update closes the
 * game.
 */
#include "game/minigames/mg11window.h"

#include <cstdio>

#include <tinyxml.h>

#include "core/base/drawparams.h"
#include "core/base/xform.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/message.h"
#include "core/runtime/platform.h"
#include "core/sound/sound.h"
#include "core/windows/windowmanager.h"
#include "game/data/xmldocs.h"
#include "game/minigames/minigamelevel.h"
#include "game/play/panepict.h"
#include "game/pictures/pictsmall.h"
#include "game/host/gamehost.h"
#include "game/ui/button.h"

namespace {

const char* const kCardMachineSounds[][2] = {
    {"push", "audio/sfx/mg11/push.ogg"},   {"disable", "audio/sfx/mg11/disable.ogg"},
    {"take", "audio/sfx/tools.ogg"},       {"paper", "audio/sfx/mg11/paper.ogg"},
    {"card", "audio/sfx/mg11/card.ogg"},   {"turn", "audio/sfx/mg11/turn.ogg"},
};

// Elements each level should have; LoadLevel logs and skips a missing one, leaving its pointer
// null. CardIn is optional and is read separately.
const char* const kPictureElements[] = {"LampG", "LampR",  "Text",   "TextPrev", "TextTool",
                                        "CardPrev", "CardTool", "Stic", "Handle",  "Card"};

// Strips spaces, tabs and line breaks from both ends, e.g. " k1 " gives "k1"; blank text gives an
// empty string.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

int32_t ImageWidth(const PictSmall_t& p) { return p.screenRect.Width(); }
int32_t ImageHeight(const PictSmall_t& p) { return p.screenRect.Height(); }

// Keeps the picture's size.
void MoveTo(PictSmall_t& p, int32_t x, int32_t y) {
  p.screenRect = {x, y, x + p.screenRect.Width(), y + p.screenRect.Height()};
}

void Show(PictSmall_t* picture, bool visible) {
  if (picture) picture->visible = visible;
}

}  // namespace

TClassId TMG11Window::ClassId() {
  static const TClassDescriptor descriptor{"TMG11Window", TWindow::ClassId(), &MakeInstance<TWindow, TMG11Window>};
  return &descriptor;
}

TMG11Window::TMG11Window() : TMiniGameWidget("MG11Window") { infoRetryRestarts_ = true; }

TMG11Window::~TMG11Window() { ClearLevel(); }

// RestartGame(true) comes before SetCursor because normalCursor_ is read from the level's Common
// element.
void TMG11Window::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  PublishGameScriptFunctions();
  Animate(16, true, true, false);
  frameStep_ = 0.016f;
  RestartGame(true);
  SetCursor(normalCursor_);
  hintEnabled_ = false;
  waitForStart_ = false;
  SetSkipState(0);
}

void TMG11Window::PostInit(const TWindowStyle& style) {
  TMiniGameWidget::PostInit(style);
  // The level's own pane; without one the settings file's stays, so the
  // field and the pane stay apart.
  if (!levelPane_.IsEmpty()) {
    if (std::unique_ptr<PanePict_t> pane = PanePict_t::Create(levelPane_.CStr(), gameXmlPath_.CStr())) {
      ReplacePane(std::move(pane));
    } else {
      LogPrintf("ERROR: MG11Window: the level's pane \"%s\" cannot be made; the common pane stays", levelPane_.CStr());
    }
  }
  if (hasLevelPanelTextRect_) SetPanelTextRect(levelPanelTextRect_);
}

// With reload false, LoadLevel returns at once, so only the win flags are cleared and the pieces
// and machine state stay as they were.
void TMG11Window::RestartGame(bool reload) {
  LoadLevel(reload);
  handleDone_ = false;
  winRequested_ = false;
  messageShown_ = false;
  FitToDisplay();
}

void TMG11Window::ClearLevel() {
  // A second load replaces the level: appending would double the code.
  carried_ = nullptr;
  keys_.clear();
  revealParts_.clear();
  homes_.clear();
  lampGreen_ = lampRed_ = paper_ = card_ = paperIcon_ = cardIcon_ = paperMark_ = handle_ = paperHeld_ = cardHeld_ =
      cardInSlot_ = nullptr;
  pictures_.clear();
  code_.clear();
}

PictSmall_t* TMG11Window::GetPicture(const std::string& element) const {
  auto found = pictures_.find(element);
  return found == pictures_.end() ? nullptr : found->second.get();
}

void TMG11Window::LoadLevel(bool reload) {
  if (!reload) return;
  ClearLevel();
  winDelay_ = 1.0f;
  document_ = std::make_unique<TiXmlDocument>();
  gameXmlPath_ = TSharedString::Printf("assets/minigame11_%d.xml", int(CurrentMiniGameLevel));
  // Numbers its readers bound without naming a file are told as the level's.
  const datanumber::FileScope levelNumbers(gameXmlPath_.CStr());
  // Unread, the machine would have no code and turn its handle at once.
  if (!LoadXmlFile(*document_, gameXmlPath_)) MarkUnplayable();
  const TiXmlElement* root = document_->RootElement();
  const TiXmlElement* common = root ? root->FirstChildElement("Common") : nullptr;
  if (!common) LogPrintf("ERROR: MG11Window: \"%s\" has no \"Common\" element", gameXmlPath_.CStr());

  // Splits Valid on commas into code_, trimming each key and dropping empty ones: "a, b,,c" gives
  // a, b, c. Looping while start <= size takes the last key after the final comma; start then
  // becomes size + 1, which ends the loop.
  const std::string valid = ReadTextAttr(common, "Valid").CStr();
  size_t start = 0;
  while (start <= valid.size()) {
    size_t end = valid.find(',', start);
    if (end == std::string::npos) end = valid.size();
    const std::string key = Trimmed(valid.substr(start, end - start));
    if (!key.empty()) code_.push_back(key);
    start = end + 1;
  }
  if (code_.empty()) LogPrintf("ERROR: MG11Window: Common has no key code (Valid); the handle turns without one");
  ReadFloatAttr(common, "win_counter", winDelay_);
  const TSharedString back = ReadTextAttr(common, "back");
  background_ = back.IsEmpty() ? nullptr : TTexture::Get(back, 0);
  struct Number {
    const char* name;
    float* field;
    float fallback;
  };
  // An explicit fallback keeps a reload from inheriting the last level's value. It is logged only
  // when Common exists, since a missing Common was already logged.
  const Number numbers[] = {{"LampTime", &lampTime_, 0.5f},    {"CardSpeed", &cardMaxSpeed_, 400.0f},
                            {"CardMaxY", &cardMaxY_, 0.0f},    {"ShHandleX", &handlePivotX_, 0.0f},
                            {"ShHandleY", &handlePivotY_, 0.0f}, {"HandleSpeed", &handleSpeed_, 2.0f},
                            {"HandleMaxAngle", &handleMaxAngle_, 1.2f}};
  for (const Number& n : numbers) {
    if (!ReadFloatAttr(common, n.name, *n.field)) {
      *n.field = n.fallback;
      if (common) LogPrintf("ERROR: MG11Window: Common has no %s; %g is used", n.name, double(n.fallback));
    }
  }
  cardSpeed_ = 0;
  // A speed of 0 or less would never move the card down past CardMaxY, so cardGone_ would never be
  // set and kKeys would never come.
  if (cardMaxSpeed_ <= 0) {
    LogPrintf("ERROR: MG11Window: CardSpeed %g cannot slide the card in; 400 is used", double(cardMaxSpeed_));
    cardMaxSpeed_ = 400;
  }

  // Each Butt element becomes a key button made from its data attribute. Clicks reach the keys
  // only in kKeys, while moves and releases reach them in any machine state when no tutor window
  // is shown.
  for (const TiXmlElement* e = root ? root->FirstChildElement("Butt") : nullptr; e; e = e->NextSiblingElement("Butt")) {
    keys_.emplace_back(CreateButton(ReadTextAttr(e, "data").CStr(), this));
  }
  for (const char* name : kPictureElements) {
    const TiXmlElement* e = root ? root->FirstChildElement(name) : nullptr;
    if (!e) {
      LogPrintf("ERROR: MG11Window: the level has no \"%s\" picture", name);
      continue;
    }
    // Each picture's first top-left corner goes into homes_, which is where GoHome returns a
    // carried icon; CardIn is never stored there.
    PictSmall_t* picture = PictSmall_t::CreateFromXml(*e, true);
    pictures_[name].reset(picture);
    homes_[picture] = {picture->screenRect.left, picture->screenRect.top};
  }
  // Optional: what stays of the card in the slot once it has slid in, so
  // that a player sees it went in.
  if (const TiXmlElement* e = root ? root->FirstChildElement("CardIn") : nullptr) {
    pictures_["CardIn"].reset(PictSmall_t::CreateFromXml(*e, true));
  }
  // Reveal parts start hidden. OnMessage shows the one at the index of each correctly pressed key,
  // so the n-th Obl belongs to the n-th key of the code.
  for (const TiXmlElement* e = root ? root->FirstChildElement("Obl") : nullptr; e; e = e->NextSiblingElement("Obl")) {
    revealParts_.emplace_back(PictSmall_t::CreateFromXml(*e, true));
    revealParts_.back()->visible = false;
  }
  lampGreen_ = GetPicture("LampG");
  lampRed_ = GetPicture("LampR");
  paper_ = GetPicture("Text");
  paperIcon_ = GetPicture("TextPrev");
  paperHeld_ = GetPicture("TextTool");
  cardIcon_ = GetPicture("CardPrev");
  cardHeld_ = GetPicture("CardTool");
  paperMark_ = GetPicture("Stic");
  handle_ = GetPicture("Handle");
  card_ = GetPicture("Card");
  cardInSlot_ = GetPicture("CardIn");
  // Only the two icons and the handle start visible; the others appear as pieces are placed, keys
  // are pressed or the card slides in.
  for (PictSmall_t* hidden : {lampGreen_, lampRed_, paper_, paperHeld_, cardHeld_, paperMark_, card_, cardInSlot_}) {
    Show(hidden, false);
  }
  // cardY_ holds the card's top as a float because each step moves it by a fraction of a pixel or
  // more, e.g. 400 * 0.016 = 6.4 at full speed.
  cardY_ = card_ ? float(card_->screenRect.top) : 0;
  if (!ReadRectAttr(common, "CardDestRect", cardSlot_)) LogPrintf("ERROR: MG11Window: Common has no CardDestRect");
  if (!ReadRectAttr(common, "TextDestRect", paperPlace_)) LogPrintf("ERROR: MG11Window: Common has no TextDestRect");
  normalCursor_ = ReadTextAttr(common, "mainCursor");
  carryCursor_ = ReadTextAttr(common, "secondCursor");
  for (const auto& sound : kCardMachineSounds) sounds_[sound[0]] = TSound::Get(sound[1], true, 1000);
  const TSharedString image = ReadTextAttr(common, "GenderLettersImg");
  if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
  const TSharedString label = ReadTextAttr(common, "strPanelText");
  if (!label.IsEmpty()) panelTextString_ = GetGameHost().GetString(label);
  levelPane_ = ReadTextAttr(common, "pane");
  hasLevelPanelTextRect_ = ReadRectAttr(common, "panetextrect", levelPanelTextRect_);

  lampLeft_ = 0;
  machineState_ = kLoading;
  carried_ = nullptr;
  codeIndex_ = 0;
  // A piece the level lacks cannot be carried: the machine does without it.
  paperPlaced_ = !(paperIcon_ && paperHeld_ && paper_);
  // cardGone_ is set together with cardInserted_ when the card is missing, so Update skips the
  // slide and kKeys can follow from the paper alone.
  cardInserted_ = cardGone_ = !(cardIcon_ && cardHeld_ && card_);
}

void TMG11Window::PlaySound(const char* name) {
  auto found = sounds_.find(name);
  if (found != sounds_.end() && found->second) found->second->Play(false);
}

bool TMG11Window::Update() {
  TMiniGameWidget::Update();
  if (IsPaused() || IsUnplayable()) return true;
  if (GetSkipState() == 1) {
    SetGameWin();
    SetSkipState(2);
  }
  // winDelay_ counts down only after the handle has turned; the default of 1 second lasts about 63
  // steps of 0.016.
  if (handleDone_) winDelay_ -= frameStep_;
  if (lampLeft_ > 0) {
    lampLeft_ -= frameStep_;
    // Reaching exactly 0 ends the time too, or a lamp lit for a whole number
    // of steps would stay lit.
    if (lampLeft_ <= 0) {
      Show(lampGreen_, false);
      Show(lampRed_, false);
    }
  }
  // The card gains 40 speed per step up to cardMaxSpeed_, so with 400 it reaches full speed on the
  // tenth step. Once its top passes cardMaxY_, it is hidden and CardIn, if the level has one,
  // shows in its place.
  if (cardInserted_ && !cardGone_ && card_) {
    cardSpeed_ = std::min(cardSpeed_ + 40.0f, cardMaxSpeed_);
    cardY_ += frameStep_ * cardSpeed_;
    MoveTo(*card_, card_->screenRect.left, int32_t(cardY_));
    if (float(card_->screenRect.top) > cardMaxY_) {
      card_->visible = false;
      cardGone_ = true;
      Show(cardInSlot_, true);
    }
  }
  // Runs once, as the state leaves kLoading. With an empty code the keys are skipped and the
  // handle starts turning at once.
  if (paperPlaced_ && cardGone_ && machineState_ == kLoading) {
    machineState_ = kKeys;
    LogPrintf("MG11Window: the paper and the card are in, the keys work");
    if (code_.empty()) {
      machineState_ = kHandleTurning;
      PlaySound("turn");
    }
  }
  // The handle gains handleSpeed_ * frameStep_ per step: with the fallbacks 2 and 1.2 that is
  // 0.032, so it passes 1.2 on the 38th step.
  if (machineState_ == kHandleTurning) {
    if (handle_) handle_->angle += handleSpeed_ * frameStep_;
    // Without a handle picture there is nothing to turn.
    if (!handle_ || handle_->angle > handleMaxAngle_) {
      machineState_ = kHandleDone;
      handleDone_ = true;
    }
  }
  if (messageShown_) {
    CloseGame();
  } else if (handleDone_ && winDelay_ < 0) {
    if (ShowWinMessage(TSharedString::Printf("minigameWinMsg11_%d", int(CurrentMiniGameLevel)))) {
      messageShown_ = true;
      LogPrintf("MG11Window: level %d won", int(CurrentMiniGameLevel));
    }
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

// The base widget sees each message first. Otherwise the name is compared with the next key of the
// code. A match reveals that key's part if it has one, advances codeIndex_, starts the handle
// after the last key and lights the green lamp. A non-matching name under three characters lights
// the red lamp. Every message that gets past the early return restarts the lamp timer. Nothing is
// matched once the code is complete.
bool TMG11Window::OnMessage(TMessage* message) {
  if (TMiniGameWidget::OnMessage(message)) return true;
  if (!message || codeIndex_ >= code_.size()) return false;
  const TSharedString& name = message->GetName();
  if (name == code_[codeIndex_].c_str()) {
    if (codeIndex_ < revealParts_.size()) revealParts_[codeIndex_]->visible = true;
    ++codeIndex_;
    if (codeIndex_ == code_.size()) {
      machineState_ = kHandleTurning;
      PlaySound("turn");
    }
    Show(lampGreen_, true);
    Show(lampRed_, false);
    PlaySound("push");
  } else if (name.Length() < 3) {
    Show(lampGreen_, false);
    Show(lampRed_, true);
    PlaySound("disable");
  }
  lampLeft_ = lampTime_;
  return false;
}

// The field is everything left of the pane's x; without a pane, the whole window is field.
bool TMG11Window::OverField(const TPixelPoint& point) const {
  const PanePict_t* pane = GetPane();
  return !pane || float(point.x) < pane->GetX();
}

// Centres the picture on the point: a 40x30 picture carried to (100, 100) gets its top-left corner
// at (80, 85).
void TMG11Window::Carry(PictSmall_t* picture, const TPixelPoint& point) {
  carried_ = picture;
  if (picture) MoveTo(*picture, point.x - ImageWidth(*picture) / 2, point.y - ImageHeight(*picture) / 2);
}

void TMG11Window::GoHome(PictSmall_t* picture) {
  if (!picture) return;
  auto home = homes_.find(picture);
  if (home != homes_.end()) MoveTo(*picture, home->second.x, home->second.y);
}

// Trades the carried picture for its partner, hiding one and showing the other; nothing happens
// unless from is what is carried. The next Carry places the new picture.
void TMG11Window::SwapCarried(PictSmall_t* from, PictSmall_t* to) {
  if (carried_ != from || !to) return;
  from->visible = false;
  to->visible = true;
  carried_ = to;
}

bool TMG11Window::OnMouseDown(const TPixelPoint& point) {
  if (handleDone_ || winRequested_ || messageShown_) return true;
  MiniGameTutor_t* tutor = GetTutor();
  const bool tutorShown = tutor && tutor->IsWindowShown();
  if (tutorShown && tutor->OnMouseDown(point)) return true;
  // The click that brings the program back from the background acts on nothing.
  if (IsPaused()) {
    TMiniGameWidget::OnMouseDown(point);
    return true;
  }
  if (machineState_ == kKeys) {
    for (auto& key : keys_) key->OnMouseDown(point.x, point.y);
  }
  // The base widget gets the click only when nothing is carried, so a drop does not also press a
  // pane button; the put-back branch below passes the click on itself.
  if (!carried_) TMiniGameWidget::OnMouseDown(point);
  // With nothing carried in kLoading, a click on a visible icon picks it up, testing the paper
  // icon first; the click ends here whether or not an icon was taken.
  if (machineState_ == kLoading && !carried_) {
    if (tutorShown) return true;
    for (PictSmall_t* icon : {paperIcon_, cardIcon_}) {
      if (icon && icon->visible && icon->screenRect.Contains(point)) {
        Carry(icon, point);
        PlaySound("take");
        break;
      }
    }
    return true;
  }
  // From here a piece is carried: a click on its target places it, a click over the pane puts it
  // back, and a click elsewhere on the field changes nothing.
  if (!carried_) return true;
  if (carried_ == paperHeld_ && paperPlace_.Contains(point)) {
    paperHeld_->visible = false;
    paperPlaced_ = true;
    Show(paper_, true);
    Show(paperMark_, true);
    carried_ = nullptr;
    SetCursor(normalCursor_);
    PlaySound("paper");
  } else if (carried_ == cardHeld_ && cardSlot_.Contains(point)) {
    cardHeld_->visible = false;
    cardInserted_ = true;
    Show(card_, true);
    carried_ = nullptr;
    SetCursor(normalCursor_);
    PlaySound("card");
  } else if (!OverField(point)) {
    // Over the pane a carried picture is its icon, even when no move came first.
    SwapCarried(paperHeld_, paperIcon_);
    SwapCarried(cardHeld_, cardIcon_);
    // other is the icon that is not carried, so clicking on it while putting a piece back picks it
    // up at once. Putting the paper back with the pointer on the card icon leaves the card
    // carried.
    PictSmall_t* other = carried_ == paperIcon_ ? cardIcon_ : carried_ == cardIcon_ ? paperIcon_ : nullptr;
    GoHome(carried_);
    carried_ = nullptr;
    if (other && other->visible && other->screenRect.Contains(point)) {
      Carry(other, point);
    } else {
      // The click that puts the picture back also reaches the pane's
      // buttons: Skip or Menu works at once.
      TMiniGameWidget::OnMouseDown(point);
    }
    PlaySound("take");
  }
  return true;
}

// Over the field, a carried icon turns into its held picture under the carry cursor; anywhere else
// it turns back into the icon under the normal cursor. The cursor is set only when it differs, and
// the carried picture is then re-centred on the pointer.
bool TMG11Window::OnMouseMove(const TPixelPoint& point) {
  if (handleDone_ || winRequested_ || messageShown_ || IsPaused()) return true;
  if (!carried_) TMiniGameWidget::OnMouseMove(point);
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown()) return true;
  for (auto& key : keys_) key->OnMouseMove(point.x, point.y);
  if (carried_ && OverField(point)) {
    if (!(GetCurrentCursorName() == carryCursor_)) SetCursor(carryCursor_);
    SwapCarried(paperIcon_, paperHeld_);
    SwapCarried(cardIcon_, cardHeld_);
  } else {
    if (!(GetCurrentCursorName() == normalCursor_)) SetCursor(normalCursor_);
    SwapCarried(paperHeld_, paperIcon_);
    SwapCarried(cardHeld_, cardIcon_);
  }
  if (carried_) Carry(carried_, point);
  return true;
}

bool TMG11Window::OnMouseUp(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseUp(point);
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown()) return true;
  for (auto& key : keys_) key->OnMouseUp(point.x, point.y);
  return true;
}

// Moves any state ordered before kHandleTurning to kHandleTurning, so Update turns the handle and
// the win follows. The card is hidden, and whatever is carried is let go where it is.
void TMG11Window::SetGameWin() {
  if (MiniGameTutor_t* tutor = GetTutor()) tutor->FinishCurrentStep();
  if (machineState_ < kHandleTurning) machineState_ = kHandleTurning;
  Show(card_, false);
  carried_ = nullptr;
  winRequested_ = true;
}

// The pivot is measured from the handle's top-left corner. The draw position and the origin are
// both offset by it, so the handle rotates by its angle about that point.
void TMG11Window::DrawHandle() {
  if (!handle_ || !handle_->image.IsValid() || !handle_->visible) return;
  const TVec2 position(float(handle_->screenRect.left) + handlePivotX_, float(handle_->screenRect.top) + handlePivotY_);
  TDrawParams params(position, handle_->alpha, 1.0f, TDrawParams::kUseOrigin);
  params.origin = TVec2(handlePivotX_, handlePivotY_);
  if (handle_->angle != 0) params.transform = MultiplyLinearPart(params.transform, MakeRotationXform(handle_->angle));
  handle_->image.Draw(params);
}

void TMG11Window::Draw() {
  TRenderer* renderer = PeekRenderer();
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  if (background_) background_->DrawAt(0, 0, 1, 1, 0, 8);
  for (auto& key : keys_) key->Render();
  for (PictSmall_t* picture : {lampGreen_, lampRed_, paper_, card_, cardInSlot_, paperMark_}) {
    if (picture) picture->Draw(0, 0);
  }
  DrawHandle();
  for (auto& part : revealParts_) part->Draw(0, 0);
  DrawCommonUnderOverlay(true);
  // Over the tutor: what the player carries stays on top of everything but the overlay.
  for (PictSmall_t* icon : {paperIcon_, cardIcon_}) {
    // The carried icon is skipped here and drawn after the other one, so it stays on top.
    if (icon && icon != carried_) icon->Draw(0, 0);
  }
  if (carried_) carried_->Draw(0, 0);
  DrawCommonOverlay();
  if (began) renderer->End2d();
}
