#pragma once
// The menus' window types and the services the program installs for them.

class TWindowManager;

void RegisterMenuWindowTypes(TWindowManager& windows);
// The button captions and the menus' script functions that live without a window.
void InstallMenuServices();
