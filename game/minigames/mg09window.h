#pragma once
// The mosaic: pieces wait in a tray; a click takes one, it follows the
// pointer, and a second click drops it. Dropped within 10 pixels of a free
// place that accepts its number it snaps there for good; over the tray it
// goes back; elsewhere it stays loose. Every piece fixed wins.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/vec.h"
#include "game/minigames/minigamewidget.h"

class TTexture;
class TiXmlElement;

// A mini-game's per-level file name and main cursor.
class TMGResources {
 public:
  virtual ~TMGResources() = default;
  virtual void LoadLevel(int32_t level) {}
  virtual TSharedString LevelXmlPath(int32_t level) { return TSharedString(); }
  TSharedString mainCursor;
};

class Game09Resources_t : public TMGResources {
 public:
  void LoadLevel(int32_t level) override;
  TSharedString LevelXmlPath(int32_t level) override;
  static TSharedString WinMessageKey(int32_t level);
};

struct MosaicPiece {
  int32_t num = 0;
  TVec2 pos;
  int32_t order = 0;  // 0 is the top of the stack
  bool inTray = true;
  bool fixed = false;
  std::shared_ptr<TTexture> img;
  std::shared_ptr<TTexture> set;
  TSharedString preview;

  std::shared_ptr<TTexture> CurrentPicture() const;
  TPixelRect GetRect() const;
  bool HitTest(int32_t x, int32_t y) const;
  void Draw() const;
};

struct MosaicPlace {
  std::vector<int32_t> nums;
  TVec2 pos;
  bool free = true;
};

struct TrayEntry {
  bool visible = true;
  bool shown = false;
  int32_t piece = -1;
  TVec2 pos;
  std::shared_ptr<TTexture> picture;
  bool HitTest(int32_t x, int32_t y) const;
};

struct PieceTray {
  TVec2 pos;
  TPixelRect rect;
  int32_t lastShown = -1;
  std::vector<TrayEntry> entries;

  void AddPiece(const MosaicPiece& piece, int32_t index);
  void HidePiece(int32_t index);
  void Layout();
  int32_t PieceAt(int32_t x, int32_t y) const;
  void Draw() const;
};

// True when the pixel of the picture at (x, y) is not transparent; a picture
// whose pixels cannot be read counts as solid.
bool MosaicPixelHit(const std::shared_ptr<TTexture>& picture, int32_t x, int32_t y);

class TMG09Window : public TMiniGameWidget {
 public:
  TMG09Window();
  ~TMG09Window() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TMG09Window"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void Draw() override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  void OnModalClosed(TWindow* closed, int32_t result) override;
  void SetGameWin() override;

  void SetPieceOrder(int32_t piece, int32_t newOrder);
  bool IsComplete() const;

  const std::vector<MosaicPiece>& GetPieces() const { return pieces_; }
  const std::vector<MosaicPlace>& GetPlaces() const { return places_; }
  const PieceTray& GetTray() const { return tray_; }
  int32_t GetCarried() const { return carried_; }
  bool IsWon() const { return won_; }

 private:
  void LoadLevelXml();
  void Drop();
  void Take(int32_t piece);
  void ValidateLevel();

  std::shared_ptr<TTexture> background_;
  TVec2 mosaicPos_;
  std::vector<MosaicPiece> pieces_;
  std::vector<MosaicPlace> places_;
  PieceTray tray_;
  int32_t carried_ = -1;
  bool won_ = false;
  TVec2 lastPointer_;
  bool messageShown_ = false;
  Game09Resources_t resources_;
};
