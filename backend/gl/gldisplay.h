// The OpenGL implementation of the drawing device, over an SDL window.
#pragma once

#include <memory>

#include "backend/gfxdevice.h"

// sdlWindow is the SDL_Window* of the main window (created with SDL_WINDOW_OPENGL);
// glContext its SDL_GLContext, or null to have the display create one. Both stay
// owned by the caller except a context the display created itself.
std::unique_ptr<GfxDisplay> CreateGlDisplay(void* sdlWindow, void* glContext);

// Called on the drawing thread with each finished frame in the window's back
// buffer, just before it is shown (the test harness reads it there).
using GlFrameObserver = void (*)();
void SetGlFrameObserver(GlFrameObserver observer);
