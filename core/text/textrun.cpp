/*
 * Builds a run from the mark-up state's top font entry and attributes. The pixel size becomes a
 * quarter-pixel scale so that the font's ascent plus descent spans 80% of the size.
 */
#include "core/text/textrun.h"

#include "core/text/markupstate.h"
#include "core/text/textfonts.h"
#include "core/text/vecfont.h"

TTextRun::TTextRun(const TMarkupState& state, int32_t first, TVecFont* fallback) {
  const TMarkupFontEntry& entry = state.GetFont();
  TVecFont* face = GetTextFont(entry.face);
  font = fallback ? fallback : face;
  if (fallback) faceFont = face;
  size = entry.size;
  if (font) {
    const float body = font->GetAscent() + font->GetDescent();
    // A font without height could only give an infinite scale.
    scale = body > 0 ? 0.8f * static_cast<float>(size) * 4.0f / body : 0.0f;
    baseline = static_cast<int32_t>((font->GetAscent() + font->GetLineMargin(true)) * scale);
  }
  colour = entry.colour;
  bold = state.bold;
  italic = state.italic;
  underline = state.underline;
  linkId = state.linkId;
  linkColour = state.linkColour;
  outlineSize = state.outlineSize;
  outlineColour = state.outlineColour;
  firstByte = first;
  lastByte = -2;
  fontDepth = state.GetFontDepth();
}
