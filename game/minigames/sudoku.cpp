/*
 * Runs a four-quarter rotating puzzle. Init loads the layout, sounds and figure pictures through
 * LoadData, then NewGame shuffles the board and BuildQuarterSprites gives each quarter one figure
 * sprite per cell. A click turns the board's values at once, and Update then rotates that
 * quarter's sprite in small timed steps. SetGameWin instead turns every quarter by its remaining
 * turns, together. Once the board is solved, Solved starts the door clock: after a wait the board
 * fades into the open door, and the win message is shown. The update after the message closes the
 * game.
 */
#include "game/minigames/sudoku.h"

#include <cmath>
#include <string>

#include "core/files/log.h"
#include "core/files/xmlnode.h"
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
#include "game/ui/animbutton.h"
#include "game/host/gamehost.h"

namespace {

// A quarter turn in radians. A click turn advances kClickStep every kClickStepMs, and a solve turn
// advances kSolveStep every kSolveStepMs.
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kClickStep = 0.05f;
constexpr float kSolveStep = 0.15707964f;
constexpr uint32_t kClickStepMs = 10;
constexpr uint32_t kSolveStepMs = 30;
constexpr uint32_t kDoorWaitMs = 3000;
const char* const kSudokuXmlPath = "assets/sudoku/sudoku.xml";

// The first `count` attribute values of a node in document order.
bool PositionalAttributes(const TXmlNode& node, size_t count, std::string* out) {
  if (node.GetAttributeCount() < count) return false;
  for (size_t i = 0; i < count; ++i) out[i] = node.GetAttributeAt(i).value;
  return true;
}

float IntAttribute(const TXmlNode& node, const char* name) {
  return float(DataInt(node.GetAttribute(name).CStr(), name));
}

// A value that is not positive falls back to 3000, the same as the header's defaults for doorTime_
// and afterDoorTime_.
int32_t TimeAttribute(const TXmlNode& node, const char* name) {
  const int32_t value = DataInt(node.GetAttribute(name).CStr(), name);
  return value > 0 ? value : 3000;
}

// Sets only the translation row, so a rotation already in the transform is kept.
void PlaceSprite(TSprite& sprite, float x, float y) {
  sprite.params.transform.row[2] = TVec3{x, y, 1};
}

TXform3x3 Turned(const TXform3x3& transform, float radians) {
  TXform3x3 result = transform;
  result.Rotate(radians);
  return result;
}

}  // namespace

// The descriptor registers TWindow as the parent and the factory that builds a TSudoku, created
// once on the first call.
TClassId TSudoku::ClassId() {
  static const TClassDescriptor descriptor{"TSudoku", TWindow::ClassId(), &MakeInstance<TWindow, TSudoku>};
  return &descriptor;
}

// The sprites are created empty here so that LoadData only has to set their textures and
// positions.
TSudoku::TSudoku() : TMiniGameWidget("Sudoku") {
  figures_.autoLoad = true;
  openDoorSprite_ = TSprite::Create(0);
  boardSprite_ = TSprite::Create(0);
  buttonsLayer_ = TSprite::Create(0);
  quartersLayer_ = TSprite::Create(0);
  for (size_t k = 0; k < 4; ++k) {
    buttonSprites_[k] = TSprite::Create(0);
    quarterSprites_[k] = TSprite::Create(0);
  }
}

TSudoku::~TSudoku() {
  ClearGameOverMark();
}

// The order matters: the data must be loaded before NewGame, because BuildQuarterSprites reads
// figureTextures_ and cellOffsets_. Seeding from the framework time gives a different shuffle on
// each run.
void TSudoku::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  const TSharedString musicName = style.GetString("music", TSharedString());
  if (!musicName.IsEmpty()) music_ = TSound::Get(musicName, true, 1000);
  TXmlNode document;
  if (const TXmlNode* main = LoadGameData(style, document)) {
    const datanumber::FileScope numbers(GameDataName());
    LoadData(*main);
  }
  gameXmlPath_ = kSudokuXmlPath;
  hintEnabled_ = false;
  waitForStart_ = false;
  NewGame(GetFrameworkTime());
  Animate(15, true, true, false);
  if (TModalWindow* modal = GetModalParent()) modal->SetFocusChild(this);
}

