#pragma once
// Loads effect files through the particle library and owns their emitters,
// the frame lists of their particle types and the atlases.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/fxlib/magicapi.h"

class MP_Atlas;
class MP_Emitter;
class MP_FrameList;

class MP_Manager {
 public:
  MP_Manager();
  virtual ~MP_Manager();

  void Initialization(int32_t interpolation, int32_t loop, int32_t positionMode, const std::string& scratchFolder);
  // MAGIC_SUCCESS (-1) when the file opened, MAGIC_ERROR (-2) when not.
  int32_t LoadFile(const std::string& path);
  void LoadTextures(const std::string& textureFolder, int32_t atlasWidth, int32_t atlasHeight, int32_t step,
                    float scaleStep, bool buildAtlases);
  MP_Emitter* FindEmitter(const std::string& name, int32_t n = 0) const;
  bool HasSecondEmitter(const std::string& name) const;
  MP_Emitter* GetEmitter(int32_t index) const;
  int32_t GetEmitterCount() const { return static_cast<int32_t>(emitters_.size()); }
  // The index of the appended copy.
  int32_t DuplicateEmitter(const MP_Emitter& emitter);
  // Removes and deletes one emitter.
  void DeleteEmitter(MP_Emitter* emitter);
  void StopAll();
  void DeleteAllEmitters();
  int32_t RestoreAtlases(const std::string& textureFolder);
  void CloseFiles();

  MP_FrameList* GetFrameList(int32_t index) const;
  int32_t GetFrameListCount() const { return static_cast<int32_t>(frameLists_.size()); }
  MP_Atlas* GetAtlas(int32_t index) const;
  // The atlas at the index, made with the size when missing; null for a
  // negative index.
  MP_Atlas* EnsureAtlas(int32_t index, int32_t width, int32_t height);
  const std::string& GetTextureFolder() const { return textureFolder_; }
  const std::string& GetScratchFolder() const { return scratchFolder_; }

 private:
  void WalkFolder(HMFILE file, const char* folder);
  void LoadEmitter(HMFILE file, const char* path);

  std::vector<std::unique_ptr<MP_FrameList>> frameLists_;
  std::vector<std::unique_ptr<MP_Atlas>> atlases_;
  int32_t interpolation_ = 1;
  int32_t loop_ = 1;
  int32_t positionMode_ = 0;
  std::string textureFolder_;
  std::string scratchFolder_;
  std::vector<std::unique_ptr<MP_Emitter>> emitters_;
};
