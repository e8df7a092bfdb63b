/*
 * Runs the letters game from a level XML file. LoadLevel fills destinations_ and letters_ and
 * pairs them by the code point taken from each picture name. OnMouseDown works as a two-click
 * carry: the first click picks up a letter at home, and the second either puts it on a matching
 * empty destination or sends it home. Update fades the filled destinations with a fixed step per
 * call, checks for completion, counts winCounter_ down, shows the win message and then closes the
 * game. Draw paints the carried letter last, so it lies on top.
 */
#include "game/minigames/mg02window.h"

#include <cstring>

#include "core/base/drawparams.h"
#include "core/base/utf8.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/windows/windowmanager.h"
#include "game/data/xmldocs.h"
#include "game/minigames/minigamelevel.h"
#include "game/host/gamehost.h"

namespace {

// Positions are truncated to whole pixels. Without a picture the box has zero size at pos.
TPixelRect BoxAt(const TVec2& pos, const std::shared_ptr<TTexture>& picture) {
  const int32_t x = int32_t(pos.x), y = int32_t(pos.y);
  const int32_t w = picture ? picture->GetWidth() : 0, h = picture ? picture->GetHeight() : 0;
  return TPixelRect(x, y, x + w, y + h);
}

// A null picture draws nothing, so a missing texture only leaves a gap.
void DrawPicture(const std::shared_ptr<TTexture>& picture, const TVec2& pos, float alpha) {
  if (picture) picture->DrawAt(pos.x, pos.y, alpha, 1.0f, 0.0f, TDrawParams::kUseOrigin);
}

// A required number: logged and defaulted when missing.
float RequiredFloat(const TiXmlElement* common, const char* name, float fallback) {
  float value = fallback;
  if (!ReadFloatAttr(common, name, value)) {
    LogPrintf("ERROR: MG02Window: \"Common\"@\"%s\" is missing; %g is used", name, double(fallback));
    // Set again so the result is exactly the fallback, whatever the failed read did to value.
    value = fallback;
  }
  return value;
}

}  // namespace

// Example: "dest_a.png" with mark '_' gives found 4, at 5, and returns 'a'. With no mark, at is 0,
// so the first character is used. "x_" returns 0 because at equals the size.
uint32_t MG02LetterFromName(const std::string& name, char mark) {
  const size_t found = name.find(mark);
  const size_t at = found == std::string::npos ? 0 : found + 1;
  if (at >= name.size()) return 0;
  const int length = Utf8SequenceLength(static_cast<unsigned char>(name[at]));
  // A bad lead byte, or a sequence that would run past the end, gives back the raw byte instead of
  // a decoded code point.
  if (length <= 0 || at + size_t(length) > name.size()) return static_cast<unsigned char>(name[at]);
  return Utf8DecodeChar(name.c_str() + at);
}

TClassId TMG02Window::ClassId() {
  // Built once, with TWindow as the parent class and a factory that makes a TMG02Window.
  static const TClassDescriptor descriptor{"TMG02Window", TWindow::ClassId(), &MakeInstance<TWindow, TMG02Window>};
  return &descriptor;
}

TMG02Window::TMG02Window() : TMiniGameWidget("MG02Window") { infoRetryRestarts_ = true; }

TMG02Window::~TMG02Window() = default;

TSharedString TMG02Window::LevelXmlPath(int32_t level) {
  return TSharedString::Printf("assets/minigame2_%d.xml", int(level));
}

void TMG02Window::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  PublishGameScriptFunctions();
  Animate(16, true, true, false);
  // Must come before SetCursor, because mainCursor_ is only read from the level file inside
  // LoadLevel.
  RestartGame(true);
  SetCursor(mainCursor_);
  waitForStart_ = false;
  hintEnabled_ = false;
  SetSkipState(0);
}

// A partial restart keeps the letters where they are and only clears the win and message flags.
void TMG02Window::RestartGame(bool full) {
  if (full) LoadLevel();
  won_ = false;
  messageShown_ = false;
  FitToDisplay();
}