bool TSudoku::LoadData(const TXmlNode& main) {
  bool ok = true;
  if (const TXmlNode* common = main.GetChild("Common")) {
    const TSharedString image = common->GetAttribute("GenderLettersImg");
    if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
    const TSharedString label = common->GetAttribute("strPanelText");
    if (!label.IsEmpty()) panelTextString_ = GetGameHost().GetString(label);
  }
  TSharedString folder;
  if (const TXmlNode* settings = main.GetChild("Settings")) {
    folder = settings->GetAttribute("sourcefolder");
    const TSharedString select = settings->GetAttribute("select");
    if (!select.IsEmpty()) select_ = TSound::Get(select, true, 1000);
    const TSharedString happy = settings->GetAttribute("happy_end");
    if (!happy.IsEmpty()) happyEnd_ = TSound::Get(happy, true, 1000);
  }
  // The texture named by the node's "name" attribute, prefixed with the Settings "sourcefolder".
  auto picture = [&folder](const TXmlNode& node) {
    TSharedString name = folder;
    name += node.GetAttribute("name");
    return TTexture::Get(name, 0);
  };
  // Turns the node's x and y into the centre that Draw passes to DrawAt, by adding half the
  // texture size. The halves use integer division: x 100 with width 201 gives 200. Without a
  // texture the point stays unchanged.
  auto corner = [](const TXmlNode& node, const std::shared_ptr<TTexture>& texture) {
    TVec2 centre{IntAttribute(node, "x"), IntAttribute(node, "y")};
    if (texture) {
      centre.x += float(texture->GetWidth() / 2);
      centre.y += float(texture->GetHeight() / 2);
    }
    return centre;
  };
  if (const TXmlNode* node = main.GetChild("Board")) {
    boardSprite_->SetTexture(picture(*node));
    PlaceSprite(*boardSprite_, IntAttribute(*node, "x"), IntAttribute(*node, "y"));
    // Both times are in milliseconds, compared against doorClock_ in Update.
    doorTime_ = TimeAttribute(*node, "openDoorTime");
    afterDoorTime_ = TimeAttribute(*node, "afterOpenDoorPauseTime");
  }
  if (const TXmlNode* node = main.GetChild("Background")) {
    background_ = picture(*node);
    backgroundCentre_ = corner(*node, background_);
  }
  if (const TXmlNode* node = main.GetChild("ForDoor")) {
    doorFrame_ = picture(*node);
    doorFrameCentre_ = corner(*node, doorFrame_);
  }
  if (const TXmlNode* node = main.GetChild("Board_open")) {
    openDoorSprite_->SetTexture(picture(*node));
    PlaceSprite(*openDoorSprite_, IntAttribute(*node, "x"), IntAttribute(*node, "y"));
    // Hidden until the door fade raises its alpha.
    openDoorSprite_->params.alpha = 0;
  }
  const TXmlNode* buttons = main.GetChild("Buttons");
  if (!buttons || buttons->GetChildCount() < 4) {
    LogPrintf("ERROR: Sudoku: \"Buttons\" needs four children");
    ok = false;
  } else {
    for (size_t k = 0; k < 4; ++k) {
      std::string values[3];
      // The first three attributes are read as picture, x and y, whatever their names. A child
      // with fewer attributes is skipped, so its quarter keeps an empty button.
      if (!PositionalAttributes(*buttons->GetChildAt(k), 3, values)) {
        LogPrintf("ERROR: Sudoku: button %d needs picture, x and y", int(k));
        ok = false;
        continue;
      }
      TSharedString name = folder;
      name += TSharedString(values[1 - 1].c_str());
      const float x = float(DataInt(values[1].c_str()));
      const float y = float(DataInt(values[2].c_str()));
      buttonSprites_[k]->SetTexture(TTexture::Get(name, 0));
      PlaceSprite(*buttonSprites_[k], x, y);
      buttonsLayer_->AddChild(buttonSprites_[k]);
      buttonSprites_[k]->SetVisible(true);
      // Each quarter's sprite sits at the same point as its button, and its figures are offset
      // from there by cellOffsets_.
      PlaceSprite(*quarterSprites_[k], x, y);
      quartersLayer_->AddChild(quarterSprites_[k]);
    }
  }
  const TXmlNode* coords = main.GetChild("Coords");
  if (!coords || coords->GetChildCount() < 4) {
    LogPrintf("ERROR: Sudoku: \"Coords\" needs four children");
    ok = false;
  } else {
    for (size_t k = 0; k < 4; ++k) {
      std::string values[2];
      // The two attributes are the x and y offsets of cell k+1 inside a quarter, used by
      // BuildQuarterSprites.
      if (!PositionalAttributes(*coords->GetChildAt(k), 2, values)) {
        ok = false;
        continue;
      }
      cellOffsets_[k] = TVec3{float(DataInt(values[0].c_str())),
                              float(DataInt(values[1].c_str())), 1};
    }
  }
  // Figure n is named "<folder>figure<n>" and is shown for cell value n.
  for (int32_t value = 1; value <= 4; ++value) {
    figureTextures_[size_t(value - 1)] =
        figures_.GetTexture(TSharedString::Printf("%sfigure%i", folder.CStr(), int(value)));
  }
  return ok;
}

