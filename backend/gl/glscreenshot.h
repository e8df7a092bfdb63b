#pragma once
// Test tooling: when $QX_SCREENSHOT_REQUEST names a file that exists, the
// next presented frame is written as a PNG to the path the file holds, and
// the request file is removed. Without the variable nothing is checked.

#include "backend/gl/glfuncs.h"

// Reads the bound read framebuffer (top row first) of that size.
void CaptureRequestedScreenshot(const GlFuncs& gl, int width, int height);
