#include "core/particles/particlelibrary.h"

// Comparison metamethods are kept, but the language turns their results
// into booleans, so effect scripts compare with fLess and fGreater.
const char kParticleLibrary[] = R"lua(
kBlendNormal = 0
kBlendOpaque = 1
kBlendAdditiveAlpha = 2
kBlendSubtractive = 3
kBlendMultiplicative = 4
kBlendMode = "blendmode"

ValueMT = {}

function CreateValue(name, args)
  t = { cmd = name, params = args }
  setmetatable(t, ValueMT)
  return t
end

local function AddArithmetic(mt)
  mt.__lt = function(a, b) return CreateValue("lt", { a, b }) end
  mt.__le = function(a, b) return CreateValue("le", { a, b }) end
  mt.__add = function(a, b) return CreateValue("add", { a, b }) end
  mt.__sub = function(a, b) return CreateValue("sub", { a, b }) end
  mt.__div = function(a, b) return CreateValue("div", { a, b }) end
  mt.__mul = function(a, b) return CreateValue("mul", { a, b }) end
  -- Unary minus has one operand; the second argument the language adds is dropped.
  mt.__unm = function(a) return CreateValue("unm", { a }) end
end

AddArithmetic(ValueMT)
ValueMT.__index = function(value, key)
  if type(key) == "number" then
    return CreateValue("vindex", { value, key })
  end
  return ValueMT[key]
end

AddArithmetic(ParticleMemberMT)
ParticleMemberMT.__index = function(member, key)
  if type(key) == "number" then
    base, size = GetParticleMemberParts(member)
    return CreateValue("index", { base, key })
  end
  return ParticleMemberMT[key]
end

function ParticleMemberMT.Init(member, p)
  base, size = GetParticleMemberParts(member)
  CompileParameters({ CreateValue("assign", { p, base, size }) })
  AccumulateInitStream()
end

function ParticleMemberMT.Anim(member, p)
  base, size = GetParticleMemberParts(member)
  CompileParameters({ CreateValue("assign", { p, base, size }) })
  AccumulateAnimStream()
end

function fGreater(a, b) return fLess(b, a) end
function fGreaterEqual(a, b) return fLessEqual(b, a) end

function Init(statement)
  CompileParameters({ statement })
  AccumulateInitStream()
end

function Anim(statement)
  CompileParameters({ statement })
  AccumulateAnimStream()
end

function CompileParameters(t)
  sizes = {}
  for i = 1, table.getn(t) do
    sizes[i] = CompileParam(t[i])
  end
  return sizes
end

-- Effect scripts define their own; spawning calls it after every request.
function Create() end

function Spawn(n)
  CreateParticles(n)
  Create()
end

function Value(x) return setmetatable({ x }, ValueMT) end
function Vec2(x, y) return setmetatable({ x, y }, ValueMT) end
function Vec3(x, y, z) return setmetatable({ x, y, z }, ValueMT) end
function Color(r, g, b, a) return setmetatable({ r, g, b, a }, ValueMT) end

function SetBlendMode(mode)
  SetRendererOption1(kBlendMode, mode)
end

function NewParticleGenerator()
  local elapsed = 0
  local generator = function(pps, ms)
    if not (pps > 0) then return 0 end
    elapsed = elapsed + ms
    local n = math.floor(elapsed / 1000 * pps)
    elapsed = elapsed - math.floor(n * 1000 / pps)
    return n
  end
  ParticlesPerSecond = generator
  return generator
end

function NewTimeout(seconds)
  local duration = seconds
  return function(s)
    if duration < 0 then return true end
    duration = duration - s
    return false
  end
end

function SetTexture(name)
  _SetTexture(name)
end

function RequireVelocity()
  if not pVelocity then
    pVelocity = Allocate(2)
  end
end

function SetUpGravity(g)
  RequireVelocity()
  pVelocity:Anim(pVelocity + fTimeScale(Vec2(0, g)))
end

function Update() end

function GUI_Slider(d) return d end
function GUI_Texture(d) return d end
function GUI_Select(d) return d end
function GUI_PickTexture(d) return d end
function GUI_ColorPick(r, g, b, a) return r, g, b, a end
)lua";
