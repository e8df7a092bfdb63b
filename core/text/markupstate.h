#pragma once
// The parser state of the text mark-up: a stack of font entries, the style
// flags, a stack of line alignments, the link and the outline. Tags are read
// one at a time by ParseTag; the layout owns the rest of the text.

#include <cstdint>
#include <string>

#include "core/base/colour.h"
#include "core/base/sharedstring.h"

struct TMarkupFontEntry {
  TSharedString face;
  int32_t size = 16;
  TRgbaColor colour;
};

// What one tag did, beyond its changes to the state.
struct TMarkupTag {
  int32_t length = 0;         // bytes consumed, '<' and '>' included
  bool lineEnd = false;       // "br", "/p"
  int32_t pad = 0;            // extra line height in pixels
  bool cursor = false;
  bool alignChanged = false;  // an alignment push or pop: the line ends
  int32_t tab = -1;           // pen position in quarter pixels, -1 for none
};

class TMarkupState {
 public:
  static constexpr int32_t kStackSize = 32;
  enum Alignment : int32_t { kAlignBlock = -1, kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

  TMarkupState() { Reset(); }

  // Everything back to its start values, with entry 0 as the base font.
  void Reset(const TSharedString& face = TSharedString(), int32_t size = 16, const TRgbaColor& colour = {});

  // Reads the tag at text[pos]; false (and nothing changed) when no complete
  // tag starts there.
  bool ParseTag(const TSharedString& text, int32_t pos, TMarkupTag& tag);
  // The same within text[0, length), with close the position of the first
  // '>' after pos (-1: none), which a caller reading the text from start to
  // end finds once for all the '<' before it: the layout stays linear in the
  // text's length whatever the mark-up.
  bool ParseTag(const char* text, int32_t length, int32_t pos, int32_t close, TMarkupTag& tag);

  const TMarkupFontEntry& GetFont() const { return mFonts[mFontDepth]; }
  TMarkupFontEntry& GetBaseFont() { return mFonts[0]; }
  int32_t GetFontDepth() const { return mFontDepth; }
  // Returns to a depth recorded earlier (a line break takes back runs).
  void SetFontDepth(int32_t depth);
  int32_t GetAlignment() const { return mAlignments[mAlignDepth]; }
  int32_t GetAlignDepth() const { return mAlignDepth; }

  bool bold = false;
  bool italic = false;
  bool underline = false;
  TSharedString linkId;
  TRgbaColor linkColour;
  float outlineSize = 0;
  TRgbaColor outlineColour;
  // The first tag since Reset that did not fully parse (a value that is no
  // number or colour, an unknown name, a stack already full); for the log.
  TSharedString problem;

 private:
  void NoteProblem(const char* what, const std::string& tag);
  void PushFont();
  void PopFont();
  void PushAlignment(int32_t alignment);
  void PopAlignment();

  TMarkupFontEntry mFonts[kStackSize];
  int32_t mFontDepth = 0;
  // Pushes beyond the stack are counted so that their pops are ignored too.
  int32_t mFontOverflow = 0;
  int32_t mAlignments[kStackSize];
  int32_t mAlignDepth = 0;
  int32_t mAlignOverflow = 0;
};

// "rrggbb" or "rrggbbaa" with an optional '#'; false for anything else.
bool ParseMarkupColour(const char* text, TRgbaColor& colour);
