/*
 * Holds one process-wide flag behind a getter and setter.
 */
#include "game/ui/hidingflag.h"

namespace {

bool g_hiding = false;

}  // namespace

bool GetBoardHidingFlag() { return g_hiding; }
void SetBoardHidingFlag(bool hiding) { g_hiding = hiding; }
