// Glyphs and words drawn with FreeType into coverage masks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

// The fonts tried in order: the given one first, then the DejaVu faces.
std::vector<std::string> FontCandidates(const std::string& preferred);

// One code point scaled to fit a width x height box with a margin, centred.
// False (with a message on stderr) when no candidate font has it.
bool RenderGlyphMask(uint32_t codePoint, int width, int height, float margin,
                     const std::vector<std::string>& fonts, TMask& out);

// UTF-8 text on one line, at most `pixelSize` high and scaled down to fit the
// box, centred.
bool RenderTextMask(const std::string& utf8, int width, int height, int pixelSize,
                    const std::vector<std::string>& fonts, TMask& out);
