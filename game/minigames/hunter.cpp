/*
 * Runs a shooting gallery over three stages: stage n moves rows 0 to n of animals across the
 * field, each shot kills at most one animal and scores by row and target size, and reaching the
 * stage's required score closes the blinds. After a two-second pause the blinds reopen on the next
 * stage, or after stage 2 on the prize, shown five seconds before the win message and closing.
 * Update drives movement, the blind slides and the stage clocks; OnMouseDown and Shoot change
 * score and bullets; Draw layers everything and times the after-shot sound. Score sparkles are
 * effect sprites, one per point value.
 */
#include "game/minigames/hunter.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/base/drawparams.h"
#include "core/files/log.h"
#include "core/files/xmlnode.h"
#include "core/script/animatedsprite.h"
#include "core/graphics/animatedtexture.h"
#include "core/graphics/renderer.h"
#include "core/graphics/sprite.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/runtime/timesource.h"
#include "core/sound/sound.h"
#include "core/text/textblock.h"
#include "core/windows/modalwindow.h"
#include "core/windows/screen.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"
#include "game/data/xmldocs.h"
#include "game/minigames/fxsprite.h"
#include "game/play/panepict.h"
#include "game/host/gamehost.h"
#include "game/sound/effectsound.h"
#include "game/ui/animbutton.h"
#include "game/ui/modalstack.h"

namespace {

// Per row: body y, target y and sprite scale. Row 0 is full size and row 2 half size.
constexpr int32_t kBodyY[3] = {571, 388, 232};
constexpr int32_t kTargetY[3] = {594, 405, 243};
constexpr float kRowScale[3] = {1.0f, 0.75f, 0.5f};
// Pixels each blind moves per Update, outward while opening and inward while closing.
constexpr int32_t kBlindStep = 6;
constexpr uint32_t kStagePauseMs = 2000;
constexpr uint32_t kPrizeMs = 5000;
constexpr uint32_t kAfterShotMs = 1000;
// Bullet counts set at game start and on retry (kManyBullets) and at each later stage
// (kLaterBullets).
constexpr int32_t kManyBullets = 10000000;
constexpr int32_t kLaterBullets = 100000000;
const char* const kSight = "shooter/cursor/sight";
// Index k matches the effect index Shoot computes: 0 for -20 points, then 1 to 6 for 10 to 60.
const char* const kSpinScripts[7] = {"shooter/fx/spin_20.lua", "shooter/fx/spin10.lua", "shooter/fx/spin20.lua",
                                     "shooter/fx/spin30.lua",  "shooter/fx/spin40.lua", "shooter/fx/spin50.lua",
                                     "shooter/fx/spin60.lua"};
const char* const kScoreScripts[7] = {"shooter/fx/m__20.lua", "shooter/fx/m_10.lua", "shooter/fx/m_20.lua",
                                      "shooter/fx/m_30.lua",  "shooter/fx/m_40.lua", "shooter/fx/m_50.lua",
                                      "shooter/fx/m_60.lua"};

void Place(TSprite& sprite, float x, float y) {
  sprite.params.transform.row[2].x = x;
  sprite.params.transform.row[2].y = y;
}

float X(const TSprite& sprite) { return sprite.params.transform.row[2].x; }

// 0 without a texture, so MoveRow then counts an animal gone as soon as it crosses the field edge.
int32_t HalfWidth(const TSprite& sprite) {
  const auto texture = sprite.GetTexture();
  return texture ? texture->GetWidth() / 2 : 0;
}

// The i-th attribute's value by position, not by name; empty when the node has fewer attributes.
std::string FirstValue(const TXmlNode& node, size_t i) {
  return i < node.GetAttributeCount() ? node.GetAttributeAt(i).value : std::string();
}

}  // namespace

TAnimal::TAnimal() : body_(TSprite::Create(0)), large_(TSprite::Create(0)), small_(TSprite::Create(0)) {}

void TAnimal::Revive(int32_t row) {
  // A live animal keeps its textures, so Revive only acts after Kill.
  if (!dead_) return;
  dead_ = false;
  body_->SetTexture(TTexture::Get(other == 1 ? "shooter/other" : (row == 1 ? "shooter/duck1" : "shooter/duck"), 0));
}

