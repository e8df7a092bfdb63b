#pragma once
// The demo data for a benchmark's own run of the program.

#include <filesystem>

// Links the tree file by file: the program reads it and writes only to the
// player folder.
void LinkTree(const std::filesystem::path& from, const std::filesystem::path& to);
