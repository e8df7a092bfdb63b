-- The stars of one score. A hit of that score asks for a burst (gBurst),
-- which scatters where the target was hit; while the game has this score's
-- stars on (gStarsActive), a thin glitter comes off the sight, which the
-- effect follows. Reloading a score effect only sets globals, so the
-- programs here are made once.
SetNumParticles(64)
SetTexture("particles/textures/star")
SetBlendMode(kBlendAdditiveAlpha)
pLife = Allocate(1)
RequireVelocity()
pPosition:Init(dLocus)
pVelocity:Init(f2dRadius(90))
pLife:Init(0)
pLife:Anim(pLife + fTimeScale(1))
pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fGreater(pLife, 0.6)))
gBurst = 0
-- A glitter star every fourth 12 ms step.
gGlitterSteps = 0
function Update(s)
  if gBurst > 0 then
    Spawn(gBurst)
    gBurst = 0
  end
  if gStarsActive then
    gGlitterSteps = gGlitterSteps + 1
    if gGlitterSteps >= 4 then
      Spawn(1)
      gGlitterSteps = 0
    end
  end
end
