#pragma once
// The script-level window library that every window script runs at start:
// window descriptions, modal dialogs, waiting for messages, styles, splashes.

#include <string_view>

std::string_view GetWindowLibrarySource();
