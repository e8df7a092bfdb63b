/*
 * Lays out mark-up text into lines of styled runs for a block of given width and height. Layout
 * reads the text byte by byte, hands each '<' to the TMarkupState together with the '>' a
 * TagCloseFinder found, and closes a run at every tag, newline, font switch and soft hyphen, so
 * each run has a single style. It measures glyphs in quarter pixels, breaks a line that would pass
 * the width at a soft hyphen, a space or the overflowing character, and rolls the state back with
 * RestoreStyle when a break takes runs back. Each line then gets its height, baseline and
 * horizontal anchor from the alignment, and the block its vertical anchor from the flags; each
 * setter that changes a value lays the whole text out again.
 */
#include "core/text/textblock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/base/utf8.h"
#include "core/files/log.h"
#include "core/runtime/platform.h"
#include "core/text/fontcache.h"
#include "core/text/textfonts.h"
#include "core/text/textlayoututil.h"
#include "core/text/vecfont.h"

namespace {

// Takes back the style of the text where a line break lets the next line
// begin: the state a run was made in holds to its end, because every tag
// closes the run.
void RestoreStyle(TMarkupState& state, const TTextRun& run) {
  state.SetFontDepth(run.fontDepth);
  state.bold = run.bold;
  state.italic = run.italic;
  state.underline = run.underline;
  state.linkId = run.linkId;
  state.linkColour = run.linkColour;
  state.outlineSize = run.outlineSize;
  state.outlineColour = run.outlineColour;
}

// The first '>' after each '<' the layout reads. Every byte is searched
// once, also when a line break takes the layout back, so that a text of many
// '<' and no '>' is laid out in time linear in its length.
class TagCloseFinder {
 public:
  // Nothing is searched at first: mFrom sits at the end and mClose is -1.
  TagCloseFinder(const char* text, int32_t length) : mText(text), mLength(length), mFrom(length) {}

  // The first '>' at or after p, -1 when there is none.
  int32_t After(int32_t p) {
    // Going back before mFrom, only [p, mFrom) is new, and when it holds no '>' the cached mClose
    // is still the first after p; past a cached '>' the search runs from p to the end. For
    // "a<b<c>", After(1) finds 5 and After(3) then returns 5 with no search.
    if (p < mFrom) {
      // Back before the part searched: only the stretch up to it is new.
      const int32_t found = Find(p, mFrom);
      if (found >= 0) mClose = found;
      mFrom = p;
    } else if (mClose >= 0 && mClose < p) {
      mClose = Find(p, mLength);
      mFrom = p;
    }
    return mClose;
  }

 private:
  int32_t Find(int32_t from, int32_t to) const {
    const void* found = std::memchr(mText + from, '>', static_cast<size_t>(to - from));
    return found ? static_cast<int32_t>(static_cast<const char*>(found) - mText) : -1;
  }

  const char* mText;
  int32_t mLength;
  // No '>' lies in [mFrom, mClose); mClose is the first at or after mFrom.
  int32_t mFrom;
  int32_t mClose = -1;
};

// Once per text: blocks are laid out again on every change, text sprites
// every frame.
void ReportMarkupProblem(const TSharedString& problem, const TSharedString& text) {
  // Only the last text reported is remembered, so a faulty text is logged again once another
  // faulty text was logged in between; texts with no problem change nothing.
  static TSharedString lastReported;
  if (problem.IsEmpty() || text == lastReported) return;
  lastReported = text;
  LogPrintf("ERROR: Text mark-up: %s in '%s'", problem.CStr(), text.CStr());
}

}  // namespace

TTextBlock::TTextBlock(const TSharedString& text, int32_t width, int32_t height, int32_t flags,
                       const TSharedString& fontName, int32_t size, const TRgbaColor& colour)
    : mText(text),
      mWidth(width),
      mHeight(height),
      mFontName(fontName.IsEmpty() ? TSharedString(kBuiltinFontName) : fontName),
      mSize(size),
      mColour(colour),
      mFlags(flags) {
  // The sprite mode is read from the platform setting once, when the block is made.
  mSpriteMode = TPlatform::GetSetting("textspriterender").ToInt() > 0;
  Layout();
}

std::unique_ptr<TTextBlock> CreateTextBlock(const TSharedString& text, int32_t width, int32_t height, int32_t flags,
                                            const TSharedString& fontName, int32_t size, const TRgbaColor& colour) {
  return std::make_unique<TTextBlock>(text, width, height, flags, fontName, size, colour);
}

void TTextBlock::SetText(const TSharedString& text) {
  if (text == mText) return;
  mText = text;
  Layout();
}

