#pragma once
// Lets the platform make, size and delete the renderer.

struct TPlatformServices;

void InstallRendererServices(TPlatformServices& services);
