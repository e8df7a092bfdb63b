#pragma once
// The sequence-repeating game: the window lights its buttons one after
// another and the player presses them back in the same order. Each correct
// combination lights the next lamp; a wrong press shows the error picture
// and the sequence is played again. All lamps lit: the final animations,
// then the win message. There is no way to lose.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/mersennetwister.h"
#include "core/graphics/assetmap.h"
#include "core/runtime/clock.h"
#include "game/minigames/minigamewidget.h"

class TAnimatedSprite;
class TSound;
class TSprite;
class TTexture;
class TXmlNode;

// How sequences grow: what MakeSequence, a correct combination, an error
// and a new game do to them, for each "random_type".
struct SimonSequence_t {
  int32_t randomType = 0;
  int32_t stepCount = 1;
  std::vector<int32_t> sequence;  // 1-based button numbers
  std::vector<int32_t> input;

  // Adds stepCount buttons drawn from `draw` (a number in [0, 1)).
  void Make(int32_t buttons, const std::function<double()>& draw);
  // `combinationsDone` counts this one.
  void OnCorrect(int32_t combinationsDone);
  void OnError();
  void OnBegin();
  // 0 while the input matches so far, -1 at a difference, 1 when complete.
  int32_t Check() const;
};

class TSimonEngine : public TMiniGameWidget {
 public:
  TSimonEngine();
  ~TSimonEngine() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TSimonEngine"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  void SetGameWin() override;
  void RestartGame(bool full) override;

  bool LoadData(const TXmlNode& main);
  void BeginGame();
  void Replay() { BeginGame(); }
  void MakeSequence();
  void ShowAction(int32_t index);
  void HideSignals();
  void HideActions();
  // Tests replace the generator's seed.
  void SeedRandom(uint32_t seed) { random_.Seed(seed); }
  // The alpha threshold of the buttons' hit test; tests without a renderer
  // test the bounds only (-1).
  void SetHitThreshold(int32_t threshold) { hitThreshold_ = threshold; }

  const SimonSequence_t& GetSequence() const { return sequence_; }
  const std::vector<std::shared_ptr<TSprite>>& GetButtons() const { return buttons_; }
  const std::vector<std::shared_ptr<TSprite>>& GetSignals() const { return signals_; }
  const std::vector<std::shared_ptr<TSprite>>& GetActions() const { return actions_; }
  int32_t GetCombinationsDone() const { return combinationsDone_; }
  int32_t GetLastResult() const { return lastResult_; }
  bool IsDemonstrating() const { return demonstrating_; }
  bool IsAcceptingInput() const { return acceptingInput_; }
  bool IsFinal() const { return final_; }
  // The button lit by the demonstration now, -1 for none.
  int32_t GetLitButton() const { return litButton_; }

 private:
  void SetButtonLit(int32_t index, bool lit);
  void StartFinal();
  // False when the press was an error.
  bool Press(int32_t index);

  int32_t lastResult_ = 0;
  int32_t numberCombinations_ = 0;
  std::vector<std::shared_ptr<TSound>> sounds_;  // error, success, final, then one per button
  TAssetMap assets_;
  std::vector<std::shared_ptr<TSprite>> buttons_;
  std::shared_ptr<TSprite> buttonsLayer_;
  std::vector<std::shared_ptr<TSprite>> signals_;
  std::shared_ptr<TSprite> signalsLayer_;
  std::vector<std::shared_ptr<TSprite>> actions_;
  std::shared_ptr<TSprite> actionsLayer_;
  std::shared_ptr<TSprite> animationsLayer_;
  TClock signalClock_;
  TClock gapClock_;
  TClock pauseClock_;
  TClock finalClock_;
  bool lightNow_ = false;
  bool readyForSignal_ = false;
  SimonSequence_t sequence_;
  size_t playPosition_ = 0;
  bool pressed_ = false;
  int32_t pressedButton_ = 0;
  bool makeSequencePending_ = false;
  bool demonstrating_ = false;
  bool inputGiven_ = false;
  bool acceptingInput_ = false;
  int32_t combinationsDone_ = 0;
  bool final_ = false;
  std::vector<std::shared_ptr<TAnimatedSprite>> animations_;
  TMersenneTwister random_;
  int32_t litButton_ = -1;
  int32_t hitThreshold_ = 1;
  int32_t tunesShown_ = 0;  // demonstrations begun, for the log
  std::shared_ptr<TTexture> background_;
};
