/*
 * Reads a credits text file named by the window's style and turns each line into text mark-up. A
 * plain line goes into a full-width block; a line split by "|" goes into two column blocks. All
 * three blocks scroll upward together in a loop. Init reads the style, has ReadFile fill the three
 * texts, pads and doubles them, builds the text blocks and measures the loop height, so it must
 * run before Draw. Draw asks ScrollOffsetAt for the offset, whose clock starts on the first frame
 * the window is the top modal. OnMessage closes the window through the modal stack when OK is
 * pressed.
 */
#include "game/menus/credits.h"

#include <algorithm>
#include <cstdio>

#include "core/base/vec.h"
#include "core/files/datanames.h"
#include "core/files/file.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/runtime/message.h"
#include "core/runtime/timesource.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"
#include "game/data/xmldocs.h"
#include "game/ui/buttonnames.h"
#include "game/ui/modalstack.h"

// Registers the class as "TCredits" under kBoardWidgetClass, with a factory that makes a TCredits
// as a TWindow.
constinit const TClassDescriptor kCreditsClass{"TCredits", &kBoardWidgetClass, &MakeInstance<TWindow, TCredits>};

namespace {

// Upper bound handed to FileReadAll: 4 << 20 = 4194304 bytes.
constexpr uint32_t kMaxCreditsFileBytes = 4u << 20;

// Maps a 0..1 component to a byte, clamped to 0..255 and truncated, e.g. 0.5 -> 127.5 -> 127. The
// !(scaled > 0) form also sends NaN to 0, since any comparison with NaN is false.
int32_t ColourByte(float component) {
  const float scaled = component * 255.0f;
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return int32_t(scaled);
}

// Only space and tab count; line breaks are already gone after SplitCreditsLines.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Trims spaces and tabs at both ends, then copies the rest, turning each "[" into an opening font
// tag in headerColour and each "]" into a closing tag; brackets are not checked for pairing.
// Example: "  [Art] Bob " with "ff0000ff" gives "<font color='ff0000ff'>Art</font> Bob\n". A blank
// line gives "\n" alone.
std::string ConvertCreditsLine(const std::string& line, const std::string& headerColour) {
  size_t end = line.size();
  while (end > 0 && IsBlank(line[end - 1])) --end;
  size_t start = 0;
  while (start < end && IsBlank(line[start])) ++start;
  std::string out;
  for (size_t i = start; i < end; ++i) {
    if (line[i] == '[') {
      out += "<font color='" + headerColour + "'>";
    } else if (line[i] == ']') {
      out += "</font>";
    } else {
      out += line[i];
    }
  }
  // The line feed is added even to an empty result, so every input line stays exactly one output
  // line.
  out += '\n';
  return out;
}

// An LF, a CR or a CR LF pair ends a line, the pair counting as one break. open records whether
// characters follow the last break: "a\nb" gives {"a","b"}, "a\n" gives {"a"} only, and "\n\n"
// gives two empty lines.
std::vector<std::string> SplitCreditsLines(const std::string& content) {
  std::vector<std::string> lines;
  std::string current;
  bool open = false;
  for (size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(current);
      current.clear();
      open = false;
      // Skips the LF of a CR LF pair; a lone CR ends the line by itself.
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    } else {
      current += c;
      open = true;
    }
  }
  if (open) lines.push_back(current);
  return lines;
}

TCredits::TCredits() : TBoardWidget("CreditsWindow", true) { SetName("CreditsWindow"); }

TCredits::~TCredits() = default;

TWindow* TCredits::Create() { return new TCredits; }
TClassId TCredits::ClassId() { return &kCreditsClass; }

