#pragma once
// The cheat code of one machine and game: the first 8 upper-case hex digits
// of a 32-bit FNV-1a hash over computer id + ":" + encryption key. Never
// stored or logged.

#include <string>

std::string DeriveCheatCode(const std::string& computerId, const std::string& encryptionKey);
// Compares in constant time, so the code cannot be found digit by digit.
bool CheatCodeMatches(const std::string& given, const std::string& computerId, const std::string& encryptionKey);
