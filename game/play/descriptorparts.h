#pragma once
// The parts of the small text descriptors that scene data uses for panes,
// pictures and overlays ("name;1,2,3,4;0.5").

#include <string>
#include <vector>

std::vector<std::string> SplitDescriptor(const std::string& text, char separator);
// Four integers "a,b,c,d"; false unless all four are there.
bool ParseFourInts(const std::string& text, int& a, int& b, int& c, int& d);