void TAnimal::Kill(int32_t row) {
  body_->SetTexture(
      TTexture::Get(other == 1 ? "shooter/other_dead" : (row == 1 ? "shooter/duck_dead1" : "shooter/duck_dead"), 0));
  dead_ = true;
}

TClassId THunter::ClassId() {
  static const TClassDescriptor descriptor{"THunter", TWindow::ClassId(), &MakeInstance<TWindow, THunter>};
  return &descriptor;
}

THunter::THunter() : TMiniGameWidget("Shooter") {
  assets_.autoLoad = true;
  targetsLayer_ = TSprite::Create(0);
  bodiesLayer_ = TSprite::Create(0);
  prize_ = TSprite::Create(0);
  // Seeded from the time, so the row-2 mix of animals differs from game to game.
  random_.Seed(GetFrameworkTime());
}

THunter::~THunter() {
  // Takes the shared effect task off this window's clock before it goes; a task on another clock,
  // or a null effectsClock_, is left alone.
  if (TFxSpriteAnimTask* task = PeekFxSpriteAnimTask()) task->LeaveClock(effectsClock_);
}

int32_t THunter::HitScore(int32_t row, bool small, bool other) {
  // -20 for an other. Otherwise row 0 gives 10 for a large target and 20 for a small one, and each
  // row adds 20, up to 60 for a small target in row 2.
  if (other) return -20;
  return 20 * row + (small ? 20 : 10);
}

int32_t THunter::GetRequiredScore() const {
  // Past the configured stages the requirement is 0; a negative stage casts to a huge index and
  // also gives 0.
  return size_t(stage_) < required_.size() ? required_[size_t(stage_)] : 0;
}

void THunter::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  curtainShut_ = true;
  stage_ = 2;
  const TSharedString music = style.GetString("music", TSharedString());
  music_ = LoadEffectSound(music);
  TXmlNode document;
  // When main is null LoadData runs on an empty node, logs the missing Settings and falls back to
  // defaults.
  const TXmlNode* main = LoadGameData(style, document);
  gameXmlPath_ = "assets/shooter/shooter.xml";
  hintEnabled_ = false;
  waitForStart_ = true;
  static const TXmlNode kEmpty;
  {
    const datanumber::FileScope numbers(GameDataName());
    LoadData(main ? *main : kEmpty);
  }
  Animate(15, true, true, false);
  // After LoadData, which sets fieldWidth_ from the front picture.
  rifleX_ = fieldWidth_ / 2;
  if (TModalWindow* modal = GetModalParent()) modal->SetFocusChild(this);
  customCursor_ = true;
}

