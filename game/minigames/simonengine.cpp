/*
 * A Simon-style memory game: the window lights a tune of buttons and the player clicks them back.
 * Each tune repeated correctly lights the next signal lamp, and once every lamp is lit the final
 * animations and the win message follow. LoadData builds the button, lamp, action and animation
 * sprites and the sound slots from the level's XML. SimonSequence_t holds the tune and the
 * player's input, and grows or replaces the tune according to its random type. Update runs the
 * rounds on four clocks: a lit note, the gap between notes, the wait after an answer, and the
 * delay before the win message. Press judges each click.
 */
#include "game/minigames/simonengine.h"

#include <cmath>
#include <string>

#include "core/files/log.h"
#include "core/files/xmlnode.h"
#include "core/script/animatedsprite.h"
#include "core/graphics/animatedtexture.h"
#include "core/graphics/renderer.h"
#include "core/graphics/sprite.h"
#include "core/graphics/texture.h"
#include "core/runtime/gamestate.h"
#include "core/runtime/platform.h"
#include "core/runtime/timesource.h"
#include "core/sound/sound.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"
#include "game/data/xmldocs.h"
#include "game/host/gamehost.h"
#include "game/sound/effectsound.h"
#include "game/util/scriptglobals.h"

namespace {

// These are milliseconds compared against the clocks in Update: how long a note stays lit, the gap
// between notes, the wait after an answer before the next tune, and the final animation before the
// win message.
constexpr uint32_t kSignalMs = 500;
constexpr uint32_t kGapMs = 500;
constexpr uint32_t kPauseMs = 2000;
constexpr uint32_t kFinalMs = 2000;
const char* const kSimonXmlPath = "assets/simon/simon.xml";
// These are slots in sounds_: three fixed effects come first, then button i's sound sits at slot 3
// + i.
enum : size_t { kErrorSound = 0, kSuccessSound = 1, kFinalSound = 2, kFirstButtonSound = 3 };

int ScriptSimonBeginGame(qxlua::lua_State*, void* object) {
  static_cast<TSimonEngine*>(object)->BeginGame();
  return 0;
}

int ScriptReplay(qxlua::lua_State*, void* object) {
  static_cast<TSimonEngine*>(object)->Replay();
  return 0;
}

// The first `count` attribute values of a node, whatever their names.
std::vector<std::string> Positional(const TXmlNode& node, size_t count) {
  std::vector<std::string> values;
  for (size_t i = 0; i < count && i < node.GetAttributeCount(); ++i) values.push_back(node.GetAttributeAt(i).value);
  // Pads the result with empty strings, so a short element still yields count values and v[3] can
  // always be read.
  values.resize(count);
  return values;
}

// Coordinates go through DataInt, so they are whole numbers widened to float.
float ToFloat(const std::string& text) { return float(DataInt(text.c_str())); }

}  // namespace

void SimonSequence_t::Make(int32_t buttons, const std::function<double()>& draw) {
  // Type 1 draws a fresh tune of stepCount notes each time. Other types keep the tune and append
  // stepCount notes to it.
  if (randomType == 1) sequence.clear();
  input.clear();
  if (buttons <= 0) return;
  for (int32_t i = 0; i < stepCount; ++i) {
    const double u = draw();
    // Notes run from 1 to buttons, and the min keeps u = 1.0 in range. Example: with 4 buttons, u
    // = 0.6 gives floor(2.4) = 2, which is note 3.
    sequence.push_back(1 + std::min(int32_t(std::floor(u * double(buttons))), buttons - 1));
  }
}

void SimonSequence_t::OnCorrect(int32_t combinationsDone) {
  // Press calls this after raising combinationsDone_. Type 1 tunes therefore grow by one note per
  // success, except after the fifth and sixth, which keep their length.
  if (randomType == 1 && combinationsDone != 5 && combinationsDone != 6) ++stepCount;
}

void SimonSequence_t::OnError() {
  // Type 2 drops the missed tune's newest note. The next Make replaces it with a fresh one, and
  // the earlier notes stay.
  if (randomType == 2 && !sequence.empty()) sequence.pop_back();
}

