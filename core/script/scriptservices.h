#pragma once
// Lets the platform make the root window script, and asset maps load scripts.

struct TPlatformServices;

void InstallScriptServices(TPlatformServices& services);
// Asset maps load ".lua" files as compiled script chunks.
void RegisterScriptAssetLoader();