bool THunter::LoadData(const TXmlNode& main) {
  bool ok = true;
  if (const TXmlNode* common = main.GetChild("Common")) {
    const TSharedString image = common->GetAttribute("GenderLettersImg");
    if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
    const TSharedString label = common->GetAttribute("strPanelText");
    if (!label.IsEmpty()) panelTextString_ = GetGameHost().GetString(label);
  }
  TSharedString folder;
  TSharedString font = "fonts/arialBold.mvec";
  TRgbaColor colour{1, 1, 1, 1};
  if (const TXmlNode* settings = main.GetChild("Settings")) {
    select_ = LoadEffectSound(settings->GetAttribute("select"));
    happyEnd_ = LoadEffectSound(settings->GetAttribute("happy_end"));
    shoot_ = LoadEffectSound(settings->GetAttribute("shoot"));
    notHappyEnd_ = LoadEffectSound(settings->GetAttribute("nothappy_end"));
    afterShoot_ = LoadEffectSound(settings->GetAttribute("aftershoot"));
    gameComplete_ = LoadEffectSound(settings->GetAttribute("gamecomplite"));
    const TSharedString fontName = settings->GetAttribute("font4scores");
    if (!fontName.IsEmpty()) font = fontName;
    auto channel = [settings](const char* name) {
      const TSharedString text = settings->GetAttribute(name);
      // Channels are 0 to 255 in the data and 0 to 1 here, e.g. 128 gives about 0.502; a missing
      // channel is fully on.
      return text.IsEmpty() ? 1.0f : float(DataFloat(text.CStr())) / 255.0f;
    };
    colour = TRgbaColor{channel("fontcolorR"), channel("fontcolorG"), channel("fontcolorB"), channel("fontcolorA")};
    folder = settings->GetAttribute("sourcefolder");
  } else {
    LogPrintf("ERROR: Shooter: no \"Settings\" element");
    ok = false;
  }
  scoreText_ = std::make_unique<TTextBlock>(TSharedString(), 200, 30, 2, font, 30, colour);
  auto picture = [&folder](const std::string& name) {
    TSharedString full = folder;
    full += TSharedString(name.c_str());
    // An empty name gives no texture instead of a lookup of the bare folder.
    return name.empty() ? nullptr : TTexture::Get(full, 0);
  };
  if (const TXmlNode* teddy = main.GetChild("Teddy")) {
    prize_->SetTexture(picture(teddy->GetAttribute("name").CStr()));
    Place(*prize_, float(DataInt(teddy->GetAttribute("x").CStr(), "x")),
          float(DataInt(teddy->GetAttribute("y").CStr(), "y")));
  }
  for (auto& front : fronts_) front = TSprite::Create(0);
  if (const TXmlNode* front = main.GetChild("Front")) {
    const auto texture = picture(front->GetAttribute("name").CStr());
    if (texture) {
      const float w = float(texture->GetWidth()), h = float(texture->GetHeight());
      for (auto& sprite : fronts_) sprite->SetTexture(texture);
      // Both fronts share one picture, the right one mirrored by negating its x axis. The field is
      // twice the picture width: 512 gives fronts at 256 and 768 and a field of 1024.
      Place(*fronts_[0], w / 2, h / 2);
      Place(*fronts_[1], w + w / 2, h / 2);
      fronts_[1]->params.transform.row[0].x *= -1;
      fieldWidth_ = 2 * texture->GetWidth();
    }
  }
  for (auto& blind : blinds_) blind = TSprite::Create(0);
  // Read after Front because the right blind is placed from fieldWidth_; at rest the blinds cover
  // both edges, mirrored like the fronts.
  const TXmlNode* blindsNode = main.GetChild("Blinds");
  if (blindsNode && blindsNode->GetChildCount() > 0) {
    const auto texture = picture(FirstValue(*blindsNode->GetChildAt(0), 0));
    if (texture) {
      const int32_t w = texture->GetWidth(), h = texture->GetHeight();
      for (auto& blind : blinds_) blind->SetTexture(texture);
      Place(*blinds_[0], float(w) / 2, float(h) / 2);
      Place(*blinds_[1], float(fieldWidth_) - float(w) / 2, float(h) / 2);
      blinds_[1]->params.transform.row[0].x *= -1;
      blindsWidth_ = w;
    }
  }
  // Hidden until a stage begins.
  targetsLayer_->SetVisible(false);
  bodiesLayer_->SetVisible(false);
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t i = 0; i < kPerRow; ++i) {
      auto animal = std::make_shared<TAnimal>();
      rows_[size_t(row)][size_t(i)] = animal;
      SetupAnimal(row, i);
      for (const auto& sprite : {animal->GetBody(), animal->GetLargeTarget(), animal->GetSmallTarget()}) {
        // Rows 1 and 2 scale the body and both targets alike, so hit areas match what is drawn.
        if (row > 0) sprite->params.transform.Scale(kRowScale[row]);
      }
      bodiesLayer_->AddChild(animal->GetBody());
      // Targets live in a layer Draw paints after the bodies.
      targetsLayer_->AddChild(animal->GetLargeTarget());
      targetsLayer_->AddChild(animal->GetSmallTarget());
    }
  }
  SpawnAnimals();
  if (auto animation = assets_.GetAnimatedTexture("shooter/anim/shot")) {
    shot_ = TAnimatedSprite::Create(0);
    shot_->SetTexture(animation);
    Place(*shot_, 0, 650);
    shot_->SetVisible(false);
  } else {
    LogPrintf("ERROR: Shooter: the shot animation \"shooter/anim/shot\" is missing");
  }
  for (size_t k = 0; k < rifles_.size(); ++k) {
    // Frame k loads picture number (16 - k) * 3: k = 0 gives "rifle0048", k = 2 gives "rifle0042".
    rifles_[k] = TTexture::Get(TSharedString::Printf("shooter/gun/rifle%04d", int((16 - k) * 3)), 0);
  }
  for (size_t k = 0; k < waves_.size(); ++k) waves_[k] = TTexture::Get(TSharedString::Printf("shooter/anim/sea00%i", int(k)), 0);
  // Three stages and three rows, or the missing ones are made harmless.
  if (const TXmlNode* list = main.GetChild("BulletsNumber")) {
    for (size_t i = 0; i < list->GetChildCount(); ++i) {
      // Each child gives bullets in its first attribute and the required score in its second, in
      // stage order.
      bullets_.push_back(DataInt(FirstValue(*list->GetChildAt(i), 0).c_str()));
      required_.push_back(DataInt(FirstValue(*list->GetChildAt(i), 1).c_str()));
    }
  }
  if (required_.size() < 3) {
    LogPrintf("ERROR: Shooter: \"BulletsNumber\" needs three stages; the missing ones need 100 points");
    // Only pads; a list with more than three stages is kept whole.
    bullets_.resize(3, 0);
    required_.resize(3, 100);
    ok = false;
  }
  // Play starts on stage 0 whatever Init set.
  stage_ = 0;
  bulletsLeft_ = kManyBullets;
  if (const TXmlNode* list = main.GetChild("DucksSpeed")) {
    for (size_t i = 0; i < list->GetChildCount(); ++i) {
      // Pixels per Update for each row, in row order.
      speeds_.push_back(DataInt(FirstValue(*list->GetChildAt(i), 0).c_str()));
    }
  }
  if (speeds_.size() < 3) {
    LogPrintf("ERROR: Shooter: \"DucksSpeed\" needs three rows; the missing ones move 2 pixels");
    speeds_.resize(3, 2);
    ok = false;
  }
  if (const TXmlNode* waves = main.GetChild("SeaWavesSpeed")) {
    // Semi-axes of the wave ellipse and the degrees it turns per Update.
    ellipseA_ = DataInt(waves->GetAttribute("elipse_a").CStr(), "elipse_a");
    ellipseB_ = DataInt(waves->GetAttribute("elipse_b").CStr(), "elipse_b");
    waveSpeed_ = DataFloat(waves->GetAttribute("angle").CStr(), "angle");
  }
  for (size_t k = 0; k < effects_.size(); ++k) {
    // One effect per point value, on the shared task, with sparkles off.
    effects_[k] = TFxSprite::Create(1, kSpinScripts[k], nullptr);
    effects_[k]->RunScript("gStarsActive = false;");
  }
  // The effects stand still with the window's clock.
  if (TFxSpriteAnimTask* task = PeekFxSpriteAnimTask()) {
    if (TModalWindow* modal = GetModalParent()) {
      // Kept for the destructor's LeaveClock.
      effectsClock_ = modal->GetClock();
      task->SetClock(effectsClock_);
    }
  }
  return ok;
}

