#pragma once
// Lets the platform make the root window script.

struct TPlatformServices;

void InstallScriptServices(TPlatformServices& services);
