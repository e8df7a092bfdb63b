#pragma once
// Button captions laid out and drawn by the text system, installed for the
// game's buttons.

void InstallTextButtonCaptions();