void THunter::PostInit(const TWindowStyle& style) {
  TMiniGameWidget::PostInit(style);
  if (IsStarted()) {
    RestartGame(false);
  } else {
    startOnTutorEnd_ = true;
  }
}

void THunter::SetupAnimal(int32_t row, int32_t index) {
  TAnimal& animal = *rows_[size_t(row)][size_t(index)];
  if (row == 2) {
    // Only row 2 can hold others, chosen by a random draw; rows 0 and 1 always show ducks, row 1
    // with its own picture.
    animal.other = int32_t(random_.NextDouble() * 2) == 1 ? 0 : 1;
  } else {
    animal.other = 0;
  }
  // Set directly because Revive changes nothing on a live animal.
  animal.GetBody()->SetTexture(TTexture::Get(
      animal.other == 1 ? "shooter/other" : (row == 1 ? "shooter/duck1" : "shooter/duck"), 0));
  animal.GetLargeTarget()->SetTexture(TTexture::Get("shooter/targetlarge", 0));
  animal.GetSmallTarget()->SetTexture(TTexture::Get("shooter/targetsmall", 0));
}

void THunter::SpawnAnimals() {
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t i = 0; i < kPerRow; ++i) {
      TAnimal& animal = *rows_[size_t(row)][size_t(i)];
      // Row 1 starts right of the field and moves left; rows 0 and 2 start left of 0 and move
      // right. Spacing is 250, so i = 2 in row 0 starts at -550.
      const float x = row == 1 ? float(fieldWidth_ + 250 + 250 * i) : float(-50 - 250 * i);
      Place(*animal.GetBody(), x, float(kBodyY[row]));
      Place(*animal.GetLargeTarget(), x, float(kTargetY[row]));
      Place(*animal.GetSmallTarget(), x, float(kTargetY[row]));
      animal.Revive(row);
      animal.GetLargeTarget()->SetVisible(true);
      animal.GetSmallTarget()->SetVisible(true);
    }
  }
}

