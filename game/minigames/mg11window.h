#pragma once
// The card machine game: the player drags the paper from the pane onto the
// machine and the card into its slot, where it slides in; then the keys work
// and must be pressed in the level's order. Each right key lights the green
// lamp and reveals one more hidden picture, a wrong key the red lamp. After
// the last key the handle turns by itself and the game is won.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamewidget.h"

class Button_t;
class PictSmall_t;
class TiXmlDocument;
class TSound;
class TTexture;

class TMG11Window : public TMiniGameWidget {
 public:
  enum MachineState { kLoading = 0, kKeys = 1, kHandleTurning = 2, kHandleDone = 3 };

  TMG11Window();
  ~TMG11Window() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TMG11Window"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  void SetGameWin() override;
  void RestartGame(bool reload) override;

  int32_t GetMachineState() const { return machineState_; }
  const std::vector<std::string>& GetCode() const { return code_; }
  size_t GetCodeIndex() const { return codeIndex_; }
  const std::vector<std::unique_ptr<Button_t>>& GetKeys() const { return keys_; }
  const std::vector<std::unique_ptr<PictSmall_t>>& GetRevealParts() const { return revealParts_; }
  // The named single pictures: "LampG", "Text", "TextPrev", "Handle" and so on.
  PictSmall_t* GetPicture(const std::string& element) const;
  PictSmall_t* GetCarried() const { return carried_; }
  bool IsPaperPlaced() const { return paperPlaced_; }
  bool IsCardInserted() const { return cardInserted_; }
  bool IsCardGone() const { return cardGone_; }
  bool IsHandleDone() const { return handleDone_; }
  bool IsWinRequested() const { return winRequested_; }
  bool IsMessageShown() const { return messageShown_; }
  float GetCardSpeed() const { return cardSpeed_; }
  float GetLampLeft() const { return lampLeft_; }
  const TPixelRect& GetCardSlot() const { return cardSlot_; }
  const TPixelRect& GetPaperPlace() const { return paperPlace_; }

 private:
  void LoadLevel(bool reload);
  void ClearLevel();
  void PlaySound(const char* name);
  void Carry(PictSmall_t* picture, const TPixelPoint& point);
  void GoHome(PictSmall_t* picture);
  void SwapCarried(PictSmall_t* from, PictSmall_t* to);
  bool OverField(const TPixelPoint& point) const;
  void DrawHandle();

  std::shared_ptr<TTexture> background_;
  float frameStep_ = 0.016f;
  bool handleDone_ = false;
  bool winRequested_ = false;
  bool messageShown_ = false;
  float winDelay_ = 1.0f;
  TSharedString normalCursor_;
  TSharedString carryCursor_;
  float handlePivotX_ = 0;
  float handlePivotY_ = 0;
  std::unique_ptr<TiXmlDocument> document_;
  std::vector<std::unique_ptr<Button_t>> keys_;
  // The single pictures by element name.
  std::map<std::string, std::unique_ptr<PictSmall_t>> pictures_;
  PictSmall_t* lampGreen_ = nullptr;
  PictSmall_t* lampRed_ = nullptr;
  PictSmall_t* paper_ = nullptr;
  PictSmall_t* card_ = nullptr;
  PictSmall_t* paperIcon_ = nullptr;
  PictSmall_t* cardIcon_ = nullptr;
  PictSmall_t* paperMark_ = nullptr;
  PictSmall_t* handle_ = nullptr;
  PictSmall_t* paperHeld_ = nullptr;
  PictSmall_t* cardHeld_ = nullptr;
  PictSmall_t* cardInSlot_ = nullptr;  // "CardIn", shown once the card has gone in
  std::vector<std::unique_ptr<PictSmall_t>> revealParts_;
  std::map<const PictSmall_t*, TPixelPoint> homes_;
  TPixelRect cardSlot_;
  TPixelRect paperPlace_;
  bool paperPlaced_ = false;
  bool cardInserted_ = false;
  bool cardGone_ = false;
  int32_t machineState_ = kLoading;
  PictSmall_t* carried_ = nullptr;
  std::vector<std::string> code_;
  size_t codeIndex_ = 0;
  float lampTime_ = 0.5f;
  float lampLeft_ = 0;
  float cardSpeed_ = 0;
  float cardMaxSpeed_ = 400;
  float cardY_ = 0;
  float cardMaxY_ = 0;
  float handleSpeed_ = 2;
  float handleMaxAngle_ = 1.2f;
  TSharedString levelPane_;
  TPixelRect levelPanelTextRect_;
  bool hasLevelPanelTextRect_ = false;
  std::map<std::string, std::shared_ptr<TSound>> sounds_;
};
