#pragma once
// The story screens behind the hidden-object screen's seams: its screen
// changes go through the screen hand-over, its found-item videos are played
// as cut-scenes. The program installs them at start-up.

#include <memory>

class SceneCutScene_t;
class TWindow;

void InstallStoryScreenSeams();
// A cut-scene player for a window of the hidden-object screen.
std::unique_ptr<SceneCutScene_t> MakeStoryCutScene(TWindow* window);
