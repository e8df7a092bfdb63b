#pragma once
// The rotating-quarters board: a click on a quarter turns it a quarter turn
// with an animation; when every row and column sums to 10 the board fades
// into an open door and the game is won.

#include <array>
#include <cstdint>
#include <memory>

#include "core/base/drawparams.h"
#include "core/graphics/assetmap.h"
#include "core/runtime/clock.h"
#include "game/minigames/minigamewidget.h"
#include "game/minigames/quarterboard.h"

class TSound;
class TSprite;
class TXmlNode;

class TSudoku : public TMiniGameWidget {
 public:
  TSudoku();
  ~TSudoku() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TSudoku"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void Draw() override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  void SetGameWin() override;

  // Reads the data file's "Main" element; false (logged) when it cannot be used.
  bool LoadData(const TXmlNode& main);
  void NewGame(uint32_t seed);
  // A click that hit quarter k's button: the values move at once, the
  // quarter turns over the next updates.
  void ClickQuarter(int32_t k);

  const QuarterBoard_t& GetBoard() const { return board_; }
  QuarterBoard_t& GetBoard() { return board_; }
  bool IsInputEnabled() const { return inputEnabled_; }
  bool IsSolving() const { return solving_; }
  bool IsDoorPending() const { return doorPending_; }
  bool IsDoorOpening() const { return doorOpening_; }
  int32_t GetDoorTime() const { return doorTime_; }
  int32_t GetAfterDoorTime() const { return afterDoorTime_; }
  const std::shared_ptr<TSprite>& GetQuarterSprite(int32_t k) const { return quarterSprites_[size_t(k & 3)]; }
  const std::shared_ptr<TSprite>& GetOpenDoorSprite() const { return openDoorSprite_; }

 protected:
  // The quarter whose button lies under the point, or -1.
  virtual int32_t QuarterButtonAt(const TPixelPoint& point);

 private:
  void BuildQuarterSprites();
  void Solved();

  std::shared_ptr<TSound> music_;
  std::shared_ptr<TSound> select_;
  std::shared_ptr<TSound> happyEnd_;
  TAssetMap figures_;
  QuarterBoard_t board_;
  QuarterRandom_t random_{32767};
  std::array<int32_t, 4> solveTurns_{};
  float turnedAngle_ = 0;
  TClock stepClock_;
  TClock doorClock_;
  int32_t turningQuarter_ = 0;
  std::shared_ptr<TSprite> openDoorSprite_;
  std::shared_ptr<TSprite> boardSprite_;
  std::array<std::shared_ptr<TSprite>, 4> buttonSprites_;
  std::shared_ptr<TSprite> buttonsLayer_;
  std::array<std::shared_ptr<TTexture>, 4> figureTextures_;
  std::array<std::shared_ptr<TSprite>, 4> quarterSprites_;
  std::shared_ptr<TSprite> quartersLayer_;
  std::array<TVec3, 4> cellOffsets_{};
  TDrawParams savedParams_;
  bool inputEnabled_ = false;
  bool doorPending_ = false;
  bool solving_ = false;
  bool doorOpening_ = false;
  bool turning_ = false;
  std::shared_ptr<TTexture> doorFrame_;
  TVec2 doorFrameCentre_{};
  std::shared_ptr<TTexture> background_;
  TVec2 backgroundCentre_{};
  int32_t doorTime_ = 3000;
  int32_t afterDoorTime_ = 3000;
};
