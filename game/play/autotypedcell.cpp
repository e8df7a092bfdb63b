/*
 * Runs one cell of an item list. Its text can be typed in one whole character at a time, shown
 * after a delay, or have runs of placeholders filled with letters. Once its item, or the whole
 * list when there is no item, is done, the cell waits, fades its found text and draws a
 * strike-through. Update drives all of this each frame, and sounds come from a replaceable loader.
 */
#include "game/play/autotypedcell.h"

#include "core/base/colour.h"
#include "core/base/sharedstring.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/sound/sound.h"
#include "core/text/textblock.h"
#include "core/windows/text.h"
#include "game/play/itemlist.h"

namespace {

class SystemCellSound_t : public ListCellSound_t {
 public:
  explicit SystemCellSound_t(std::shared_ptr<TSound> sound) : sound(std::move(sound)) {}
  void Play(bool loop) override { sound->Play(loop); }
  void StopAll() override { sound->StopAll(); }
  void PauseAll(bool pause) override { sound->PauseAll(pause); }

 private:
  std::shared_ptr<TSound> sound;
};

std::unique_ptr<ListCellSound_t> LoadSystemSound(const std::string& name) {
  std::shared_ptr<TSound> sound = TSound::Get(TSharedString(name.c_str()), true, 1000);
  if (!sound) return nullptr;
  return std::make_unique<SystemCellSound_t>(std::move(sound));
}

// A function-local static, so the loader exists from first use. SetListCellSoundLoader replaces
// it, and passing an empty loader restores LoadSystemSound.
ListCellSoundLoader& SoundLoader() {
  static ListCellSoundLoader loader = LoadSystemSound;
  return loader;
}

std::unique_ptr<ListCellSound_t> LoadCellSound(const std::string& name) {
  // An empty name gives null without calling the loader.
  if (name.empty()) return nullptr;
  return SoundLoader()(name);
}

std::string TextOf(const TText* text) { return text ? std::string(text->GetText().CStr()) : std::string(); }

// Bytes of one whole character starting at i, so that a localised text never
// shows half a character while it types in.
size_t CharLength(const std::string& s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

void SetListCellSoundLoader(ListCellSoundLoader loader) {
  SoundLoader() = loader ? std::move(loader) : ListCellSoundLoader(LoadSystemSound);
}

ListCell_t::ListCell_t(const std::string& base) : baseText(base) { SetTimes(0, 0, 0); }

ListCell_t::~ListCell_t() {
  // foundText may be the same object as text; in that case it is deleted only once, through text.
  if (foundText != text) delete foundText;
  delete text;
  ReleaseSound();
}

void ListCell_t::ReleaseSound() {
  if (!sound) return;
  sound->StopAll();
  sound.reset();
}

std::string ListCell_t::ShownText() const { return TextOf(text); }

void ListCell_t::ShowText(const std::string& value) {
  if (text) text->SetText(TSharedString(value.c_str()));
}

bool ListCell_t::ItemDone() const { return item && item->done; }

bool ListCell_t::SingleLine() const { return item && !item->showExplainingText; }

float ListCell_t::FadeAlpha() const {
  if (fadeTime <= 0) return 1.0f;
  // Example: fadeTime 2 and fadeElapsed 0.5 give 0.75. Past the fade time the value stays at 0.
  const float a = 1.0f - fadeElapsed / fadeTime;
  return a < 0 ? 0 : a;
}

void ListCell_t::SetTypingSound(float typingInterval, const std::string& name) {
  interval = typingInterval;
  soundName = name;
}

void ListCell_t::SetTimes(float show, float fade, float found) {
  showDelay = show;
  fadeTime = fade;
  foundDelay = found;
  showTimer = foundTimer = fadeElapsed = 0;
  // With a show delay, the current text moves to pendingText and both windows are cleared until
  // Update shows it. The text must therefore already be set when this runs.
  if (showDelay > 0) {
    pendingText = ShownText();
    if (text) text->SetText(TSharedString());
    if (foundText && foundText != text) foundText->SetText(TSharedString());
  }
}

void ListCell_t::SetTyping(bool on) {
  typing = on;
  if (!on) return;
  if (!soundName.empty()) sound = LoadCellSound(soundName);
  const std::string current = ShownText();
  if (current.empty()) return;
  pendingText = current;
  ShowText("");
}

void ListCell_t::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  rect = TPixelRect(left, top, right, bottom);
  if (!text) return;
  TPixelRect span;
  // While typing, the span is measured on the whole pending text, which is shown briefly and then
  // put back, so the cell is placed for its full width.
  if (typing) {
    const std::string shown = ShownText();
    ShowText(pendingText);
    span = text->GetLineSpan();
    ShowText(shown);
  } else {
    span = text->GetLineSpan();
  }
  if (!SingleLine()) return;
  const int32_t freeWidth = (right - left) - (span.right - span.left);
  // Centres a single line. Example: with width 200 and a span 120 wide, freeWidth is 80, r is 40
  // and left moves by 39.
  const int32_t r = static_cast<int32_t>(static_cast<float>(freeWidth) * 0.5f);
  if (r > 0) rect.left += r - 1;
}

// Returns true while the cell is busy: paused, typing, waiting out the show delay, taking a letter
// step, or waiting out the found delay. It returns false otherwise, including during the fade.
bool ListCell_t::Update(float dt, bool paused) {
  if (paused) return true;
  if (typing) {
    const std::string shown = ShownText();
    if (shown.size() < pendingText.size()) {
      elapsed += dt;
      if (interval < elapsed - lastStep) {
        size_t n = shown.size() + CharLength(pendingText, shown.size());
        // A "<br>" right after the new character is revealed together with it, so a line break
        // never shows part of its tag.
        if (pendingText.compare(n, 4, "<br>") == 0 && n + 4 <= pendingText.size()) n += 4;
        ShowText(pendingText.substr(0, n));
        lastStep = elapsed;
        // The looping typing sound starts when the first character appears.
        if (sound && ShownText().size() == CharLength(pendingText, 0)) sound->Play(true);
      }
      return true;
    }
    typing = false;
    ReleaseSound();
  } else if (!pendingText.empty()) {
    showTimer += dt;
    if (showTimer < showDelay) return true;
    ShowText(pendingText);
    if (foundText && foundText != text) foundText->SetText(TSharedString(pendingText.c_str()));
    pendingText.clear();
  } else if (!pendingLetters.empty()) {
    elapsed += dt;
    if (interval < elapsed - lastStep) {
      ProcessPendingLetters();
      lastStep = elapsed;
      return true;
    }
  }
  if ((item && !ItemDone()) || (!item && !listDone)) return false;
  if (foundTimer < foundDelay) {
    foundTimer += dt;
    return true;
  }
  if (fadeElapsed >= fadeTime) return false;
  if (!strikeTexture && text) {
    const TPixelRect span = text->GetLineSpan();
    // Made once, on the first fade step, 7 pixels wider than the line span. With no fade time this
    // point is never reached, and Draw strikes straight on the screen instead.
    strikeTexture = TTexture::CreateRenderTarget(span.right - span.left + 7, span.bottom - span.top, true);
  }
  fadeElapsed += dt;
  if (foundText && foundText->GetTextBlock()) {
    TRgbaColor colour = foundText->GetTextBlock()->GetColor();
    colour.a = FadeAlpha();
    foundText->GetTextBlock()->SetColor(colour);
  }
  return false;
}

void ListCell_t::ApplyLetters(PendingLetters_t& entry, bool whole) {
  if (entry.letters.empty()) return;
  const std::string& p = entry.placeholder;
  if (entry.group < 0 || p.empty()) {
    entry.letters.clear();
    return;
  }
  std::string shown = ShownText();
  int32_t run = 0;
  size_t k = 0;
  bool placed = false;
  // Runs of adjacent placeholders in baseText are counted, and run goes up at the last placeholder
  // of each run. Example: with placeholder "_", baseText "ab__c___" and group 1, the run at 2..3
  // is run 0 and the run at 5..7 is group 1. The first placeholder in shown from index 5 onward
  // receives the next letter.
  for (size_t i = 0; i + p.size() <= baseText.size(); ++i) {
    if (baseText.compare(i, p.size(), p) != 0) continue;
    if (run == entry.group) {
      const size_t at = shown.find(p, i);
      if (at != std::string::npos && k < entry.letters.size()) {
        shown.replace(at, p.size(), 1, entry.letters[k]);
        placed = true;
      }
      ++k;
      // A single step places at most one letter and removes it from the front of letters.
      if (!whole) {
        entry.letters.erase(0, 1);
        break;
      }
      if (k >= entry.letters.size()) break;
      // A whole entry fills its own run only, never the runs after it.
      if (i + 2 * p.size() > baseText.size() || baseText.compare(i + p.size(), p.size(), p) != 0) break;
    } else if (i + 2 * p.size() > baseText.size() || baseText.compare(i + p.size(), p.size(), p) != 0) {
      ++run;
    }
  }
  if (placed) {
    ShowText(shown);
    if (foundText && foundText != text) foundText->SetText(TSharedString(shown.c_str()));
  } else {
    // The run does not occur: the entry places nothing and ends.
    entry.letters.clear();
  }
  if (whole) entry.letters.clear();
}

void ListCell_t::ProcessPendingLetters() {
  // Letters wait until the whole base text is shown.
  if (pendingLetters.empty() || ShownText().size() != baseText.size()) return;
  // When the first entry is untyped, every untyped entry fills its run at once. Typed entries
  // stay, in order, and fill one letter per step.
  if (!pendingLetters.front().typed) {
    std::vector<PendingLetters_t> kept;
    for (PendingLetters_t& entry : pendingLetters) {
      if (entry.typed) {
        kept.push_back(entry);
      } else {
        ApplyLetters(entry, true);
      }
    }
    pendingLetters = std::move(kept);
    if (pendingLetters.empty()) return;
  }
  PendingLetters_t& first = pendingLetters.front();
  // The sound plays once, unlooped, as an entry starts, and is released when that entry's letters
  // run out.
  if (!sound && !soundName.empty()) {
    sound = LoadCellSound(soundName);
    if (sound) sound->Play(false);
  }
  ApplyLetters(first, false);
  if (first.letters.empty()) {
    pendingLetters.erase(pendingLetters.begin());
    ReleaseSound();
  }
}

void ListCell_t::PauseSound(bool pause) {
  if (sound) sound->PauseAll(pause);
}

void ListCell_t::Draw(bool found, TRenderer* renderer) {
  const int32_t height = rect.bottom - rect.top;
  if (found && foundText && foundTimer >= foundDelay && foundText->GetTextBlock()) {
    DrawTextInRect(foundText->GetTextBlock(), rect, 1.0f, 0, 1.0f, false, nullptr);
    if (!renderer || !text) return;
    const TRgbaColor colour = foundText->GetTextBlock()->GetColor();
    const TPixelRect span = text->GetLineSpan();
    // With a strike texture, the line is drawn in the texture's own coordinates at half the line
    // height plus 2..4. Without one, it goes straight on the screen, from 2 pixels left of the
    // span to 6 right of it.
    if (SingleLine()) {
      if (strikeTexture) {
        const float h = static_cast<float>(span.bottom - span.top);
        renderer->FillRectangle(TPixelRect(0, static_cast<int32_t>(h * 0.5f + 2), strikeTexture->GetWidth(),
                                           static_cast<int32_t>(h * 0.5f + 4)),
                                colour, strikeTexture);
      } else {
        const int32_t mid = rect.top + (span.top + span.bottom) / 2;
        renderer->FillRectangle(TPixelRect(rect.left + span.left - 2, mid, rect.left + span.right + 6, mid + 2),
                                colour);
      }
    } else {
      const int32_t lines = text->GetLineCount();
      for (int32_t i = 0; i < lines; ++i) {
        // Multi-line text gets one strike per line, at the middle of each lineHeight.
        const float y = (static_cast<float>(i) + 0.5f) * static_cast<float>(lineHeight);
        if (strikeTexture) {
          renderer->FillRectangle(
              TPixelRect(0, static_cast<int32_t>(y), strikeTexture->GetWidth(), static_cast<int32_t>(y + 2)), colour,
              strikeTexture);
        } else {
          const float top = static_cast<float>(rect.top);
          renderer->FillRectangle(TPixelRect(rect.left + span.left - 2, static_cast<int32_t>(top + y),
                                             rect.left + span.right + 6, static_cast<int32_t>(top + y + 2)),
                                  colour);
        }
      }
    }
    if (strikeTexture) {
      const float w = static_cast<float>(strikeTexture->GetWidth());
      const float h = static_cast<float>(strikeTexture->GetHeight());
      strikeTexture->DrawAt(static_cast<float>(rect.left + span.left) + w * 0.5f - 2,
                            static_cast<float>(rect.top) + h * 0.5f, 1.0f, 1.0f, 0, 0);
    }
    return;
  }
  (void)height;
  if (text && text->GetTextBlock()) DrawTextInRect(text->GetTextBlock(), rect, 1.0f, 0, 1.0f, false, nullptr);
}
