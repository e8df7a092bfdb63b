#pragma once
// A recording stand-in for the particle library: every call is logged by
// name (with its handle where it has one) and answers from a small script.

#include <map>
#include <string>
#include <vector>

#include "backend/fxlib/magicapi.h"

struct FakeMagic {
  struct Emitter {
    std::string name;
    bool interval1 = false;
    bool inInterval = false;
    bool interrupt = false;
    bool positionMode = false;
    bool updateResult = true;
    float x = 0, y = 0;
  };
  std::vector<std::string> calls;
  std::map<HMEMITTER, Emitter> emitters;
  // Emitters of the one file, by path, in walk order.
  std::vector<std::string> paths;
  HMEMITTER next = 100;

  // Installs the fake as the library for the object's lifetime.
  FakeMagic();
  ~FakeMagic();
  // Calls whose text starts with the prefix.
  int Count(const std::string& prefix) const;
  void Clear() { calls.clear(); }
};
