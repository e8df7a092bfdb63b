#pragma once
// The picture-cycling tables: a sequence of painted tables in which the
// player cycles the alternatives shown at some places until each place shows
// its right picture. A completed table shows its final picture, then the
// next table fades in over it. The only mini-game with a hint charge: the
// hint flies from the charge's button to the next place to click.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/mg06table.h"
#include "game/minigames/minigamewidget.h"

class MovingEmitter_t;
class TiXmlDocument;
class ParticlesSystem_t;
class TSound;

// Fade times shared by every load: a level file without them keeps the values
// of the one before.
extern float MG06EffTime;
extern float MG06StartEffTime;

class TMG06Window : public TMiniGameWidget {
 public:
  TMG06Window();
  ~TMG06Window() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TMG06Window"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  void SetGameWin() override;
  bool ShowHint() override;
  void RestartGame(bool full) override;

  // Tests put a rectangle test in place of the pictures' alpha test.
  void SetHitTest(MG06HitTest hit) { hitTest_ = std::move(hit); }
  const std::vector<std::unique_ptr<MG06Table_t>>& GetTables() const { return tables_; }
  MG06Table_t* GetCurrentTable() const;
  int32_t GetCurrentIndex() const { return current_; }
  bool IsDone() const { return done_; }
  bool IsWon() const { return won_; }
  bool IsClosingGame() const { return closingGame_; }
  float GetFlySpeed() const { return flySpeed_; }
  size_t GetFlyingHintCount() const { return flyingHints_.size(); }
  ParticlesSystem_t* GetParticles() const { return particleSystem_.get(); }
  // The panel label's arguments: table number, table count, "k/n".
  const std::array<std::string, 3>& GetPanelArguments() const { return panelArguments_; }

 private:
  void LoadLevel(bool full);
  void UpdatePanelText();
  void ClearFlyingHints();
  void PlaySound(const char* name);
  void UpdateFlyingHints();

  float frameStep_ = 0.016f;
  bool done_ = false;
  bool won_ = false;
  bool closingGame_ = false;
  float winDelay_ = 0;
  TSharedString fieldCursor_;
  TSharedString otherCursor_;
  TSharedString panelLabel_;
  std::vector<std::unique_ptr<MG06Table_t>> tables_;
  int32_t current_ = 0;
  std::unique_ptr<TiXmlDocument> document_;
  std::unique_ptr<ParticlesSystem_t> particleSystem_;
  struct FlyingHint {
    std::unique_ptr<MovingEmitter_t> emitter;
    float elapsed = 0;
  };
  std::vector<FlyingHint> flyingHints_;
  float flySpeed_ = 500;
  std::shared_ptr<TSound> findSound_;
  std::shared_ptr<TSound> newTableSound_;
  MG06HitTest hitTest_;
  std::array<std::string, 3> panelArguments_;
};
