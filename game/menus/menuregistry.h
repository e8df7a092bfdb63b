#pragma once
// The menus' window types.

class TWindowManager;

void RegisterMenuWindowTypes(TWindowManager& windows);