void SimonSequence_t::OnBegin() {
  if (randomType == 2) sequence.clear();
  // BeginGame calls this before the first Make, so every game opens with a one-note tune.
  stepCount = 1;
}

int32_t SimonSequence_t::Check() const {
  const size_t shorter = std::min(input.size(), sequence.size());
  for (size_t i = 0; i < shorter; ++i) {
    if (input[i] != sequence[i]) return -1;
  }
  // Returns -1 at the first wrong note, 0 while the input is a correct but shorter prefix, and 1
  // when it matches in full.
  return input.size() == sequence.size() ? 1 : 0;
}

TClassId TSimonEngine::ClassId() {
  static const TClassDescriptor descriptor{"TSimonEngine", TWindow::ClassId(), &MakeInstance<TWindow, TSimonEngine>};
  return &descriptor;
}

TSimonEngine::TSimonEngine() : TMiniGameWidget("SimonEngine") {
  assets_.autoLoad = true;
  buttonsLayer_ = TSprite::Create(0);
  signalsLayer_ = TSprite::Create(0);
  actionsLayer_ = TSprite::Create(0);
  animationsLayer_ = TSprite::Create(0);
  random_.Seed(GetFrameworkTime());
  BindScriptGlobal("BeginGame", this, &ScriptSimonBeginGame);
  BindScriptGlobal("Replay", this, &ScriptReplay);
}

TSimonEngine::~TSimonEngine() {
  UnbindScriptGlobal("BeginGame", this);
  UnbindScriptGlobal("Replay", this);
  ClearGameOverMark();
}

void TSimonEngine::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  TXmlNode document;
  // With no readable data, LoadData is skipped and the game has no buttons. The FileScope tags
  // numbers logged while reading with the file's name.
  if (const TXmlNode* main = LoadGameData(style, document)) {
    const datanumber::FileScope numbers(GameDataName());
    LoadData(*main);
  }
  gameXmlPath_ = kSimonXmlPath;
  hintEnabled_ = false;
  Animate(15, true, true, false);
  if (TModalWindow* modal = GetModalParent()) modal->SetFocusChild(this);
}

void TSimonEngine::PostInit(const TWindowStyle& style) {
  TMiniGameWidget::PostInit(style);
  // A game that has already started begins its first tune at once; otherwise it waits for the
  // tutor to end.
  if (IsStarted()) {
    RestartGame(false);
  } else {
    startOnTutorEnd_ = true;
  }
}