// Clears every flag and clock-driven state, so a new game can start after a finished or
// interrupted one.
void TSudoku::NewGame(uint32_t seed) {
  random_.Seed(seed);
  inputEnabled_ = true;
  solving_ = false;
  doorPending_ = false;
  doorOpening_ = false;
  boardSprite_->SetVisible(true);
  buttonsLayer_->SetVisible(true);
  quartersLayer_->SetVisible(true);
  solveTurns_.fill(0);
  board_.Shuffle(random_);
  BuildQuarterSprites();
}

// Rebuilds all figure sprites from the board's values. Old children are detached first so the
// figures don't pile up. A value outside 1..4 leaves its figure without a texture, and each figure
// is turned by the angle QuarterBoard_t gives for its value and cell.
void TSudoku::BuildQuarterSprites() {
  for (int32_t quarter = 0; quarter < 4; ++quarter) {
    TSprite& sprite = *quarterSprites_[size_t(quarter)];
    sprite.DetachChildren();
    for (int32_t cell = 1; cell <= 4; ++cell) {
      const int32_t value = board_.Value(quarter, cell);
      auto figure = TSprite::Create(0);
      if (value >= 1 && value <= 4) figure->SetTexture(figureTextures_[size_t(value - 1)]);
      figure->params.transform.row[2] = cellOffsets_[size_t(cell - 1)];
      figure->params.transform.Rotate(QuarterBoard_t::FigureAngle(value, cell));
      sprite.AddChild(figure);
    }
  }
}

bool TSudoku::OnMouseDown(const TPixelPoint& point) {
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown() && tutor->OnMouseDown(point)) return true;
  // The click that ends a pause only resumes the game: no quarter turns.
  const bool paused = IsPaused();
  TMiniGameWidget::OnMouseDown(point);
  if (paused || !inputEnabled_) return true;
  const int32_t k = QuarterButtonAt(point);
  if (k >= 0) ClickQuarter(k);
  return true;
}

int32_t TSudoku::QuarterButtonAt(const TPixelPoint& point) {
  for (int32_t k = 0; k < 4; ++k)
    if (buttonSprites_[size_t(k)]->HitTest(point, TDrawParams(), 1, -1)) return k;
  return -1;
}

// inputEnabled_ stays false until Update finishes the animation, which blocks further clicks. The
// saved params let the end of the animation snap to an exact quarter turn.
void TSudoku::ClickQuarter(int32_t k) {
  if (!inputEnabled_ || k < 0 || k > 3) return;
  inputEnabled_ = false;
  board_.TurnQuarter(k);
  if (select_) select_->Play(false);
  turnedAngle_ = 0;
  turningQuarter_ = k;
  RestartClock(stepClock_);
  savedParams_ = quarterSprites_[size_t(k)]->params;
}

void TSudoku::SetGameWin() {
  // A click turn still running is finished first, so no quarter stays skewed.
  if (!inputEnabled_ && !solving_ && !doorPending_ && !doorOpening_) {
    quarterSprites_[size_t(turningQuarter_)]->params.transform = Turned(savedParams_.transform, kQuarterTurn);
  }
  if (solving_ || doorPending_ || doorOpening_) return;
  inputEnabled_ = false;
  solving_ = true;
  // Each quarter gets the number of quarter turns it still needs. Update plays them in rounds, and
  // the values only move after each round's animation.
  for (int32_t k = 0; k < 4; ++k) solveTurns_[size_t(k)] = board_.TurnsToSolve(k);
  turnedAngle_ = 0;
  RestartClock(stepClock_);
  savedParams_ = quarterSprites_[size_t(turningQuarter_)]->params;
  if (AnimButton_t* skip = GetSkipButton()) skip->SetVisible(false);
  if (AnimButton_t* menu = GetMenuButton()) menu->SetVisible(false);
}

// Door phase one: the music pauses, the happy-end sound plays and doorClock_ starts the wait
// before the fade.
void TSudoku::Solved() {
  inputEnabled_ = false;
  solving_ = false;
  if (music_) music_->PauseAll(true);
  if (happyEnd_) happyEnd_->Play(false);
  doorPending_ = true;
  RestartClock(doorClock_);
  if (AnimButton_t* skip = GetSkipButton()) skip->SetVisible(false);
  if (AnimButton_t* menu = GetMenuButton()) menu->SetVisible(false);
  StopSkipReveal();
}

