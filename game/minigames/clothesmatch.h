#pragma once
// The dress-matching game: a photo of a dressed person shows for five
// seconds, then the player dresses a figure with four rows of arrows (hat,
// top, bottom, footwear), each cycling five pieces in a shuffled order. The
// verify button slides the figure beside the photo: all four right wins,
// otherwise the wrong pieces blink, the right rows lock and the figure
// slides back for another try.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/mersennetwister.h"
#include "core/base/vec.h"
#include "core/graphics/assetmap.h"
#include "core/runtime/clock.h"
#include "game/minigames/minigamewidget.h"

class TSound;
class TSprite;
class TXmlNode;

// One row of clothes: the shuffled order of its pieces, the position the
// player chose in it and the piece of the photo.
struct DressCategory_t {
  std::array<int32_t, 6> order{};  // order[0] is the default piece 0
  int32_t position = 0;
  int32_t target = 0;

  int32_t ShownPiece() const { return order[size_t(position)]; }
  bool IsRight() const { return ShownPiece() == target; }
  // Positions cycle through 1 to 5; 0 is only the start.
  void Left() { position = position <= 1 ? 5 : position - 1; }
  void Right() { position = position >= 5 ? 1 : position + 1; }
  // The position whose piece is the target; unchanged when none is.
  void DressRight();
};

// Entry 0 of each order is 0, entries 1 to 5 a permutation of 1 to 5.
void ShuffleDressOrders(TMersenneTwister& random, std::array<DressCategory_t, 4>& categories);
// A number from 1 to 5.
int32_t DrawDressNumber(TMersenneTwister& random);

class TClothesMatch : public TMiniGameWidget {
 public:
  enum Category { kHat = 0, kTop = 1, kBottom = 2, kFootwear = 3 };

  TClothesMatch();
  ~TClothesMatch() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TClothesMatch"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  void OnModalClosed(TWindow* closed, int32_t result) override;
  void SetGameWin() override;
  void RestartGame(bool full) override { BeginGame(); }

  void BeginGame();
  void VerifyingUserChoice();

  // Reads the data file's "Main" element; false (logged) when it cannot be used.
  bool LoadData(const TXmlNode& main);
  // Tests replace the seed; the orders are drawn again.
  void Reseed(uint32_t seed);

  const std::array<DressCategory_t, 4>& GetCategories() const { return categories_; }
  int32_t GetPhoto() const { return photo_; }
  bool IsPhotoShown() const;
  bool IsDressing() const;
  bool IsSlidingIn() const { return slidingIn_; }
  bool IsSlidingBack() const { return slidingBack_; }
  bool IsBlinking() const { return blinking_; }
  bool IsWon() const { return won_; }
  bool IsSkipPending() const { return skipPending_; }
  int32_t GetBlinkCount() const { return blinkCount_; }
  float GetFigureX() const;
  int32_t GetHomeX() const { return homeX_; }
  const std::shared_ptr<TSprite>& GetArrow(size_t k) const { return arrows_[k]; }
  const std::shared_ptr<TSprite>& GetPiece(size_t category) const { return pieces_[category]; }
  AnimButton_t* GetVerifyButton() const { return verifyButton_; }
  // Where arrow k is drawn.
  TVec2 ArrowPlace(size_t k) const;

 private:
  void ShowClothes(size_t category, bool fromPosition);
  void SetArrowState(size_t k, int32_t state);
  void ResetArrows();
  void ShowMarks(bool blinkOn);
  void ChoosePhoto();
  void ShowPhoto(bool shown);
  void ShowDressing(bool shown);
  void ShowPieces(bool shown);
  bool Verify();
  void SlideFigure(float dx);
  void StartSlidingIn();
  void EndPhoto();
  // The arrow row under the point and which of its arrows are hit.
  int32_t HitRow(const TPixelPoint& point, bool& left, bool& right) const;
  void Play(const std::shared_ptr<TSound>& sound);

  std::array<DressCategory_t, 4> categories_;
  std::array<TSharedString, 4> sources_;
  int32_t homeX_ = 0;
  int32_t photo_ = 1;
  std::shared_ptr<TSound> select_, happyEnd_, notSuccess_, notHappyEnd_, errors_;
  int32_t currentRow_ = 1;
  TAssetMap pieceTextures_;
  std::vector<std::shared_ptr<TSprite>> persons_;
  std::vector<TVec3> personPlaces_;
  std::shared_ptr<TSprite> personsLayer_;
  std::array<std::shared_ptr<TSprite>, 8> arrows_;
  std::shared_ptr<TSprite> arrowsLayer_;
  std::array<std::shared_ptr<TSprite>, 4> pieces_;
  std::array<std::shared_ptr<TSprite>, 4> pieceLayers_;
  std::array<TVec3, 4> piecePlaces_{};
  int32_t arrowX1_ = 0, arrowX2_ = 0;
  TClock photoClock_, blinkClock_, winClock_;
  bool photoRunning_ = false;
  bool winClockRunning_ = false;
  bool slidingIn_ = false;
  bool blinkOn_ = false;
  bool blinking_ = false;
  bool won_ = false;
  bool skipPending_ = false;
  bool slidingBack_ = false;
  int32_t blinkCount_ = 0;
  AnimButton_t* verifyButton_ = nullptr;
  TMersenneTwister random_;
};