bool TSimonEngine::LoadData(const TXmlNode& main) {
  if (const TXmlNode* common = main.GetChild("Common")) {
    // The room behind the buttons, drawn over the whole field first.
    const TSharedString back = common->GetAttribute("back");
    if (!back.IsEmpty()) background_ = TTexture::Get(back, 0);
    const TSharedString image = common->GetAttribute("GenderLettersImg");
    if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
    const TSharedString label = common->GetAttribute("strPanelText");
    if (!label.IsEmpty()) panelTextString_ = GetGameHost().GetString(label);
  }
  TSharedString folder;
  // The three fixed slots exist before Settings is read, so the fixed-sound indexes stay in range
  // even when Settings is missing. Button sounds are appended after them.
  sounds_.assign(kFirstButtonSound, nullptr);
  if (const TXmlNode* settings = main.GetChild("Settings")) {
    sounds_[kErrorSound] = LoadEffectSound(settings->GetAttribute("errors"));
    sounds_[kSuccessSound] = LoadEffectSound(settings->GetAttribute("happy_end"));
    sounds_[kFinalSound] = LoadEffectSound(settings->GetAttribute("final_sound"));
    // A positive number_combinations caps how many Signal lamps are read; zero or less keeps them
    // all.
    numberCombinations_ = DataInt(settings->GetAttribute("number_combinations").CStr(), "number_combinations");
    folder = settings->GetAttribute("sourcefolder");
    sequence_.randomType = DataInt(settings->GetAttribute("random_type").CStr(), "random_type");
  } else {
    LogPrintf("ERROR: SimonEngine: no \"Settings\" element");
  }
  auto sprite = [&folder](const std::string& picture, const std::string& x, const std::string& y) {
    auto made = TSprite::Create(0);
    TSharedString name = folder;
    name += TSharedString(picture.c_str());
    made->SetTexture(TTexture::Get(name, 0));
    made->params.transform.row[2] = TVec3{ToFloat(x), ToFloat(y), 1};
    return made;
  };
  if (const TXmlNode* pictures = main.GetChild("Pictures")) {
    for (size_t i = 0; i < pictures->GetChildCount(); ++i) {
      const std::vector<std::string> v = Positional(*pictures->GetChildAt(i), 4);
      buttons_.push_back(sprite(v[0], v[1], v[2]));
      buttonsLayer_->AddChild(buttons_.back());
      // Each button keeps its slot even when its sound is missing.
      sounds_.push_back(LoadEffectSound(TSharedString(v[3].c_str())));
    }
  }
  if (buttons_.empty()) LogPrintf("ERROR: SimonEngine: \"Pictures\" gives no buttons; the game cannot start");
  if (const TXmlNode* lamps = main.GetChild("Signal")) {
    for (size_t i = 0; i < lamps->GetChildCount(); ++i) {
      // The lamp count is the number of tunes the player must repeat to win.
      if (numberCombinations_ > 0 && int32_t(i) >= numberCombinations_) break;
      const std::vector<std::string> v = Positional(*lamps->GetChildAt(i), 3);
      signals_.push_back(sprite(v[0], v[1], v[2]));
      signals_.back()->SetVisible(false);
      signalsLayer_->AddChild(signals_.back());
    }
  }
  if (signals_.empty()) LogPrintf("WARNING: SimonEngine: no \"Signal\" lamps: one combination wins");
  if (const TXmlNode* actions = main.GetChild("Action")) {
    for (size_t i = 0; i < actions->GetChildCount(); ++i) {
      const std::vector<std::string> v = Positional(*actions->GetChildAt(i), 3);
      actions_.push_back(sprite(v[0], v[1], v[2]));
      actions_.back()->SetVisible(false);
      actionsLayer_->AddChild(actions_.back());
    }
  }
  if (const TXmlNode* list = main.GetChild("Animation")) {
    for (size_t i = 0; i < list->GetChildCount(); ++i) {
      const std::vector<std::string> v = Positional(*list->GetChildAt(i), 3);
      TSharedString name = folder;
      name += TSharedString(v[0].c_str());
      auto texture = assets_.GetAnimatedTexture(name);
      // A missing animation is skipped rather than kept as an empty entry.
      if (!texture) continue;
      auto animation = TAnimatedSprite::Create(0);
      animation->SetTexture(texture);
      animation->params.transform.row[2] = TVec3{ToFloat(v[1]), ToFloat(v[2]), 1};
      animations_.push_back(animation);
      animationsLayer_->AddChild(animation);
    }
  }
  return !buttons_.empty();
}

void TSimonEngine::SetButtonLit(int32_t index, bool lit) {
  if (index < 0 || size_t(index) >= buttons_.size()) return;
  const TSharedString name =
      TSharedString::Printf(lit ? "simon/buttons/button_%i_" : "simon/buttons/button_%i", int(index + 1));
  // The lit picture is the button's name with a trailing underscore; index 0 lit gives
  // simon/buttons/button_1_. If that texture is absent the picture stays as it is, but litButton_
  // still changes.
  if (auto texture = assets_.GetTexture(name)) buttons_[size_t(index)]->SetTexture(texture);
  if (lit) {
    litButton_ = index;
  } else if (litButton_ == index) {
    litButton_ = -1;
  }
}

void TSimonEngine::HideSignals() {
  for (auto& lamp : signals_) lamp->SetVisible(false);
}

void TSimonEngine::HideActions() {
  for (auto& action : actions_) action->SetVisible(false);
}