void TTextBlock::SetFont(const TSharedString& name) {
  // An empty name means the built-in font, and the comparison is made after that substitution.
  const TSharedString face = name.IsEmpty() ? TSharedString(kBuiltinFontName) : name;
  if (face == mFontName) return;
  mFontName = face;
  Layout();
}

void TTextBlock::SetSize(int32_t size) {
  if (size == mSize) return;
  mSize = size;
  Layout();
}

void TTextBlock::SetFlags(int32_t flags) {
  if (flags == mFlags) return;
  mFlags = flags;
  Layout();
}

void TTextBlock::SetColor(const TRgbaColor& colour) {
  if (colour == mColour) return;
  mColour = colour;
  Layout();
}

void TTextBlock::SetRotation(float degrees, int32_t originX, int32_t originY) {
  // Cosine within 0.0001 of 1 and sine within 0.0001 of 0 are made exact, so 360 degrees, whose
  // sine in double is about -2.4e-16, gives cosine 1 and sine 0. A rotation always lays out again.
  const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  mCosine = static_cast<float>(std::cos(radians));
  mSine = static_cast<float>(std::sin(radians));
  if (std::fabs(mCosine - 1.0f) < 0.0001f) mCosine = 1.0f;
  if (std::fabs(mSine) < 0.0001f) mSine = 0.0f;
  mRotationX = originX;
  mRotationY = originY;
  Layout();
}

