#pragma once
// One entry of the item-list display: its text types itself in with a looping
// sound, a puzzle heading fills its placeholder runs letter by letter, and a
// found entry waits, shows its struck-through look and fades out.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/rect.h"

class ListItem_t;
class TRenderer;
class TText;
class TTexture;

// The typing sound of a cell; the program plays it through the sound system.
class ListCellSound_t {
 public:
  virtual ~ListCellSound_t() = default;
  virtual void Play(bool loop) = 0;
  virtual void StopAll() = 0;
  virtual void PauseAll(bool pause) = 0;
};

// Gives the sound of a name, or null when it does not load.
using ListCellSoundLoader = std::function<std::unique_ptr<ListCellSound_t>(const std::string& name)>;
// Tests replace the loader; null restores the sound system's.
void SetListCellSoundLoader(ListCellSoundLoader loader);

struct PendingLetters_t {
  std::string letters;
  int32_t group = 0;
  bool typed = false;
  std::string placeholder = "-";
};

class ListCell_t {
 public:
  explicit ListCell_t(const std::string& baseText);
  ~ListCell_t();
  ListCell_t(const ListCell_t&) = delete;
  ListCell_t& operator=(const ListCell_t&) = delete;

  void SetTypingSound(float typingInterval, const std::string& name);
  void SetTimes(float showDelay, float fadeTime, float foundDelay);
  void SetTyping(bool on);
  void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // True while the cell is busy (typing, delayed, placing letters, waiting
  // before its found look).
  bool Update(float dt, bool paused);
  void Draw(bool found, TRenderer* renderer);
  bool IsFadeDone() const { return fadeTime > 0 && fadeElapsed >= fadeTime; }
  bool HasPendingLetters() const { return !pendingLetters.empty(); }
  void AddPendingLetters(const PendingLetters_t& entry) { pendingLetters.push_back(entry); }
  void ProcessPendingLetters();
  void PauseSound(bool pause);

  std::string ShownText() const;
  const TPixelRect& Rect() const { return rect; }
  bool IsTyping() const { return typing; }
  bool HasSound() const { return sound != nullptr; }
  float FadeAlpha() const;

  TText* text = nullptr;       // owned
  TText* foundText = nullptr;  // owned; may equal text
  ListItem_t* item = nullptr;
  int32_t lineHeight = 0;
  bool listDone = false;

 private:
  void ApplyLetters(PendingLetters_t& entry, bool whole);
  void ReleaseSound();
  void ShowText(const std::string& value);
  bool ItemDone() const;
  bool SingleLine() const;

  float lastStep = 0;
  float interval = 0.12f;
  std::string soundName;
  float elapsed = 0;
  bool typing = false;
  std::string pendingText;
  std::unique_ptr<ListCellSound_t> sound;
  float showDelay = 0, showTimer = 0;
  float foundDelay = 0, foundTimer = 0;
  float fadeTime = 0, fadeElapsed = 0;
  std::string baseText;
  std::shared_ptr<TTexture> strikeTexture;
  TPixelRect rect;
  std::vector<PendingLetters_t> pendingLetters;
};