void TCredits::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  KeepDialogName(*this, "CreditsWindow");
  // Negative style values become 0 before the cast, so they cannot wrap to huge unsigned times.
  loopTime_ = uint32_t(std::max(0, GetStyleInt(style, "time", 0)));
  introPause_ = uint32_t(std::max(0, GetStyleInt(style, "intropause", 0)));
  // The gap may be negative, the column width may not; both are bounded by kStyleDistanceLimit.
  columnGap_ = GetBoundedStyleInt(style, "columngap", 0, -kStyleDistanceLimit, kStyleDistanceLimit, GetName());
  columnWidth_ = GetBoundedStyleInt(style, "columnwidth", 0, 0, kStyleDistanceLimit, GetName());
  font_ = style.GetString("font", TSharedString());
  fontSize_ = GetBoundedStyleInt(style, "fontsize", 16, -kStyleFontSizeLimit, kStyleFontSizeLimit, GetName());
  const TVec4 white(1, 1, 1, 1);
  // The four floats come through GetRect, with white when the key is absent.
  const TVec4 fc = style.GetRect("fontcolor", white);
  fontColour_ = TRgbaColor(fc.x, fc.y, fc.z, fc.w);
  const TVec4 hc = style.GetRect("headercolor", white);
  char hex[16];
  // Eight hex digits in the order read, e.g. (1, 0.5, 0, 1) gives "ff7f00ff"; the 16-byte buffer
  // holds the eight digits and the terminator.
  std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", ColourByte(hc.x), ColourByte(hc.y), ColourByte(hc.z),
                ColourByte(hc.w));
  headerColour_ = hex;
  file_ = style.GetString("file", TSharedString());
  int32_t x = 0, y = 0, w = 0, h = 0;
  const TSharedString rect = style.GetString("textrect", TSharedString());
  // textrect is x, y, width, height; unless all four numbers scan, the text fills the whole
  // window.
  if (ScanInts(rect.CStr(), {&x, &y, &w, &h}) == 4) {
    textRect_ = TPixelRect(x, y, x + w, y + h);
  } else {
    textRect_ = GetLocalRect();
  }

  // ReadFile must come first: the padding and doubling below extend what it writes.
  ReadFile();
  // A screen of empty lines follows the credits.
  const int32_t height = GetLocalRect().Height();
  if (fontSize_ > 0 && height > 0) {
    // One line feed per fontSize_ pixels of window height, e.g. 480 / 16 = 30 empty lines.
    const std::string padding(size_t(height / fontSize_), '\n');
    leftText_ += padding;
    rightText_ += padding;
    fullText_ += padding;
  }
  // Doubled, so that wrapping after one copy does not jump.
  leftText_ += std::string(leftText_);
  // std::string(...) makes a copy first, so the append never reads the string it is growing.
  rightText_ += std::string(rightText_);
  fullText_ += std::string(fullText_);
  // The full-width block spans both columns and the gap between them.
  const int32_t fullWidth = 2 * columnWidth_ + columnGap_;
  auto make = [&](const std::string& text, int32_t width) {
    return CreateTextBlock(TSharedString(text.c_str(), int(text.size())), width, height, TTextBlock::kCentre, font_,
                           fontSize_, fontColour_);
  };
  leftBlock_ = make(leftText_, columnWidth_);
  rightBlock_ = make(rightText_, columnWidth_);
  fullBlock_ = make(fullText_, fullWidth);
  // Logs the first block whose mark-up problem text is not empty, then stops.
  for (const TTextBlock* block : {leftBlock_.get(), rightBlock_.get(), fullBlock_.get()}) {
    if (!block || block->GetMarkupProblem().IsEmpty()) continue;
    LogPrintf("TCredits: the credits file '%s': %s; that mark-up is left out", file_.CStr(),
              block->GetMarkupProblem().CStr());
    break;
  }
  // Each block holds two copies, so half the left block's height at scale 1 is one loop. Each file
  // line adds one line to the left text and one to the right, so the two columns have the same
  // number of lines.
  loopHeight_ = leftBlock_ ? leftBlock_->GetBounds(1.0f).bottom / 2 : 0;
  // Every Init resets the clock; the first draw in which the window is seen sets startTime_.
  started_ = false;
  startTime_ = 0;
  if (loopTime_ == 0 || fontSize_ <= 0) {
    LogPrintf("TCredits: time %u and fontsize %d must be above 0 to scroll; the credits stand still", loopTime_,
              fontSize_);
  }
}

// Each text starts as one empty line and stays so if the name is refused or the read fails. A name
// refused by IsDataFolderName returns without a log; a failed read is logged.
void TCredits::ReadFile() {
  leftText_ = "\n";
  rightText_ = "\n";
  fullText_ = "\n";
  std::string content;
  if (!IsDataFolderName(file_.CStr(), "credits")) return;
  if (file_.IsEmpty() || !FileReadAll(file_.CStr(), content, kFileReadBinary, kMaxCreditsFileBytes)) {
    LogPrintf("TCredits: cannot read the credits file '%s'", file_.CStr());
    return;
  }
  for (const std::string& line : SplitCreditsLines(content)) {
    // The first "|" splits the line: the part before it goes left, the rest (any later "|"
    // included) goes right, and the full text gets an empty line. Without "|", the full text gets
    // the line and both columns get empty lines. All three texts therefore gain one line per file
    // line and stay aligned as they scroll.
    const size_t bar = line.find('|');
    if (bar != std::string::npos) {
      leftText_ += ConvertCreditsLine(line.substr(0, bar), headerColour_);
      rightText_ += ConvertCreditsLine(line.substr(bar + 1), headerColour_);
      fullText_ += '\n';
    } else {
      leftText_ += '\n';
      rightText_ += '\n';
      fullText_ += ConvertCreditsLine(line, headerColour_);
    }
  }
}