bool TSudoku::Update() {
  TMiniGameWidget::Update();
  if (IsPaused() || IsUnplayable()) return true;
  // Skip state 1 means a skip was requested. Setting 2 makes sure SetGameWin runs only once.
  if (GetSkipState() == 1) {
    SetGameWin();
    SetSkipState(2);
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();

  // A click turn in progress: each step rotates the sprite by kClickStep until the total angle
  // passes a quarter turn. With float sums that takes about 32 steps, ending near 1.6 radians. The
  // sprite is then snapped to the saved transform plus exactly a quarter turn. The values already
  // turned in ClickQuarter, so IsSolved can be checked right away.
  if (!solving_ && stepClock_.GetTime() > kClickStepMs) {
    stepClock_.Stop();
    TSprite& quarter = *quarterSprites_[size_t(turningQuarter_)];
    if (double(turnedAngle_) <= double(kQuarterTurn)) {
      quarter.params.transform.Rotate(kClickStep);
      turnedAngle_ += kClickStep;
      RestartClock(stepClock_);
    } else {
      quarter.params.transform = Turned(savedParams_.transform, kQuarterTurn);
      inputEnabled_ = true;
      const bool solved = board_.IsSolved();
      LogPrintf("Sudoku: quarter %d turned%s", int(turningQuarter_ + 1), solved ? ", the board is solved" : "");
      if (solved) Solved();
    }
  }

  // After kDoorWaitMs the clock restarts, so the fade below measures time from its own start.
  if (doorPending_ && doorClock_.GetTime() > kDoorWaitMs) {
    RestartClock(doorClock_);
    doorOpening_ = true;
    doorPending_ = false;
  }

  // A solve round: every quarter with turns left rotates together by kSolveStep, about ten steps
  // per quarter turn. At the end of a round the values turn, each count drops by one, and another
  // round starts while any count is still nonzero.
  if (solving_ && stepClock_.GetTime() > kSolveStepMs) {
    stepClock_.Stop();
    if (double(turnedAngle_) <= double(kQuarterTurn)) {
      for (size_t k = 0; k < 4; ++k) {
        if (solveTurns_[k] != 0) quarterSprites_[k]->params.transform.Rotate(kSolveStep);
      }
      turnedAngle_ += kSolveStep;
      RestartClock(stepClock_);
    } else {
      bool more = false;
      for (size_t k = 0; k < 4; ++k) {
        if (solveTurns_[k] == 0) continue;
        board_.TurnQuarter(int32_t(k));
        --solveTurns_[k];
        more = more || solveTurns_[k] != 0;
      }
      if (more) {
        turnedAngle_ = 0;
        RestartClock(stepClock_);
      } else {
        // The sprites carry the float drift of the steps: show the values' layout exactly.
        for (auto& quarter : quarterSprites_) {
          TXform3x3 placed;
          placed.row[2] = quarter->params.transform.row[2];
          quarter->params.transform = placed;
        }
        BuildQuarterSprites();
        if (board_.IsSolved()) Solved();
      }
    }
  }

  if (doorOpening_) {
    if (winShown_) {
      CloseGame();
      return true;
    }
    // The fade is linear. With doorTime_ 3000 and t 1500, the board, buttons and quarters are at
    // alpha 0.5 and the open door is at 0.5. After doorTime_ the board layers are hidden.
    const uint32_t t = doorClock_.GetTime();
    if (t > uint32_t(doorTime_)) {
      boardSprite_->SetVisible(false);
      buttonsLayer_->SetVisible(false);
      quartersLayer_->SetVisible(false);
      openDoorSprite_->params.alpha = 1;
    } else {
      const float fraction = float(t) / float(doorTime_);
      boardSprite_->params.alpha = 1 - fraction;
      buttonsLayer_->params.alpha = 1 - fraction;
      quartersLayer_->params.alpha = 1 - fraction;
      openDoorSprite_->params.alpha = fraction;
    }
    // With the default times the message comes 6 s after the fade starts. If ShowWinMessage
    // returns false, it is tried again on each later update.
    if (t > uint32_t(doorTime_) + uint32_t(afterDoorTime_) && ShowWinMessage("minigameSudokuWinMsg")) {
      winShown_ = true;
      LogPrintf("Sudoku: won");
    }
  }
  return true;
}

void TSudoku::Draw() {
  TRenderer* renderer = PeekRenderer();
  // Begin2d is called only when 2D drawing isn't already on, and End2d only when this call began
  // it.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  if (background_) background_->DrawAt(backgroundCentre_.x, backgroundCentre_.y, 1, 1, 0, 0);
  const TDrawParams none;
  // The open door is drawn under the board, so the fading board reveals it. The door frame is
  // drawn last, on top.
  if (doorOpening_) openDoorSprite_->Draw(none);
  boardSprite_->Draw(none);
  quartersLayer_->Draw(none);
  buttonsLayer_->Draw(none);
  if (doorFrame_) doorFrame_->DrawAt(doorFrameCentre_.x, doorFrameCentre_.y, 1, 1, 0, 0);
  DrawCommon(true);
  if (began) renderer->End2d();
}
