#pragma once
// The particle-effects library: authored effects read from effect files (an
// XML format of this project), simulated and handed out particle by particle
// for drawing. The game reaches it only through the table of entry points,
// so that tests can put a recording fake in its place.
//
// Effect file:
//   <effects>
//     <folder name="menu">                       (folders nest)
//       <emitter name="sparkle" x="400" y="300" duration="2" loop="1" interval1="0">
//         <layer>                                 (a sub-emitter; optional: without
//           <particles texture="spark.png"        layers the emitter is its one layer)
//                      framewidth="32" frameheight="32" intensive="1"
//                      rate="40" lifemin="0.5" lifemax="1" direction="270" spread="360"
//                      speed="60" speedvar="20" gravity="0" sizestart="1" sizeend="0.2"
//                      spin="90" colorstart="FFFFFFFF" colorend="00FFFFFF">
//             <frame file="spark2.png"/>          (optional further animation frames)
//           </particles>
//         </layer>
//       </emitter>
//     </folder>
//   </effects>

#include <cstdint>

using HMFILE = int32_t;
using HMEMITTER = int32_t;

// One picture of a particle type, placed in an atlas.
struct MAGIC_TEXTURE {
  uint32_t length = 0;          // bytes of data; 0 when the picture is a file
  const char* data = nullptr;   // the picture's bytes, null when it is a file
  const char* file = nullptr;   // file name, relative to the texture folder
  float left = 0, top = 0, right = 1, bottom = 1;  // place in the atlas, 0..1
  int32_t frame_width = 0, frame_height = 0;
  int32_t atlas_width = 0, atlas_height = 0;
};

struct MAGIC_PARTICLE {
  float x = 0, y = 0;           // centre, screen pixels
  float size = 1;               // scale of the frame size
  float angle = 0;              // degrees
  uint32_t color = 0xFFFFFFFF;  // 0xAARRGGBB
  int32_t frame = 0;            // index into the type's pictures
};

// Corners in the order (left, top), (right, top), (right, bottom), (left, bottom).
struct MAGIC_PARTICLE_VERTEXES {
  float x1, y1, x2, y2, x3, y3, x4, y4;
};

struct MAGIC_FIND_DATA {
  int32_t index = 0;            // the walk's position in the current folder
  int32_t reserved = 0;
  int32_t emitter = 0;          // non-zero for an emitter, 0 for a folder
};

constexpr int32_t MAGIC_SUCCESS = -1;
constexpr int32_t MAGIC_ERROR = -2;

// The library's entry points, one per call the game makes.
struct MagicApi {
  int32_t (*Magic_OpenFile)(const char* path, HMFILE* file);
  void (*Magic_CloseAllFiles)();
  void (*Magic_SetCurrentFolder)(HMFILE file, const char* path);
  const char* (*Magic_FindFirst)(HMFILE file, MAGIC_FIND_DATA* data, int32_t mode);
  const char* (*Magic_FindNext)(HMFILE file, MAGIC_FIND_DATA* data);
  int32_t (*Magic_LoadEmitter)(HMFILE file, const char* path, HMEMITTER* emitter);
  void (*Magic_UnloadEmitter)(HMEMITTER emitter);
  void (*Magic_DuplicateEmitter)(HMEMITTER source, HMEMITTER* copy);
  const char* (*Magic_GetEmitterName)(HMEMITTER emitter);
  void (*Magic_SetInterpolationMode)(HMEMITTER emitter, bool on);
  bool (*Magic_IsInterpolationMode)(HMEMITTER emitter);
  void (*Magic_SetLoopMode)(HMEMITTER emitter, int32_t mode);
  void (*Magic_SetEmitterPositionMode)(HMEMITTER emitter, bool moveParticles);
  bool (*Magic_GetEmitterPositionMode)(HMEMITTER emitter);
  void (*Magic_SetEmitterDirectionMode)(HMEMITTER emitter, bool on);
  void (*Magic_GetEmitterPosition)(HMEMITTER emitter, float* x, float* y);
  void (*Magic_SetEmitterPosition)(HMEMITTER emitter, float x, float y);
  bool (*Magic_Update)(HMEMITTER emitter, double milliseconds);
  double (*Magic_GetUpdateTime)(HMEMITTER emitter);
  void (*Magic_Stop)(HMEMITTER emitter);
  void (*Magic_Restart)(HMEMITTER emitter);
  bool (*Magic_IsInterval1)(HMEMITTER emitter);
  bool (*Magic_InInterval)(HMEMITTER emitter);
  void (*Magic_EmitterToInterval1)(HMEMITTER emitter, const char* scratchFile);
  bool (*Magic_IsInterrupt)(HMEMITTER emitter);
  void (*Magic_SetInterrupt)(HMEMITTER emitter, bool on);
  void (*Magic_CreateAtlases)(int32_t width, int32_t height, int32_t step, float scaleStep);
  int32_t (*Magic_GetEmitterCount)(HMEMITTER emitter);
  HMEMITTER (*Magic_GetEmitter)(HMEMITTER emitter, int32_t index);
  int32_t (*Magic_GetParticlesTypeCount)(HMEMITTER subEmitter);
  void (*Magic_LockParticlesType)(HMEMITTER subEmitter, int32_t type);
  void (*Magic_UnlockParticlesType)();
  int32_t (*Magic_GetTextureID)();
  void (*Magic_SetTextureID)(int32_t id);
  int32_t (*Magic_GetTextureCount)();
  const MAGIC_TEXTURE* (*Magic_GetTexture)(int32_t index);
  bool (*Magic_IsIntensive)();
  MAGIC_PARTICLE* (*Magic_GetNextParticle)();
  const MAGIC_PARTICLE_VERTEXES* (*Magic_GetParticleRectangle)(const MAGIC_PARTICLE* particle,
                                                               const MAGIC_TEXTURE* texture);
};

// The table in use: the library's own unless a test installed another.
const MagicApi& GetMagicApi();
// Null restores the library's own table.
void SetMagicApi(const MagicApi* api);
// The library's own entry points.
const MagicApi& GetMagicLibrary();