void THunter::BeginStage() {
  curtainShut_ = false;
  blindsOpening_ = true;
  targetsLayer_->SetVisible(true);
  bodiesLayer_->SetVisible(true);
  PlayEffectSound(select_);
  finished_ = false;
}

void THunter::SetSightCursor() { SetCursor(kSight); }

void THunter::EndEffects() {
  // The next stage's first hit of a value lights its sparkles again.
  for (auto& effect : effects_) {
    if (effect) effect->RunScript("gStarsActive = false;");
  }
}

void THunter::TryAgain() {
  SetSightCursor();
  // The same stage again with a fresh bullet count and score 0; stage_ is unchanged.
  bulletsLeft_ = kManyBullets;
  score_ = 0;
  stageDone_ = false;
  blindsOpening_ = true;
  tryAgainPending_ = false;
}

void THunter::RestoreCursor() { SetSightCursor(); }

void THunter::UpdateScoreText() {
  if (scoreText_) scoreText_->SetText(TSharedString::Printf("%d / %d", int(score_), int(GetRequiredScore())));
}

TPixelPoint THunter::EllipsePoint(float degrees, float cx, float cy) const {
  // Degrees to radians, then the point on the ellipse with horizontal semi-axis ellipseA_ and
  // vertical semi-axis ellipseB_, truncated to whole pixels.
  const float a = degrees * 3.1415927f / 180.0f;
  return {int32_t(std::cos(a) * float(ellipseA_) + cx), int32_t(std::sin(a) * float(ellipseB_) + cy)};
}

bool THunter::OnMouseMove(const TPixelPoint& point) {
  if (UpdateGameCursor(point, kSight, GetDefaultCursorName(), {36, 36})) return true;
  // The field less 100 pixels at each side is split into 17 columns, and the rifle takes the first
  // column whose boundary lies right of the cursor. With a 1024 field a column is about 48.5
  // pixels, so x = 300 gives column 5, rifleX_ 342 and tilt -19. Right of the last boundary
  // nothing changes.
  const float column = float(fieldWidth_ - 200) / 17.0f;
  int32_t tilt = 0;
  for (int32_t i = 0; i < 17; ++i) {
    if (float(point.x) < column * float(i) + 100) {
      rifleFrame_ = i;
      rifleX_ = int32_t(column * float(i) + 100);
      tilt = i - 24;
      break;
    }
  }
  if (shot_) {
    // The shot flash follows the rifle, shifted by the tilt: 342 + 35 - 19 * 1.7 is about 344.
    shot_->params = TDrawParams(TVec2(float(rifleX_) + 35 + float(tilt) * 1.7f, 650), 1, 1, 0);
  }
  // The sparkles follow the cursor; Shoot moves the chosen one to the exact shot point.
  for (auto& effect : effects_) Place(*effect, float(point.x), float(point.y));
  return true;
}

