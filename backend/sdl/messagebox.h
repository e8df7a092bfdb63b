#pragma once

#include <string>

namespace sdlmessagebox {

// Shows a modal message box. Where none can be shown (no display, headless
// drivers) the text goes to standard error and the result is false, so the
// caller can log it too.
bool Show(const std::string& title, const std::string& text, bool isError);

}  // namespace sdlmessagebox
