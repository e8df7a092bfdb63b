#pragma once
// Hooks the vector rasteriser into the platform's display set-up and shutdown.

struct TPlatformServices;

// After the first display mode has a device, the rasteriser calibrates its
// line offsets once; it is destroyed before the renderer.
void InstallTextServices(TPlatformServices& services);
// The renderer's statistics overlay draws its text through the text system.
void InstallOverlayText();
