#include "backend/gl/glfuncs.h"

#include <SDL2/SDL.h>

bool GlFuncs::Load() {
  bool ok = true;
#define QX_GL_LOAD(type, name)                                                   \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));             \
  if (!name) {                                                                   \
    SDL_Log("OpenGL entry point gl%s is missing", #name);                        \
    ok = false;                                                                  \
  }
  QX_GL_FUNCS(QX_GL_LOAD)
#undef QX_GL_LOAD
  return ok;
}
