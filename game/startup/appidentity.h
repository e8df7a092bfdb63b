#pragma once
// What the game tells the framework about itself before the framework
// starts, and the check that the screen can show the game.

// Hides the system pointer, runs the screen check and writes the game's
// identity settings.
void SetupAppIdentity();
// True when the screen may be used: not taller than wide.
bool CheckScreenOrientation();
// Shows the "IncorrectScreenResolution" text and asks the program to quit.
void ShowIncorrectScreenResolution();
// Tells the framework's game-state service which statistics a run keeps.
void DeclarePlayStatistics();
