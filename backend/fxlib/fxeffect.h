#pragma once
// An effect file as read: a tree of folders holding emitter descriptions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fxlib {

struct ParticleTypeDesc {
  std::vector<std::string> textures;   // one per animation frame
  int32_t frameWidth = 32, frameHeight = 32;
  bool intensive = false;
  float rate = 20;                     // particles per second
  float lifeMin = 1, lifeMax = 1;      // seconds
  float direction = 270, spread = 360; // degrees; 270 is up on the screen
  float speed = 50, speedVar = 0;      // pixels per second
  float gravity = 0;                   // pixels per second squared, downwards
  float sizeStart = 1, sizeEnd = 1;
  float spin = 0;                      // degrees per second
  uint32_t colorStart = 0xFFFFFFFF, colorEnd = 0xFFFFFFFF;
};

struct LayerDesc {
  std::vector<ParticleTypeDesc> types;
};

struct EmitterDesc {
  std::string name;
  float x = 0, y = 0;
  float duration = 1;                  // seconds of one emission cycle
  bool loop = true;
  bool interval1 = false;
  std::vector<LayerDesc> layers;       // at least one
};

struct FolderDesc {
  std::string name;
  std::vector<FolderDesc> folders;
  std::vector<EmitterDesc> emitters;
};

// Reads an effect file; false (with the reason) when it is not one.
bool ReadEffectFile(const std::string& path, FolderDesc& root, std::string& error);

}  // namespace fxlib
