#pragma once
// The letters game: letters lie at home; a click takes one and a second click
// puts it on an empty destination showing the same letter, which then fades.
// Put anywhere else it goes home. When every destination has faded, a short
// wait, then the win message.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/vec.h"
#include "game/pictures/effholder.h"
#include "game/minigames/minigamewidget.h"

class TTexture;
class TiXmlElement;

struct MG02DestLetter_t {
  std::shared_ptr<TTexture> picture;
  TVec2 pos;
  float alpha = 1;
  int32_t state = 0;  // 0 empty, 1 fading, 2 done
  float time = 0;
  uint32_t letter = 0;
  TPixelRect box;
};

struct MG02SrcLetter_t {
  std::shared_ptr<TTexture> picture;
  TVec2 pos;
  TVec2 home;
  TPixelRect box;
  int32_t state = 0;  // 0 at home, 1 carried, 2 put
  uint32_t letter = 0;
};

// The code point right after the first `mark` in a picture name; the first
// one when there is no mark, 0 when nothing follows it.
uint32_t MG02LetterFromName(const std::string& name, char mark);

class TMG02Window : public TMiniGameWidget, public TEffHolder_t {
 public:
  TMG02Window();
  ~TMG02Window() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TMG02Window"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void Draw() override;
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  void SetGameWin() override;
  void RestartGame(bool full) override;

  static TSharedString LevelXmlPath(int32_t level);
  bool IsComplete() const;

  const std::vector<MG02DestLetter_t>& GetDestinations() const { return destinations_; }
  const std::vector<MG02SrcLetter_t>& GetLetters() const { return letters_; }
  int32_t GetCarried() const { return carried_; }
  bool IsWon() const { return won_; }
  bool IsMessageShown() const { return messageShown_; }
  float GetWinCounter() const { return winCounter_; }

 private:
  void LoadLevel();
  void Follow(const TPixelPoint& point);

  std::shared_ptr<TTexture> background_;
  const float frameStep_ = 0.016f;
  bool won_ = false;
  bool messageShown_ = false;
  float winCounter_ = 0.5f;
  TSharedString mainCursor_;
  TSharedString secondCursor_;
  std::vector<MG02DestLetter_t> destinations_;
  float fadeTime_ = 1.0f;
  std::vector<MG02SrcLetter_t> letters_;
  int32_t carried_ = -1;
};