bool THunter::OnMouseDown(const TPixelPoint& point) {
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown() && tutor->OnMouseDown(point)) return true;
  TMiniGameWidget::OnMouseDown(point);
  // The click that ends a pause is no shot; nor is one on the pane.
  if (IsPaused()) return true;
  if (GetPane() && GetPane()->GetRect().Contains(point)) return true;
  if (!running_ || stageDone_) return true;
  // Out of bullets, a click only plays the select sound.
  if (bulletsLeft_ <= 0) {
    PlayEffectSound(select_);
    return true;
  }
  Shoot(point);
  return true;
}

void THunter::Shoot(const TPixelPoint& point) {
  // Read and cleared by Draw, which starts the after-shot timer.
  shotFired_ = true;
  if (shot_) {
    shot_->SetVisible(true);
    shot_->Play("DoAnim");
  }
  PlayEffectSound(shoot_);
  --bulletsLeft_;
  const TDrawParams none;
  // Animals are tried index by index across the rows open in this stage; the first hit returns, so
  // one click kills at most one animal.
  for (int32_t i = 0; i < kPerRow; ++i) {
    for (int32_t row = 0; row <= stage_ && row < kRows; ++row) {
      TAnimal& animal = *rows_[size_t(row)][size_t(i)];
      // A click on both targets scores as small.
      const bool small = animal.GetSmallTarget()->HitTest(point, none, hitThreshold_, -1);
      const bool large = animal.GetLargeTarget()->HitTest(point, none, hitThreshold_, -1);
      if (!small && !large) continue;
      animal.Kill(row);
      animal.GetLargeTarget()->SetVisible(false);
      animal.GetSmallTarget()->SetVisible(false);
      const int32_t points = HitScore(row, small, animal.other == 1);
      // -20 is effect 0, then 10, 20, ... 60 are effects 1 to 6.
      const size_t effect = points < 0 ? 0 : size_t(points / 10);
      score_ += points;
      LogPrintf("Shooter: hit for %d points at %d,%d", int(points), int(point.x), int(point.y));
      if (effect < effects_.size()) {
        TFxSprite& fx = *effects_[effect];
        fx.params.transform.row[2] = TVec3{float(point.x), float(point.y), 1};
        // Reloading re-adds the effect to the shared task, which keeps one entry per effect; the
        // toggle flips its sparkles.
        fx.Load(kScoreScripts[effect], nullptr, false);
        fx.RunScript("gStarsActive = not gStarsActive;");
      }
      // Clamped after a penalty, e.g. 10 - 20 gives 0, and the requirement is checked after the
      // clamp.
      if (score_ < 0) score_ = 0;
      if (score_ >= GetRequiredScore()) {
        PlayEffectSound(happyEnd_);
        // Closing the blinds and setting stageDone_ stops further shots in this stage.
        blindsClosing_ = true;
        stageDone_ = true;
        LogPrintf("Shooter: stage %d done with %d points", int(stage_), int(score_));
      }
      if (bulletsLeft_ <= 0) blindsClosing_ = true;
      return;
    }
  }
  // A miss still uses a bullet and can end the stage on ammunition.
  if (bulletsLeft_ <= 0) blindsClosing_ = true;
}

bool THunter::OnMouseUp(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseUp(point);
  return true;
}

void THunter::MoveRow(int32_t row) {
  // speeds_ always has three entries after LoadData.
  const float speed = float(speeds_[size_t(row)]);
  auto& animals = rows_[size_t(row)];
  const bool leftward = row == 1;
  // edge ends as the trailing animal after this step's move: the rightmost in the leftward row,
  // the leftmost in the others.
  float edge = leftward ? 0.0f : float(fieldWidth_);
  for (auto& animal : animals) {
    for (const auto& sprite : {animal->GetBody(), animal->GetLargeTarget(), animal->GetSmallTarget()}) {
      sprite->params.transform.row[2].x += leftward ? -speed : speed;
    }
    const float x = X(*animal->GetBody());
    edge = leftward ? std::max(edge, x) : std::min(edge, x);
  }
  for (int32_t i = 0; i < kPerRow; ++i) {
    TAnimal& animal = *animals[size_t(i)];
    const float x = X(*animal.GetBody());
    const float half = float(HalfWidth(*animal.GetBody()));
    // Gone once the whole body has passed the far edge by half its width.
    const bool gone = leftward ? x < -half : x > float(fieldWidth_) + half;
    if (!gone) continue;
    // Respawned 250 pixels behind the trailing animal, e.g. at 350 when the trailing body of a
    // rightward row is at 600, and set up afresh, so a row-2 animal may change kind.
    const float to = leftward ? edge + 250 : edge - 250;
    for (const auto& sprite : {animal.GetBody(), animal.GetLargeTarget(), animal.GetSmallTarget()}) {
      sprite->params.transform.row[2].x = to;
    }
    SetupAnimal(row, i);
    animal.Revive(row);
    animal.GetLargeTarget()->SetVisible(true);
    animal.GetSmallTarget()->SetVisible(true);
  }
}

