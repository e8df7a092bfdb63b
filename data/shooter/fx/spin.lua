-- Sparkles at the sight while the stars are on, and a burst of stars when a
-- score effect asks for one (gBurst). Reloading a score effect only sets
-- globals, so the programs here are made once.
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
function Update(s)
  if gBurst > 0 then
    Spawn(gBurst)
    gBurst = 0
  end
  if gStarsActive then Spawn(1) end
end
