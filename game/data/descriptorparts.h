#pragma once
// The parts of the small text descriptors that scene data uses for panes,
// pictures and overlays ("name;1,2,3,4;0.5").

#include <string>
#include <vector>

// Every piece between the separators, empty ones included, so that a
// piece keeps its place ("-;1,2,3,4;;5" has four pieces).
std::vector<std::string> SplitDescriptor(const std::string& text, char separator);