bool THunter::Update() {
  TMiniGameWidget::Update();
  if (IsPaused() || IsUnplayable()) return true;
  // Skip state 1 wins once; state 2 keeps it from repeating.
  if (GetSkipState() == 1) {
    SetGameWin();
    SetSkipState(2);
  }
  waveAngle_ += waveSpeed_;
  // The wave angle wraps to 0 once past 345 degrees.
  if (waveAngle_ > 345) waveAngle_ = 0;
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  if (shot_ && !shot_->IsPlaying(-1)) shot_->SetVisible(false);
  if (running_) {
    // Only the rows open in this stage move, and only while running_.
    for (int32_t row = 0; row <= stage_ && row < kRows; ++row) MoveRow(row);
  }
  UpdateScoreText();
  const float halfBlind = float(blindsWidth_ / 2);
  if (blindsOpening_) {
    Place(*blinds_[0], X(*blinds_[0]) - kBlindStep, blinds_[0]->params.transform.row[2].y);
    Place(*blinds_[1], X(*blinds_[1]) + kBlindStep, blinds_[1]->params.transform.row[2].y);
    // Open once each blind is beyond its field edge by half its width.
    if (X(*blinds_[0]) < -halfBlind && X(*blinds_[1]) > float(fieldWidth_) + halfBlind) {
      blindsOpening_ = false;
      curtainShut_ = false;
      // Reopening after stage 2 shows the prize: its 5 s clock starts and the skip and menu
      // buttons hide; otherwise the stage starts running.
      if (prizeShown_) {
        RestartClock(prizeClock_);
        PlayEffectSound(gameComplete_);
        if (AnimButton_t* skip = GetSkipButton()) skip->SetVisible(false);
        if (AnimButton_t* menu = GetMenuButton()) menu->SetVisible(false);
        StopSkipReveal();
        LogPrintf("Shooter: prize shown");
      } else {
        running_ = true;
        LogPrintf("Shooter: stage %d open", int(stage_));
      }
    }
  } else if (blindsClosing_) {
    Place(*blinds_[0], X(*blinds_[0]) + kBlindStep, blinds_[0]->params.transform.row[2].y);
    Place(*blinds_[1], X(*blinds_[1]) - kBlindStep, blinds_[1]->params.transform.row[2].y);
    // Shut when both blinds reach their resting spots over the edges.
    if (X(*blinds_[0]) >= halfBlind && X(*blinds_[1]) <= float(fieldWidth_) - halfBlind) {
      // With bullets left or the score met, the pause before the next stage starts; otherwise the
      // player is asked whether to retry.
      if (bulletsLeft_ > 0 || score_ >= GetRequiredScore()) {
        RestartClock(pauseClock_);
      } else {
        tryAgainPending_ = true;
        GetModalStack()->PushWithShadow(this, "DisplayDialog{'scripts/yesno.lua', body ='tryagainMinigame', title = ''}",
                                        3);
      }
      blindsClosing_ = false;
      running_ = false;
      curtainShut_ = true;
      // The animals respawn behind the closed blinds and the sparkles are switched off.
      SpawnAnimals();
      EndEffects();
    }
  }
  // After 2 s of pause the blinds reopen: stage 2 leads to the prize, other stages advance with
  // score 0 and a new bullet count.
  if (pauseClock_.GetTime() > kStagePauseMs) {
    pauseClock_.Stop();
    blindsOpening_ = true;
    if (stage_ == 2) {
      prizeShown_ = true;
    } else {
      bulletsLeft_ = kLaterBullets;
      score_ = 0;
      stageDone_ = false;
      ++stage_;
    }
  }
  if (prizeClock_.GetTime() > kPrizeMs) {
    prizeClock_.Stop();
    finished_ = true;
  }
  // The win message is shown on one Update and the game closes on a later one; when ShowWinMessage
  // returns false it is tried again next time.
  if (finished_) {
    if (winShown_) {
      CloseGame();
    } else if (ShowWinMessage("minigameShooterWinMsg")) {
      winShown_ = true;
      LogPrintf("Shooter: won");
    }
  }
  return true;
}