void TSimonEngine::ShowAction(int32_t index) {
  HideActions();
  // At most one action sprite shows at a time; Press uses 0 for an error and 1 for a success.
  if (index >= 0 && size_t(index) < actions_.size()) actions_[size_t(index)]->SetVisible(true);
}

void TSimonEngine::MakeSequence() {
  sequence_.Make(int32_t(buttons_.size()), [this] { return random_.NextDouble(); });
  playPosition_ = 0;
}

void TSimonEngine::BeginGame() {
  if (buttons_.empty()) {
    LogPrintf("ERROR: SimonEngine: a game without buttons cannot begin");
    return;
  }
  HideSignals();
  HideActions();
  // OnBegin must run before MakeSequence, so that the first tune is built from the reset step
  // count.
  sequence_.OnBegin();
  MakeSequence();
  // These flags put Update into the demonstration with a note due. Input stays closed until the
  // tune ends.
  readyForSignal_ = true;
  demonstrating_ = true;
  acceptingInput_ = false;
  final_ = false;
  combinationsDone_ = 0;
  inputGiven_ = false;
}

void TSimonEngine::RestartGame(bool) { BeginGame(); }

void TSimonEngine::StartFinal() {
  readyForSignal_ = false;
  final_ = true;
  for (auto& animation : animations_) animation->Play("DoAnim");
  RestartClock(finalClock_);
  PlayEffectSound(sounds_[kFinalSound]);
}

void TSimonEngine::SetGameWin() {
  acceptingInput_ = false;
  demonstrating_ = false;
  StartFinal();
}

bool TSimonEngine::Press(int32_t index) {
  // Button sounds follow the fixed slots; a button with no loaded slot stays silent.
  const size_t soundSlot = kFirstButtonSound + size_t(index);
  if (soundSlot < sounds_.size()) PlayEffectSound(sounds_[soundSlot]);
  pressed_ = true;
  pressedButton_ = index;
  SetButtonLit(index, true);
  inputGiven_ = true;
  // Tune notes are 1-based, so button index 0 is note 1.
  sequence_.input.push_back(index + 1);
  const int32_t check = sequence_.Check();
  if (check < 0) {
    PlayEffectSound(sounds_[kErrorSound]);
    lastResult_ = 0;
    ShowAction(0);
    inputGiven_ = false;
    demonstrating_ = false;
    RestartClock(pauseClock_);
    acceptingInput_ = false;
    // After kPauseMs, Update sets makeSequencePending_ and shows a tune again. Returning false
    // stops OnMouseDown from pressing any overlapping buttons.
    sequence_.OnError();
    return false;
  }
  if (check == 0) return true;
  PlayEffectSound(sounds_[kSuccessSound]);
  lastResult_ = 1;
  ShowAction(1);
  // Lights this tune's lamp before the count rises. Example with 3 lamps: successes 1 and 2 light
  // lamps 0 and 1 and then wait; success 3 lights lamp 2, brings the count to 3 and starts the
  // final. With no lamps, the first success starts the final.
  if (size_t(combinationsDone_) < signals_.size()) signals_[size_t(combinationsDone_)]->SetVisible(true);
  ++combinationsDone_;
  acceptingInput_ = false;
  sequence_.OnCorrect(combinationsDone_);
  if (size_t(combinationsDone_) < signals_.size()) {
    RestartClock(pauseClock_);
  } else {
    StartFinal();
  }
  return true;
}

bool TSimonEngine::OnMouseDown(const TPixelPoint& point) {
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown() && tutor->OnMouseDown(point)) return true;
  TMiniGameWidget::OnMouseDown(point);
  // The click that ends a pause is no press.
  if (IsPaused() || !acceptingInput_ || demonstrating_) return true;
  // Overlapping buttons each count, in order, until an error ends the attempt.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // A false return from Press ends the loop, so buttons hit after an error in the same click are
    // not counted.
    if (buttons_[i]->HitTest(point, TDrawParams(), hitThreshold_, -1) && !Press(int32_t(i))) break;
  }
  return true;
}

