#pragma once
// The game's main loop script started: its first steps run at once, up to
// its first wait, and open the game's first screen. When the scripts' memory
// ceiling refused them and the loop ended there, no screen will ever come:
// the player is told why and the program ends, as a quit does.

class TPlatform;
class TWindowScript;

void StartMainLoopScript(TWindowScript& script, TPlatform& platform);