void THunter::OnModalClosed(TWindow* closed, int32_t result) {
  // Without a pending retry question, the base class handles the closed dialog.
  if (!tryAgainPending_) {
    TMiniGameWidget::OnModalClosed(closed, result);
    return;
  }
  // Only the yes/no dialog counts here: 1 retries the same stage, 2 marks the game finished, and
  // other results change nothing.
  if (!closed || !(closed->GetName() == "YesNo")) return;
  if (result == 1) {
    TryAgain();
  } else if (result == 2) {
    finished_ = true;
    stage_ = 2;
  }
}

void THunter::Draw() {
  TRenderer* renderer = PeekRenderer();
  // Begins 2D only when not already in it, and ends only what it began.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  const TDrawParams none;
  bodiesLayer_->Draw(none);
  targetsLayer_->Draw(none);
  for (auto& effect : effects_) effect->Draw(none);
  // A shot starts the after-shot clock; a second later the sound plays once and the clock stops.
  if (shotFired_) {
    shotFired_ = false;
    afterShotClock_.Start();
  }
  if (afterShotClock_.GetTime() > kAfterShotMs) {
    PlayEffectSound(afterShoot_);
    afterShotClock_.Stop();
  }
  // 768 when no screen is available.
  int32_t screenHeight = 768;
  if (TWindowManager* manager = GetWindowManager()) {
    if (TScreen* screen = manager->GetScreen()) screenHeight = screen->GetHeight();
  }
  // Waves show while the field is open or the blinds move; wave k runs 180 degrees behind wave k-1
  // on an ellipse centred at mid-field, placed from the screen height.
  if (!curtainShut_ || blindsOpening_ || blindsClosing_) {
    const float cx = float(fieldWidth_) * 0.5f;
    for (size_t k = 0; k < waves_.size(); ++k) {
      if (!waves_[k]) continue;
      const float cy = float(ellipseB_ + screenHeight - waves_[k]->GetHeight() / 2);
      const TPixelPoint p = EllipsePoint(waveAngle_ - 180.0f * float(k), cx, cy);
      waves_[k]->DrawAt(float(p.x), float(p.y), 1, 1, 0, 0);
    }
  }
  // Paint order sets overlap: waves and prize go under the blinds, the blinds under the fronts,
  // and score, shot flash and rifle on top.
  if (prizeShown_) prize_->Draw(none);
  if (curtainShut_ || blindsOpening_ || blindsClosing_) {
    for (auto& blind : blinds_) blind->Draw(none);
  }
  for (auto& front : fronts_) front->Draw(none);
  if (scoreText_) {
    TTextDrawRequest request;
    request.x = 280;
    request.y = 5;
    request.maximumBottom = 30;
    scoreText_->Draw(request);
  }
  if (shot_) shot_->Draw(none);
  const auto& rifle = rifles_[size_t(rifleFrame_)];
  // Hidden during the prize; the frame comes from OnMouseMove and its y is the screen height less
  // half the picture height.
  if (!prizeShown_ && rifle) rifle->DrawAt(float(rifleX_), float(screenHeight - rifle->GetHeight() / 2), 1, 1, 0, 0);
  DrawCommon(true);
  if (began) renderer->End2d();
}
