#pragma once
// True between a game window's StartHiding and the next StartLighting; every
// game window's construction and destruction clears it. The cursor follows it.

bool GetBoardHidingFlag();
void SetBoardHidingFlag(bool hiding);
