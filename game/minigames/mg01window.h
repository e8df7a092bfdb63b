#pragma once
// The grid walk: a man walks a fixed 15 by 15 maze along shortest paths to
// the key and then the gate, while four towers sweep their light clockwise
// round the blocks of their quarters. Standing in a lit block loses the try.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/graphics/assetmap.h"
#include "game/pictures/effholder.h"
#include "game/minigames/minigamewidget.h"

class PictSmall_t;
class TAnimatedSprite;
class TSound;
class TTexture;
class TiXmlElement;

struct MG01Cell_t {
  int32_t column = 0;
  int32_t row = 0;
  bool operator==(const MG01Cell_t& other) const { return column == other.column && row == other.row; }
};

struct MG01Tower_t {
  int32_t column = 0;  // of its quarter, 0 or 1
  int32_t row = 0;
  int32_t state = 0;   // 0 top left, 1 top right, 3 bottom right, 2 bottom left
  float effTime = 0;
  float elapsed = 0;

  void Update(float dt);
  // The lattice point (0 to 3 each way) whose block is lit.
  MG01Cell_t LightPoint() const;
  int32_t Quarter() const { return column + 2 * row; }
};

// What a man's path, the maze and the light blocks are; no window needed.
namespace MG01Maze {
constexpr int32_t kSize = 15;
bool IsFree(const MG01Cell_t& cell);
MG01Cell_t PointToCell(int32_t x, int32_t y);
// Where a lattice point's light shines brightest, in field pixels.
TPixelPoint LightCentre(const MG01Cell_t& lattice);
// Centre of a cell in field pixels.
TPixelPoint CellCentre(const MG01Cell_t& cell);
// The path runs from `to` (first) back to `from` (last); [from] when `to` is
// the same cell or cannot be reached.
std::vector<MG01Cell_t> FindPath(const MG01Cell_t& from, const MG01Cell_t& to);
bool BlockHolds(const MG01Cell_t& latticePoint, const MG01Cell_t& cell);
// The field pixels of a lattice point's block, right and bottom exclusive:
// exactly the points PointToCell puts in a cell of that block.
TPixelRect BlockRect(const MG01Cell_t& latticePoint);
// 0 standing, 1 left, 2 right, 3 up, 4 down, from the last two path cells.
int32_t Facing(const std::vector<MG01Cell_t>& path);
}  // namespace MG01Maze

class TMG01Window : public TMiniGameWidget, public TEffHolder_t {
 public:
  TMG01Window();
  ~TMG01Window() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TMG01Window"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  void OnModalClosed(TWindow* closed, int32_t result) override;
  void SetGameWin() override;
  void RefreshTextures() override;
  void RestartGame(bool full) override;
  void OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) override;

  static TSharedString LevelXmlPath(int32_t level);
  static TSharedString WinMessageKey(int32_t level);

  const std::vector<MG01Cell_t>& GetPath() const { return path_; }
  const std::vector<MG01Cell_t>& GetTargets() const { return targets_; }
  const std::vector<MG01Tower_t>& GetTowers() const { return towers_; }
  std::vector<MG01Tower_t>& GetTowers() { return towers_; }
  MG01Cell_t GetManCell() const { return path_.back(); }
  float GetStepTimer() const { return stepTimer_; }
  bool IsWon() const { return won_; }
  bool IsCaught() const { return caught_; }
  bool IsEnded() const { return ended_; }
  PictSmall_t* GetKeyPict() const { return keyPict_; }
  PictSmall_t* GetGatePict() const { return gatePict_; }
  MG01Cell_t GetKeyCell() const { return keyCell_; }
  // The field drawn lit this frame: each tower's block, which catches.
  std::vector<TPixelRect> LitAreas() const;
  // Where the man is drawn this frame.
  TPixelPoint ManPoint() const;
  bool HasLitTile(int32_t quarter) const { return litTiles_[size_t(quarter & 3)] != nullptr; }

 private:
  void LoadCommon(const TiXmlElement* root);
  void LoadLevel(const TiXmlElement* root, bool full);
  bool CheckWin();
  void BuildLitTiles();
  void DrawQuarters(bool lit);
  void DrawMan(const TPixelPoint& point);
  void ShowLoseMessage();
  void StandStill();
  bool InLight(const MG01Cell_t& cell) const;

  std::vector<MG01Tower_t> towers_;
  std::array<int32_t, 4> towerOfQuarter_{-1, -1, -1, -1};
  int32_t facing_ = 0;
  std::shared_ptr<TTexture> manPicture_;
  std::array<std::shared_ptr<TAnimatedSprite>, 5> manSprites_;  // stop, left, right, up, down
  TAssetMap animations_;
  const float frameStep_ = 0.016f;
  bool won_ = false;
  bool ended_ = false;
  bool caught_ = false;
  std::shared_ptr<TTexture> darkTexture_;
  float darkness_ = 0.2f;
  std::array<std::shared_ptr<TTexture>, 4> tiles_;
  std::array<std::shared_ptr<TTexture>, 4> litTiles_;
  int32_t lightAdd_ = 40;
  int32_t backgroundW_ = 834;
  int32_t backgroundH_ = 768;
  TSharedString mainCursor_;
  TSharedString secondCursor_;
  std::vector<MG01Cell_t> targets_;
  PictSmall_t* keyPict_ = nullptr;
  PictSmall_t* gatePict_ = nullptr;
  MG01Cell_t keyCell_;
  std::shared_ptr<TSound> aimSound_;
  bool restartAtKey_ = false;
  std::vector<MG01Cell_t> path_{{6, 13}};
  float stepTimer_ = 0;
};
