#pragma once
// UTF-8 and UTF-16 conversions for callers that hand text to wide-character
// interfaces. Results are returned by value (no shared buffer).

#include <string>

#include "core/base/sharedstring.h"

// Invalid or truncated UTF-8 sequences become U+FFFD.
std::u16string Utf8ToWide(const TSharedString& text);
std::u16string Utf8ToWide(const char* text, size_t length);
// Unpaired surrogates become U+FFFD.
TSharedString WideToUtf8(const char16_t* text);
TSharedString WideToUtf8(const std::u16string& text);