// Rebuilds lines, state and anchors from the start and returns the total height in pixels.
int32_t TTextBlock::Layout() {
  mLines.clear();
  mState.Reset(mFontName, mSize, mColour);
  mTotalHeight = 0;
  int32_t left = INT32_MAX;
  int32_t alignOverride = TMarkupState::kAlignBlock;
  // The default font file serves characters a run's font lacks; useFallback carries that choice
  // from run to run and across lines.
  TVecFont* const fallback = GetTextFont(kDefaultFontFile);
  const bool legacyWrap = TPlatform::IsLegacyLineWrap();
  const char* const text = mText.CStr();
  const int32_t length = mText.Length();
  bool missingFontLogged = false;
  bool useFallback = false;
  TagCloseFinder closes(text, length);
  int32_t p = 0;

  // Each pass makes one line and leaves p at the first byte of the next.
  while (p < length) {
    const int32_t lineStart = p;
    auto line = std::make_shared<TTextLine>();
    float pen = 0;  // quarter pixels
    // The last space and soft hyphen seen on the line are its break points, with the pen at each.
    int32_t spaceStart = -1, spaceNext = -1;
    float penAtSpace = 0;
    int32_t hyphenStart = -1, hyphenEnd = -1;
    float penWithHyphen = 0, hyphenWidth = 0;
    float overhang = 0;
    bool firstGlyphSeen = false;
    float firstBearing = 0;
    int32_t pad = 0;
    float firstOutline = 0, lastOutline = 0;
    bool italicState = false;
    bool lineDone = false;
    bool endedAtAlignment = false;

    while (!lineDone) {
      // A run takes its style from the state as it stands at p; startX is the pen in whole pixels.
      TTextRun run(mState, p, useFallback ? fallback : nullptr);
      run.startX = RoundHalfAway(pen) / 4;
      // Switching italic moves the pen by a third of the font's descent when italic starts and of
      // its ascent when it ends, at the run's scale.
      if (run.italic != italicState) {
        if (run.font) pen += run.scale / 3.0f * (italicState ? run.font->GetAscent() : run.font->GetDescent());
        italicState = run.italic;
      }
      bool content = false;
      bool keepRun = true;

      for (;;) {
        if (p >= length) {
          run.lastByte = length - 1;
          lineDone = true;
          break;
        }
        // A '<' that does not parse as a tag is laid out as an ordinary character.
        if (text[p] == '<') {
          TMarkupTag tag;
          if (mState.ParseTag(text, length, p, closes.After(p), tag)) {
            // Every tag ends the run just before it; a cursor tag makes the run count as content
            // even when it holds no character.
            if (tag.cursor) run.cursor = content = true;
            if (tag.lineEnd) {
              content = lineDone = true;
              pad += tag.pad;
            }
            run.lastByte = p - 1;
            p += tag.length;
            if (tag.alignChanged) lineDone = endedAtAlignment = true;
            // A tab sets the pen to an absolute position in quarter pixels.
            if (tag.tab >= 0) {
              run.tab = tag.tab;
              pen = static_cast<float>(tag.tab);
            }
            break;
          }
        }
        const int32_t start = p;
        // A backslash makes the next character literal, so a backslash before '<' shows the '<';
        // the backslash's byte stays within the character's range, and one at the very end shows
        // itself.
        if (text[p] == '\\' && p + 1 < length) ++p;
        int32_t count = 1;
        const uint32_t code = DecodeUtf8Bounded(text, length, p, count);
        const int32_t charEnd = p + count - 1;

        // A newline ends the line and belongs to no run.
        if (code == 10) {
          run.lastByte = start - 1;
          p = charEnd + 1;
          content = lineDone = true;
          break;
        }
        // A space becomes the break point and drops an earlier soft hyphen, so a break goes to the
        // later point.
        if (code == 32) {
          spaceStart = start;
          spaceNext = charEnd + 1;
          penAtSpace = pen;
          hyphenStart = -1;
        }
        if (run.faceFont && run.faceFont->FindGlyph(code) >= 0) {
          // Back to the face's own font at the first character it has.
          run.lastByte = start - 1;
          p = start;
          useFallback = false;
          break;
        }
        // Without a font each character is skipped, and the error is logged once per layout.
        if (!run.font) {
          if (!missingFontLogged) {
            LogPrintf("ERROR: FONT missing in text when attempting to render string %s.", text);
            missingFontLogged = true;
          }
          p = charEnd + 1;
          continue;
        }
        const int32_t glyph = run.font->FindGlyph(code);
        // A missing glyph switches to the fallback font when that has it and the run is not
        // already there; otherwise the character is skipped.
        if (glyph < 0) {
          if (!run.faceFont && fallback && fallback != run.font && fallback->FindGlyph(code) >= 0) {
            run.lastByte = start - 1;
            p = start;
            useFallback = true;
            break;
          }
          p = charEnd + 1;  // no font has it
          continue;
        }

        const float penBefore = pen;
        // The previous overhang is given back first: a glyph whose ink passes its advance reserves
        // the ink width, and the next glyph takes the difference off. With advance 10, maxX 12 and
        // scale 1 the pen moves 12, then 10 in all once the next glyph comes.
        pen += overhang;
        const float advance = run.font->GetAdvance(glyph), maxX = run.font->GetMaxX(glyph);
        if (advance < maxX) {
          pen += maxX * run.scale;
          overhang = (advance - maxX) * run.scale;
        } else {
          pen += advance * run.scale;
          overhang = 0;
        }
        const bool firstOfLine = !firstGlyphSeen;
        if (firstOfLine) {
          // The line's first glyph is shifted so its ink starts 4 quarter pixels, one pixel, after
          // the line's start: minX 2 at scale 1 gives a bearing of 2.
          firstBearing = 4.0f - run.font->GetMinX(glyph) * run.scale;
          pen += firstBearing;
          firstOutline = run.outlineSize;
          firstGlyphSeen = true;
        }
        lastOutline = run.outlineSize;
        const bool softHyphen = code == 0xAD;
        if (softHyphen) hyphenWidth = std::max(advance, maxX) * run.scale;
        content = true;

        // The line overflows when the pen plus one pixel and the first and last glyphs' outlines,
        // in quarter pixels, passes the width: at width 100 without outlines a pen of 396 fits and
        // 397 gives 401, over 400.
        if (RoundHalfAway((firstOutline + 1.0f + lastOutline) * 4.0f + pen) > mWidth * 4) {
          lineDone = true;
          // The runs after the one ending just before the hyphen are dropped, and that run takes
          // in the hyphen's bytes with the pen that included its width; when no such run is left,
          // the forced break below applies.
          if (hyphenStart >= 0) {
            // Break at the soft hyphen, which then shows at the line's end.
            keepRun = false;
            while (!line->runs.empty() && line->runs.back().lastByte != hyphenStart - 1) line->runs.pop_back();
            if (!line->runs.empty()) {
              pen = penWithHyphen;
              TTextRun& before = line->runs.back();
              before.lastByte = hyphenEnd;
              before.endX = RoundHalfAway(pen) / 4;
              RestoreStyle(mState, before);
              p = hyphenEnd + 1;
              break;
            }
          } else if (spaceStart >= 0 && penAtSpace != 0) {
            pen = penAtSpace;
            p = spaceNext;
            // Inside this run, the run is cut before the space; otherwise later runs are dropped,
            // the run holding the space ends before it, and the state returns to that run's style.
            if (spaceStart >= run.firstByte) {
              run.lastByte = spaceStart - 1;
              content = run.lastByte >= run.firstByte || run.cursor;
              RestoreStyle(mState, run);
              break;
            }
            keepRun = false;
            while (!line->runs.empty() && line->runs.back().firstByte > spaceStart) line->runs.pop_back();
            if (!line->runs.empty()) {
              TTextRun& holder = line->runs.back();
              holder.lastByte = std::min(holder.lastByte, spaceStart - 1);
              holder.endX = RoundHalfAway(pen) / 4;
              RestoreStyle(mState, holder);
              break;
            }
          }
          // A word longer than the line; the line keeps at least its first character.
          keepRun = true;
          // The line's first glyph, or any glyph under legacy wrapping, stays on the overflowing
          // line so each line takes at least one character; otherwise the character starts the
          // next line.
          if (firstOfLine || legacyWrap) {
            run.lastByte = charEnd;
            p = charEnd + 1;
          } else {
            run.lastByte = start - 1;
            pen = penBefore;
            p = start;
            content = run.lastByte >= run.firstByte || run.cursor;
          }
          break;
        }

        // A soft hyphen that fits ends the run before it and takes no width: the pen with its
        // width is saved for a break, then taken back. Its bytes lie between runs and show only
        // when a break extends the run before it.
        if (softHyphen) {
          run.lastByte = start - 1;
          hyphenStart = start;
          hyphenEnd = charEnd;
          penWithHyphen = pen;
          pen -= hyphenWidth;
          p = charEnd + 1;
          break;
        }
        run.lastByte = charEnd;
        p = charEnd + 1;
      }

      if (keepRun) {
        run.endX = RoundHalfAway(pen) / 4;
        // A run without content gets no size or baseline and so leaves the line's height alone.
        if (!content) {
          run.size = 0;
          run.baseline = 0;
        }
        line->runs.push_back(run);
      }
    }

    // A line must move the text on, whatever the mark-up.
    if (p <= lineStart) p = lineStart + 1;

    // Line height and baseline are the largest of its runs; the pad of line-end tags is added to
    // the height.
    for (const TTextRun& run : line->runs) {
      line->height = std::max(line->height, run.size);
      line->baseline = std::max(line->baseline, run.baseline);
    }
    line->height += pad;
    // An alignment tag applies from the next line on, while the line it ended keeps the previous
    // override; kAlignBlock defers to the flags, centre taking precedence over right.
    int32_t alignment = alignOverride;
    if (alignment == TMarkupState::kAlignBlock) {
      alignment = (mFlags & kCentre)  ? TMarkupState::kAlignCentre
                  : (mFlags & kRight) ? TMarkupState::kAlignRight
                                      : TMarkupState::kAlignLeft;
    }
    // h is minus the line width in whole pixels, truncated: a pen of 400 quarter pixels in a width
    // of 300 centres at anchor 150 with offset -50.
    const int32_t w = RoundHalfAway(pen);
    const int32_t h = -w / 4;
    if (alignment == TMarkupState::kAlignCentre) {
      line->xAnchor = mWidth / 2;
      line->xOffset = static_cast<float>(h / 2);
    } else if (alignment == TMarkupState::kAlignRight) {
      // Right alignment leaves room for the last glyph's outline and one pixel; left alignment
      // starts after the first glyph's outline.
      line->xAnchor = mWidth - RoundHalfAway(lastOutline) - 1;
      line->xOffset = static_cast<float>(h);
    } else {
      line->xAnchor = RoundHalfAway(firstOutline);
      line->xOffset = 0;
    }
    // Every alignment adds the first glyph's bearing in pixels and half a pixel to the offset.
    line->xOffset += firstBearing / 4.0f + 0.5f;
    if (endedAtAlignment) alignOverride = mState.GetAlignment();
    left = std::min(left, line->xAnchor);
    mTotalHeight += line->height;
    mLines.push_back(std::move(line));
  }

  // The lines' total height goes to the middle, the bottom or the top, with the vertical-centre
  // flag taking precedence over bottom.
  if (mFlags & kVerticalCentre) {
    mVerticalAnchor = mHeight / 2;
    mVerticalOffset = static_cast<float>(-mTotalHeight / 2);
  } else if (mFlags & kBottom) {
    mVerticalAnchor = mHeight;
    mVerticalOffset = static_cast<float>(-mTotalHeight);
  } else {
    mVerticalAnchor = 0;
    mVerticalOffset = 0;
  }
  // mLeft is the smallest anchor over all lines, 0 when the text made no lines.
  mLeft = mLines.empty() ? 0 : left;
  ReportMarkupProblem(mState.problem, mText);
  return mTotalHeight;
}
