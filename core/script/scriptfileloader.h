#pragma once
// Routes the script engine's file loading (loadfile, dofile, require and
// compiled-chunk assets) through the framework's file layer, so scripts load
// from folders, packs and memory files alike.

void InstallScriptFileLoader();