void TMG02Window::LoadLevel() {
  gameXmlPath_ = LevelXmlPath(CurrentMiniGameLevel);
  destinations_.clear();
  letters_.clear();
  // Reset along with the lists so a reload never keeps an index into the old letters_.
  carried_ = -1;
  // Through the file layer, so packed data is found too.
  TiXmlDocument document;
  const bool read = LoadXmlFile(document, gameXmlPath_);
  if (!read) LogPrintf("ERROR: MG02Window: cannot read \"%s\"", gameXmlPath_.CStr());
  const TiXmlElement* root = document.RootElement();
  const TiXmlElement* common = root ? root->FirstChildElement("Common") : nullptr;
  const TSharedString back = ReadTextAttr(common, "back");
  if (back.IsEmpty()) LogPrintf("ERROR: MG02Window: \"Common\"@\"back\" is missing");
  // A missing background stays null and is simply not drawn.
  background_ = back.IsEmpty() ? nullptr : TTexture::Get(back, 0);
  mainCursor_ = ReadTextAttr(common, "mainCursor");
  secondCursor_ = ReadTextAttr(common, "secondCursor");
  if (mainCursor_.IsEmpty()) mainCursor_ = GetDefaultCursorName();
  if (secondCursor_.IsEmpty()) secondCursor_ = GetDefaultCursorName();
  // The countdown loses frameStep_ (0.016) per Update. With 0.5 it drops below 0 on the 32nd
  // update after the win, since 0.5 / 0.016 = 31.25.
  winCounter_ = RequiredFloat(common, "win_counter", 0.5f);
  fadeTime_ = RequiredFloat(common, "DestLetterEffTime", 1.0f);
  const TSharedString image = ReadTextAttr(common, "GenderLettersImg");
  if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
  const TSharedString label = ReadTextAttr(common, "strPanelText");
  if (!label.IsEmpty()) panelTextString_ = GetGameHost().GetString(label);

  // Gives the first "Item" under the named list, or null when the root or the list is missing, so
  // the loops below then run zero times.
  auto items = [root](const char* list) {
    const TiXmlElement* parent = root ? root->FirstChildElement(list) : nullptr;
    return parent ? parent->FirstChildElement("Item") : nullptr;
  };
  for (const TiXmlElement* e = items("DestLetters"); e; e = e->NextSiblingElement("Item")) {
    MG02DestLetter_t dest;
    const TSharedString name = ReadTextAttr(e, "name");
    dest.picture = TTexture::Get(name, 0);
    ReadFloatAttr(e, "x", dest.pos.x);
    ReadFloatAttr(e, "y", dest.pos.y);
    // Destinations take the letter after '_', and home letters the one after '/'. OnMouseDown
    // compares these code points.
    dest.letter = MG02LetterFromName(name.CStr(), '_');
    dest.box = BoxAt(dest.pos, dest.picture);
    destinations_.push_back(dest);
  }
  for (const TiXmlElement* e = items("SrcLetters"); e; e = e->NextSiblingElement("Item")) {
    MG02SrcLetter_t letter;
    const TSharedString name = ReadTextAttr(e, "name");
    letter.picture = TTexture::Get(name, 0);
    ReadFloatAttr(e, "x", letter.home.x);
    ReadFloatAttr(e, "y", letter.home.y);
    letter.pos = letter.home;
    letter.letter = MG02LetterFromName(name.CStr(), '/');
    // The box is computed once from home. A letter is only picked up while it is at home, so the
    // box is never needed anywhere else.
    letter.box = BoxAt(letter.home, letter.picture);
    letters_.push_back(letter);
  }
  // Without letters the word would count as done at once.
  if (!read || destinations_.empty() || letters_.empty()) MarkUnplayable();
  AddNamedSound("put", "audio/sfx/mg02/letter1.ogg");
  AddNamedSound("puterr", "audio/sfx/mg02/letterErr.ogg");
  AddNamedSound("get", "audio/sfx/mg02/letterget.ogg");
}

// Only destinations that have fully faded (state 2) count. Once won_ is set this returns false, so
// the win is detected only once.
bool TMG02Window::IsComplete() const {
  if (won_) return false;
  for (const MG02DestLetter_t& dest : destinations_) {
    if (dest.state != 2) return false;
  }
  return true;
}

void TMG02Window::SetGameWin() {
  if (MiniGameTutor_t* tutor = GetTutor()) tutor->FinishCurrentStep();
  for (MG02DestLetter_t& dest : destinations_) {
    // Unfinished destinations start fading, so IsComplete turns true only after fadeTime_ has
    // passed.
    if (dest.state != 2) dest.state = 1;
  }
  // Every letter is marked as put, so none is drawn or can be picked up, not even one being
  // carried.
  for (MG02SrcLetter_t& letter : letters_) letter.state = 2;
}

void TMG02Window::Follow(const TPixelPoint& point) {
  MG02SrcLetter_t& letter = letters_[size_t(carried_)];
  // Centres the letter's box on the pointer. A 40 by 60 box at point (100, 100) gets pos (80, 70).
  letter.pos = TVec2(float(point.x - letter.box.Width() / 2), float(point.y - letter.box.Height() / 2));
}