void TCredits::PostInit(const TWindowStyle& style) {
  TBoardWidget::PostInit(style);
  // The OK button's name comes from the style key "butok".
  AddButton(style.GetString("butok", TSharedString()).CStr());
}

// The first call fixes startTime_. Unsigned subtraction gives the right difference even across a
// wrap of the 32-bit clock. The intro pause is taken off, the rest is taken modulo loopTime_ and
// scaled to loopHeight_ in 64 bits so the product cannot overflow. Example: loopTime_ 60000,
// loopHeight_ 3000, introPause_ 2000, 32000 after start: t = 30000, offset = 30000 * 3000 / 60000
// = 1500.
int32_t TCredits::ScrollOffsetAt(uint32_t now) {
  if (!started_) {
    started_ = true;
    startTime_ = now;
  }
  uint32_t t = now - startTime_;
  t = t < introPause_ ? 0 : t - introPause_;
  // Checked after the clock has started, so a still window still records its start.
  if (loopTime_ == 0 || fontSize_ <= 0) return 0;
  return int32_t(int64_t(t % loopTime_) * loopHeight_ / int64_t(loopTime_));
}

void TCredits::DrawBlock(TTextBlock* block, const TPixelRect& rect, float scroll) {
  // Null blocks and empty or inverted rects are skipped; a columnWidth_ of 0 leaves both columns
  // undrawn.
  if (!block || rect.right <= rect.left || rect.bottom <= rect.top) return;
  block->SetScroll(scroll);
  DrawTextInRect(block, rect, 1.0f, 0, 1.0f, false, nullptr);
}

bool TCredits::IsSeen() const {
  TWindowManager* manager = GetWindowManager();
  TModalWindow* modal = GetModalParent();
  // True when there is no manager or no modal parent to compare, or when the modal parent is the
  // manager's top modal.
  return !manager || !modal || manager->GetTopModal() == modal;
}

void TCredits::Draw() {
  // The clock starts with the first frame in which the credits are seen: a
  // frame drawn while another window lies over them (a message, the fade of
  // a transition) does not start the scroll the player has not seen yet.
  const int32_t offset = started_ || IsSeen() ? ScrollOffsetAt(GetFrameworkTime()) : 0;
  // SetScroll gets the pixel offset divided by the font size, e.g. 1500 / 16 = 93.75.
  const float scroll = fontSize_ > 0 ? float(offset) / float(fontSize_) : 0.0f;
  TRenderer* renderer = PeekRenderer();
  // 2D drawing is begun only if it is not already active, and ended only if this call began it.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  const int32_t width = GetLocalRect().Width();
  // The full-width block starts columnGap_ right of the text rect's left and ends columnGap_ short
  // of the window's width.
  DrawBlock(fullBlock_.get(), TPixelRect(textRect_.left + columnGap_, textRect_.top, width - columnGap_, textRect_.bottom),
            scroll);
  // The two columns scroll with the full-width lines they stand beside.
  const int32_t left = textRect_.left;
  DrawBlock(leftBlock_.get(), TPixelRect(left, textRect_.top, left + columnWidth_, textRect_.bottom), scroll);
  // The right column starts after the left column and the gap, e.g. left 40, width 200, gap 30
  // gives 270..470.
  const int32_t right = left + columnWidth_ + columnGap_;
  DrawBlock(rightBlock_.get(), TPixelRect(right, textRect_.top, right + columnWidth_, textRect_.bottom), scroll);
  if (began) renderer->End2d();
  // Drawn last, so whatever the base widget draws lies over the text.
  TBoardWidget::Draw();
}

bool TCredits::OnMessage(TMessage* message) {
  // Only a button press whose name passes the "ok" check is handled; everything else returns
  // false.
  if (!message || message->GetType() != kButtonPress || !IsButtonName(message->GetName(), "ok")) return false;
  GetModalStack()->PopModal(this, kClosed, true);
  return true;
}
