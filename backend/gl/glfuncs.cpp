/*
 * Resolves every entry point in the list through SDL from the current context, logging each
 * missing one, and adds the optional image copy only when the context's version or extension list
 * offers it.
 */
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
  if (ok) {
    // Entry points resolve whether or not the context has them: the version decides.
    GLint major = 0, minor = 0;
    GetIntegerv(GL_MAJOR_VERSION, &major);
    GetIntegerv(GL_MINOR_VERSION, &minor);
    // For example a 4.2 context without the extension leaves CopyImageSubData null.
    if (major > 4 || (major == 4 && minor >= 3) || SDL_GL_ExtensionSupported("GL_ARB_copy_image"))
      CopyImageSubData = reinterpret_cast<PFNGLCOPYIMAGESUBDATAPROC>(SDL_GL_GetProcAddress("glCopyImageSubData"));
  }
  return ok;
}
