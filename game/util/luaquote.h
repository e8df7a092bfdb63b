#pragma once
// Texts pasted into script text go through this: a single-quoted Lua string
// literal that reads back as exactly the given bytes.

#include <string>

std::string LuaQuote(const std::string& text);
