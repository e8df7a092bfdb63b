-- Where a hit lands: a burst of stars when a score effect asks for one
-- (gBurst), then, while the stars are on, sparkles there for half a second.
-- Reloading a score effect only sets globals, so the programs here are made
-- once.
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
gSparkleSteps = 0
function Update(s)
  if gBurst > 0 then
    Spawn(gBurst)
    gBurst = 0
    gSparkleSteps = 40
  end
  if gStarsActive and gSparkleSteps > 0 then
    Spawn(1)
    gSparkleSteps = gSparkleSteps - 1
  end
end
