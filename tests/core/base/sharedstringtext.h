#pragma once
// A shared string's text as a std::string, for comparing it in a check.

#include <string>

#include "core/base/sharedstring.h"

inline std::string Str(const TSharedString& s) { return std::string(s.CStr(), static_cast<size_t>(s.Length())); }