bool TMG02Window::OnMouseDown(const TPixelPoint& point) {
  // Input waits while paused, as for every mini-game.
  if (won_ || messageShown_ || IsPaused()) return true;
  MiniGameTutor_t* tutor = GetTutor();
  // An open tutor window gets the first claim on the click.
  if (tutor && tutor->IsWindowShown() && tutor->OnMouseDown(point)) return true;
  if (carried_ < 0) {
    // When letters overlap, the earliest one in list order is taken.
    for (size_t i = 0; i < letters_.size(); ++i) {
      if (letters_[i].state != 0 || !letters_[i].box.Contains(point)) continue;
      carried_ = int32_t(i);
      letters_[i].state = 1;
      Follow(point);
      PlayNamedSound("get");
      break;
    }
  } else {
    MG02SrcLetter_t& letter = letters_[size_t(carried_)];
    MG02DestLetter_t* accepting = nullptr;
    for (MG02DestLetter_t& dest : destinations_) {
      // The first destination that is empty, lies under the click and shows the same code point
      // takes the letter.
      if (dest.state == 0 && dest.box.Contains(point) && dest.letter == letter.letter) {
        accepting = &dest;
        break;
      }
    }
    if (accepting) {
      letter.state = 2;
      accepting->state = 1;
      // Zero-filled so the encoded character is terminated. A code point needs at most 4 bytes.
      char text[8] = {};
      Utf8EncodeChar(letter.letter, text);
      LogPrintf("MG02Window: '%s' put in place", text);
      PlayNamedSound("put");
    } else {
      // Any other second click, including one on empty field, sends the letter home.
      letter.state = 0;
      letter.pos = letter.home;
      PlayNamedSound("puterr");
    }
    carried_ = -1;
  }
  TMiniGameWidget::OnMouseDown(point);
  return true;
}

bool TMG02Window::OnMouseUp(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseUp(point);
  return true;
}

bool TMG02Window::OnMouseMove(const TPixelPoint& point) {
  if (won_ || messageShown_) return true;
  // The carried letter follows the pointer only when UpdateGameCursor returns false.
  if (!UpdateGameCursor(point, mainCursor_, secondCursor_, {1, 1}) && carried_ >= 0) Follow(point);
  return true;
}

bool TMG02Window::Update() {
  // The fades and the countdown go on while paused: the message waits for
  // the window anyway.
  TMiniGameWidget::Update();
  if (IsUnplayable()) return true;
  // Moving the skip state on to 2 makes the forced win run once.
  if (GetSkipState() == 1) {
    SetGameWin();
    SetSkipState(2);
  }
  if (!won_) won_ = IsComplete();
  if (won_) winCounter_ -= frameStep_;
  for (MG02DestLetter_t& dest : destinations_) {
    if (dest.state != 1) continue;
    dest.time += frameStep_;
    // The fade is linear. With fadeTime_ 1.0, time 0.5 gives alpha 0.5, and the state becomes 2
    // after 63 updates. With a zero fadeTime_, alpha is 0 and the state becomes 2 on the first
    // update.
    dest.alpha = fadeTime_ > 0 ? std::max(0.0f, 1.0f - dest.time / fadeTime_) : 0.0f;
    if (dest.time > fadeTime_) dest.state = 2;
  }
  if (!messageShown_) {
    if (won_ && winCounter_ < 0) {
      const TSharedString label = TSharedString::Printf("minigameWinMsg2_%d", int(CurrentMiniGameLevel));
      // If the message cannot be shown yet, it is tried again on the next update.
      if (ShowWinMessage(label)) {
        messageShown_ = true;
        LogPrintf("MG02Window: level %d won", int(CurrentMiniGameLevel));
      }
    }
  } else {
    // Every update after the message is shown calls CloseGame.
    CloseGame();
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void TMG02Window::Draw() {
  TRenderer* renderer = PeekRenderer();
  // 2D is begun only when it is not already active, and ended below only if begun here, so a
  // caller's 2D pass stays open.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  DrawPicture(background_, TVec2(0, 0), 1.0f);
  for (const MG02DestLetter_t& dest : destinations_) {
    // Fading destinations use their alpha, and finished ones disappear.
    if (dest.state != 2) DrawPicture(dest.picture, dest.pos, dest.alpha);
  }
  for (size_t i = 0; i < letters_.size(); ++i) {
    // The carried letter is left out here and drawn last, so it lies on top.
    if (int32_t(i) != carried_ && letters_[i].state == 0) DrawPicture(letters_[i].picture, letters_[i].pos, 1.0f);
  }
  // The state check hides a letter that SetGameWin marked as put while it was being carried.
  if (carried_ >= 0 && letters_[size_t(carried_)].state != 2) {
    DrawPicture(letters_[size_t(carried_)].picture, letters_[size_t(carried_)].pos, 1.0f);
  }
  DrawCommon(true);
  if (began) renderer->End2d();
}
