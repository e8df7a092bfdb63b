/*
 * Defines the name and Lua source of the animation library. Its globals alpha, alphadelta and
 * alphacount spread a fade over the next frames shown: fadeout(4) at alpha 1 sets a delta of
 * -0.25, and four steps of frames() bring alpha to 0. Each shown frame waits the delay last set by
 * delay(), 16 ms until then. Frame numbers in a list are passed to SetCurrentFrame minus one.
 * run() loads another sprite and, when that succeeds, runs its script followed by a call to the
 * named function, DoAnim by default.
 */
#include "core/graphics/animationscript.h"

const char kAnimationScriptName[] = "ganimationscript";

// Frame numbers in lists start at 1; the sprite's frames at 0.
const char kAnimationScriptSource[] = R"lua(
alpha = 1
alphadelta = 0
alphacount = 0
local frameDelay = 16

function delay(ms)
  frameDelay = ms
end

function pause(ms)
  WaitLuaNextFrame(ms)
end

function showFrame()
  WaitLuaNextFrame(frameDelay)
end

function fadeout(n)
  alphadelta = -alpha / n
  alphacount = n
end

function fadein(n)
  alphadelta = (1 - alpha) / n
  alphacount = n
end

function setAlpha(a)
  alpha = a
  SetAlpha(a)
end

function frames(list)
  count = table.getn(list)
  for i = 1, count do
    frame = list[i]
    if alphacount ~= 0 then
      alpha = alpha + alphadelta
      SetAlpha(alpha)
      alphacount = alphacount - 1
      if alphacount == 0 then
        alphadelta = 0
      end
    end
    SetCurrentFrame(frame - 1)
    WaitLuaNextFrame(frameDelay)
  end
end

function loop(n, list)
  for i = 1, n do
    frames(list)
  end
end

function run(t)
  local name = t[1]
  local image = t.image or ""
  local mask = t.mask or ""
  local anim = t.anim or "DoAnim"
  if Load(name, image, mask) then
    local f = loadstring(GetScript() .. "; " .. anim .. "()")
    if f then
      f()
    end
  end
end

function die()
  Die()
end

function halt()
  Pause(true, -1)
end

function isPlaying(depth)
  return IsPlaying(depth or -1)
end

function stop(depth)
  Pause(true, depth or -1)
end

function endReferences()
end

function random(a, b)
  return Random(a, b)
end
)lua";
