#pragma once
// The shooting gallery: three rows of targets glide over a sea behind a
// booth front; the player fires with clicks. Small targets score more than
// large ones, farther rows more than near ones, and the penalty animal of
// the far row costs points. Three stages, each opened and closed by
// curtains, then the prize and the win message.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/mersennetwister.h"
#include "core/graphics/assetmap.h"
#include "core/runtime/clock.h"
#include "game/minigames/minigamewidget.h"

class TAnimatedSprite;
class TFxSprite;
class TSound;
class TSprite;
class TTextBlock;
class TTexture;
class TXmlNode;

class TAnimal {
 public:
  TAnimal();
  virtual ~TAnimal() = default;
  const std::shared_ptr<TSprite>& GetBody() const { return body_; }
  const std::shared_ptr<TSprite>& GetLargeTarget() const { return large_; }
  const std::shared_ptr<TSprite>& GetSmallTarget() const { return small_; }
  void Revive(int32_t row);
  void Kill(int32_t row);
  bool IsDead() const { return dead_; }

  int32_t other = 0;  // 1 for the penalty animal

 private:
  std::shared_ptr<TSprite> body_;
  std::shared_ptr<TSprite> large_;
  std::shared_ptr<TSprite> small_;
  bool dead_ = true;
};

class THunter : public TMiniGameWidget {
 public:
  static constexpr int32_t kRows = 3;
  static constexpr int32_t kPerRow = 8;

  THunter();
  ~THunter() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "THunter"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  void OnModalClosed(TWindow* closed, int32_t result) override;
  void SetGameWin() override { finished_ = true; }
  void RestoreCursor() override;
  void RestartGame(bool full) override { BeginStage(); }

  bool LoadData(const TXmlNode& main);
  void BeginStage();
  void TryAgain();
  void SpawnAnimals();
  // The sparkles of the stage's hits end with it, once the curtains are shut.
  void EndEffects();
  TPixelPoint EllipsePoint(float degrees, float cx, float cy) const;
  // Points a hit on that row's target gives: small, large or the penalty.
  static int32_t HitScore(int32_t row, bool small, bool other);
  // Tests replace the generator's seed and test hit boxes only (-1).
  void SeedRandom(uint32_t seed) { random_.Seed(seed); }
  void SetHitThreshold(int32_t threshold) { hitThreshold_ = threshold; }

  int32_t GetStage() const { return stage_; }
  int32_t GetScore() const { return score_; }
  int32_t GetRequiredScore() const;
  int32_t GetBulletsLeft() const { return bulletsLeft_; }
  void SetBulletsLeft(int32_t bullets) { bulletsLeft_ = bullets; }
  int32_t GetFieldWidth() const { return fieldWidth_; }
  int32_t GetRifleFrame() const { return rifleFrame_; }
  int32_t GetRifleX() const { return rifleX_; }
  float GetWaveAngle() const { return waveAngle_; }
  bool IsRunning() const { return running_; }
  bool IsStageDone() const { return stageDone_; }
  bool IsCurtainShut() const { return curtainShut_; }
  bool IsOpening() const { return blindsOpening_; }
  bool IsClosing() const { return blindsClosing_; }
  bool IsPrizeShown() const { return prizeShown_; }
  bool IsFinished() const { return finished_; }
  bool IsTryAgainPending() const { return tryAgainPending_; }
  TAnimal& GetAnimal(int32_t row, int32_t i) { return *rows_[size_t(row)][size_t(i)]; }
  const std::array<std::shared_ptr<TFxSprite>, 7>& GetEffects() const { return effects_; }
  const std::shared_ptr<TSprite>& GetBlind(int32_t k) const { return blinds_[size_t(k & 1)]; }

 private:
  void SetupAnimal(int32_t row, int32_t index);
  void MoveRow(int32_t row);
  void Shoot(const TPixelPoint& point);
  void SetSightCursor();
  void UpdateScoreText();

  int32_t stage_ = 0;
  std::vector<int32_t> bullets_;
  std::vector<int32_t> required_;
  std::vector<int32_t> speeds_;
  int32_t score_ = 0;
  std::shared_ptr<TSound> music_, select_, happyEnd_, shoot_, notHappyEnd_, afterShoot_, gameComplete_;
  TAssetMap assets_;
  std::shared_ptr<TSprite> targetsLayer_;
  std::shared_ptr<TSprite> bodiesLayer_;
  std::shared_ptr<TSprite> prize_;
  std::array<std::shared_ptr<TSprite>, 2> fronts_;
  std::unique_ptr<TTextBlock> scoreText_;
  float waveAngle_ = 0;
  float waveSpeed_ = 10;
  int32_t ellipseA_ = 70;
  int32_t ellipseB_ = 30;
  int32_t rifleX_ = 0;
  std::array<std::shared_ptr<TSprite>, 2> blinds_;
  std::array<std::shared_ptr<TTexture>, 2> waves_;
  std::array<std::shared_ptr<TTexture>, 17> rifles_;
  std::shared_ptr<TAnimatedSprite> shot_;
  bool curtainShut_ = false;
  int32_t rifleFrame_ = 0;
  int32_t bulletsLeft_ = 0;
  int32_t blindsWidth_ = 0;
  int32_t fieldWidth_ = 1024;
  bool shotFired_ = false, finished_ = false, running_ = false, stageDone_ = false;
  bool blindsOpening_ = false, blindsClosing_ = false, tryAgainPending_ = false, prizeShown_ = false;
  TClock afterShotClock_, pauseClock_, prizeClock_;
  std::array<std::array<std::shared_ptr<TAnimal>, kPerRow>, kRows> rows_;
  std::array<std::shared_ptr<TFxSprite>, 7> effects_;
  TClock* effectsClock_ = nullptr;  // the modal window's, lent to the shared effects task
  TMersenneTwister random_;
  int32_t hitThreshold_ = 1;
};
