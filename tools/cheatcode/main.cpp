// Prints the cheat code for a computer id and an encryption key. The key is
// read from standard input so it never shows in the process list.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "core/runtime/cheatcode.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fprintf(argc == 2 ? stdout : stderr,
                 "usage: cheatcode COMPUTER_ID < key\n"
                 "Reads the encryption key as one line from standard input and prints the\n"
                 "code that turns the cheat mode on for that computer (\"--cheat=CODE\").\n");
    return argc == 2 ? 0 : 2;
  }
  std::string key;
  if (!std::getline(std::cin, key) || key.empty()) {
    std::fprintf(stderr, "cheatcode: no encryption key on standard input\n");
    return 1;
  }
  if (!key.empty() && key.back() == '\r') key.pop_back();
  std::printf("%s\n", DeriveCheatCode(argv[1], key).c_str());
  return 0;
}
