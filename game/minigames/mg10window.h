/*
 * Declares the traffic game window: the shared textures and rects read from Common, the
 * TrafficSim_t holding junctions and cars, and the sound and timer state Update advances. The
 * getters expose this state; only GetSim and GetRandom allow changes.
 */
#pragma once
// The traffic junction game: a street map where the player switches the
// junctions' lights to steer the red car past the black ones to a finish.
// The cars drive by a fixed step per update, whatever time really passed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/mersennetwister.h"
#include "game/minigames/minigamewidget.h"
#include "game/minigames/trafficsim.h"

class TiXmlElement;
class TSound;
class TSoundInstance;
class TTexture;

class TMG10Window : public TMiniGameWidget {
 public:
  TMG10Window();
  ~TMG10Window() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TMG10Window"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void Draw() override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  void SetGameWin() override;
  void RestartGame(bool reload) override;

  TrafficSim_t& GetSim() { return sim_; }
  const TrafficSim_t& GetSim() const { return sim_; }
  // Tests replace the seed.
  TMersenneTwister& GetRandom() { return random_; }
  bool IsFinishReached() const { return sim_.finishReached; }
  bool IsWinRequested() const { return winRequested_; }
  bool IsMessageShown() const { return messageShown_; }
  float GetFinishDelay() const { return finishDelay_; }
  bool IsRedMotorOn() const { return redMotorOn_; }
  bool IsBlackMotorOn() const { return blackMotorOn_; }
  const std::vector<Klaxon_t>& GetKlaxons() const { return klaxons_; }
  int32_t GetFieldWidth() const { return fieldWidth_; }
  int32_t GetFieldHeight() const { return fieldHeight_; }
  // The level was usable (pictures, cars).
  bool IsLevelValid() const { return levelValid_; }

 private:
  void LoadLevel(bool reload);
  void ReadCommon(const TiXmlElement* common);
  void ClearLevel();
  void PlaySound(const char* name);
  void DrawDebugRects();

  std::shared_ptr<TTexture> background_;
  std::shared_ptr<TTexture> lightVertical_;
  std::shared_ptr<TTexture> lightVerticalHover_;
  std::shared_ptr<TTexture> lightHorizontal_;
  std::shared_ptr<TTexture> lightHorizontalHover_;
  TPixelRect junctionRect_;
  TPixelRect clickRect_;
  TVec2 lightOffset_;
  std::shared_ptr<TTexture> redCarTexture_;
  std::shared_ptr<TTexture> blackCarTexture_;
  std::shared_ptr<TTexture> shadowTexture_;
  float shadowShift_ = 0;
  // Simulated seconds per Update, set again to 0.016 in Init; the simulation and every timer
  // advance by it.
  float frameStep_ = 0.016f;
  bool winRequested_ = false;
  bool messageShown_ = false;
  // Seconds between reaching the finish and showing the win message; reset to 2 on each load, and
  // it may go below 0.
  float finishDelay_ = 2.0f;
  TSharedString fieldCursor_;
  TSharedString otherCursor_;
  // Seconds the black cars take to fade after a win request; a value of 0 or less removes them on
  // the first tick.
  float fadeTime_ = 1.0f;
  float fadeElapsed_ = 0;
  int32_t drawDebugRects_ = 0;
  TrafficSim_t sim_;
  std::vector<Klaxon_t> klaxons_;
  // Loaded sounds by short name; a null entry is skipped when played.
  std::map<std::string, std::shared_ptr<TSound>> sounds_;
  std::shared_ptr<TSoundInstance> redMotor_;
  std::shared_ptr<TSoundInstance> blackMotor_;
  bool redMotorOn_ = false;
  bool blackMotorOn_ = false;
  TMersenneTwister random_;
  // Field size, taken from the background picture or else the window; cars outside it are removed
  // on each Update.
  int32_t fieldWidth_ = 0;
  int32_t fieldHeight_ = 0;
  bool levelValid_ = false;
};