bool TSimonEngine::OnMouseUp(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseUp(point);
  if (pressed_) {
    SetButtonLit(pressedButton_, false);
    pressed_ = false;
  }
  return true;
}

bool TSimonEngine::Update() {
  // The base's answer is dropped and true is always returned, so the animation task keeps running.
  TMiniGameWidget::Update();
  if (IsPaused() || IsUnplayable()) return true;
  // Skip state 1 wins once; setting state 2 keeps it from firing again.
  if (GetSkipState() == 1) {
    SetGameWin();
    SetSkipState(2);
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  // The pause clock sets this at the end of an earlier Update. Building the tune here, before the
  // demonstration block, makes the new tune and playPosition_ ready before any note lights.
  if (makeSequencePending_) {
    MakeSequence();
    makeSequencePending_ = false;
  }
  if (demonstrating_) {
    if (readyForSignal_) {
      HideActions();
      // A zero reading on signalClock_ is taken to mean no note is showing, so the note at
      // playPosition_ is lit.
      if (signalClock_.GetTime() == 0) lightNow_ = true;
      if (lightNow_ && playPosition_ < sequence_.sequence.size()) {
        const int32_t button = sequence_.sequence[playPosition_];
        SetButtonLit(button - 1, true);
        lightNow_ = false;
        signalClock_.Start();
        if (playPosition_ == 0) ++tunesShown_;
        LogPrintf("SimonEngine: tune %d, note %d of %d: button %d", int(tunesShown_), int(playPosition_ + 1),
                  int(sequence_.sequence.size()), int(button));
      }
      // Example: a two-note tune shows note 1 for 500 ms, waits 500 ms on gapClock_, shows note 2
      // for 500 ms, then hands the turn to the player.
      if (signalClock_.GetTime() > kSignalMs) {
        signalClock_.Stop();
        RestartClock(gapClock_);
        if (playPosition_ < sequence_.sequence.size()) SetButtonLit(sequence_.sequence[playPosition_] - 1, false);
        readyForSignal_ = false;
        ++playPosition_;
        if (playPosition_ >= sequence_.sequence.size()) {
          demonstrating_ = false;
          acceptingInput_ = true;
          LogPrintf("SimonEngine: tune %d shown, the player's turn", int(tunesShown_));
        }
      }
    }
    // This check lies inside demonstrating_, so the gap clock restarted after a tune's last note
    // keeps running through the answer and the pause. At the next tune its time is already past
    // kGapMs, and readyForSignal_ turns true at once.
    if (gapClock_.GetTime() > kGapMs) {
      gapClock_.Stop();
      readyForSignal_ = true;
    }
  }
  // This runs outside demonstrating_: once the wait after an answer ends, the next Update builds a
  // new tune and shows it.
  if (pauseClock_.GetTime() > kPauseMs) {
    pauseClock_.Stop();
    makeSequencePending_ = true;
    demonstrating_ = true;
  }
  if (final_) {
    // When an earlier Update has set winShown_, this Update goes to CloseGame.
    if (winShown_) {
      CloseGame();
    } else if (finalClock_.GetTime() > kFinalMs && ShowWinMessage("minigameSimonWinMsg")) {
      // The clock stops only once the message shows, so a refused message is asked again.
      finalClock_.Stop();
      winShown_ = true;
      LogPrintf("SimonEngine: won");
    }
  }
  return true;
}

void TSimonEngine::Draw() {
  TRenderer* renderer = PeekRenderer();
  // Opens a 2D pass only when none is open, and closes only a pass it opened itself.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  if (background_) background_->DrawAt(0, 0, 1.0f, 1.0f, 0.0f, TDrawParams::kUseOrigin);
  const TDrawParams none;
  buttonsLayer_->Draw(none);
  signalsLayer_->Draw(none);
  actionsLayer_->Draw(none);
  // Drawing runs back to front: room, buttons, lamps and action sprites, then the final
  // animations, then the shared pane and tutor on top.
  if (final_) animationsLayer_->Draw(none);
  DrawCommon(true);
  if (began) renderer->End2d();
}
