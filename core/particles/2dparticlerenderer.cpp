/*
 * Draws a particle list as quads built from each particle's attribute floats: position, up vector,
 * scale, colour and frame. Vertices and the index pattern live in file-level arrays shared by all
 * renderers, and a live-renderer count frees them with the last renderer. Render first grows the
 * shared arrays, then fills four vertices per particle and issues one draw. When
 * "brokenindexedverts" is set it writes six per particle as a plain triangle list instead. With an
 * animated texture each particle's frame picks its uv, and with "animatedparticles" also its size
 * and offset.
 */
#include "core/particles/2dparticlerenderer.h"

#include <algorithm>
#include <cstring>

#include "backend/gfxdevice.h"
#include "core/base/colour.h"
#include "core/base/numeric.h"
#include "core/graphics/animatedtexture.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/settings.h"

namespace {

// Index slots cover twice the particles of one draw and stay within 16 bits.
constexpr int32_t kMaxIndexSlots = 2 * T2dParticleRenderer::kMaxParticles;

// A corner as a fraction of the quad, -0.5 or 0.5 on each axis; its sign picks the uv edge.
struct TCorner {
  float cx, cy;
};
// This order matches the index pattern's triangles (0,1,2) and (1,3,2).
constexpr TCorner kQuadCorners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
// The same two triangles spelled out, for drawing without indices.
constexpr TCorner kListCorners[6] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f},
                                     {0.5f, -0.5f},  {0.5f, 0.5f},  {-0.5f, 0.5f}};

std::vector<TLVertex> gVertices;
std::vector<uint16_t> gIndices;
int32_t gIndexSlots = 0;
int32_t gLiveRenderers = 0;

// Six indices per slot address four vertices. The cap of 16384 slots keeps the largest index at 4
// × 16383 + 3 = 65535, which fits 16 bits.
void BuildIndices(int32_t slots) {
  slots = std::min(slots, kMaxIndexSlots);
  gIndices.assign(size_t(slots) * 6, 0);
  for (int32_t k = 0; k < slots; ++k) {
    uint16_t* out = &gIndices[size_t(k) * 6];
    const uint16_t base = uint16_t(4 * k);
    out[0] = base;
    out[1] = uint16_t(base + 1);
    out[2] = uint16_t(base + 2);
    out[3] = uint16_t(base + 1);
    out[4] = uint16_t(base + 3);
    out[5] = uint16_t(base + 2);
  }
  gIndexSlots = slots;
}

struct TTexRect {
  float left = 0, top = 0, right = 1, bottom = 1;
};

}  // namespace

// The setting is read once, so a renderer keeps its vertex layout for life.
T2dParticleRenderer::T2dParticleRenderer() : brokenIndexedVertices_(GetSettingFlag("brokenindexedverts")) {
  ++gLiveRenderers;
}

T2dParticleRenderer::~T2dParticleRenderer() {
  if (--gLiveRenderers == 0) {
    // Swapping with empty vectors releases the memory, which clear would keep.
    std::vector<TLVertex>().swap(gVertices);
    std::vector<uint16_t>().swap(gIndices);
    gIndexSlots = 0;
  }
}

const std::vector<TLVertex>& T2dParticleRenderer::SharedVertices() { return gVertices; }
const std::vector<uint16_t>& T2dParticleRenderer::SharedIndices() { return gIndices; }

const char* T2dParticleRenderer::GetAttributeScript() const {
  return "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = Allocate(4);\npFrame = "
         "Allocate(1);\n";
}

void T2dParticleRenderer::SetTexture(const std::shared_ptr<TTexture>& texture) {
  texture_ = texture;
  // Quad size is in picture pixels; without a texture the previous size stays.
  if (texture_) quadSize_ = TVec2(float(texture_->GetWidth()), float(texture_->GetHeight()));
}

void T2dParticleRenderer::SetOption(const char* name, const float values[4]) {
  if (name && values && std::strcmp(name, "blendmode") == 0) blendMode_ = NumberToInt32(values[0]);
}

// Grows to twice the need: capacity 100 with indices needs 400 vertices, gets 800 and 200 index
// slots. assign discards old contents and sets reserved and specular, which Render never writes.
void T2dParticleRenderer::EnsureCapacity(int32_t capacity) {
  const int32_t perParticle = brokenIndexedVertices_ ? 6 : 4;
  const size_t need = size_t(perParticle) * size_t(capacity);
  if (gVertices.size() < need) {
    gVertices.assign(need * 2, TLVertex{});
    for (size_t i = 0; i < gVertices.size(); ++i) {
      TLVertex& v = gVertices[i];
      const TCorner& c = brokenIndexedVertices_ ? kListCorners[i % 6] : kQuadCorners[i % 4];
      v.reserved = 0.5f;
      v.specular = 0xFFFFFFFFu;
      v.u = c.cx < 0 ? 0.0f : 1.0f;
      v.v = c.cy < 0 ? 0.0f : 1.0f;
    }
    if (brokenIndexedVertices_) {
      gIndices.clear();
      gIndexSlots = 0;
    } else {
      BuildIndices(2 * capacity);
    }
  }
  // A renderer that draws indexed needs the pattern even when a renderer
  // without indices grew the shared vertices last.
  if (!brokenIndexedVertices_ && gIndexSlots < capacity) BuildIndices(2 * capacity);
}

void T2dParticleRenderer::Render(const TVec3& position, float alpha, const TParticleList& live, int32_t capacity) {
  if (capacity <= 0) return;
  // Clamped to what one draw can index before the arrays are sized.
  capacity = std::min(capacity, kMaxParticles);
  EnsureCapacity(capacity);
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  renderer->SetRenderTexture(texture_);
  renderer->SetBlendMode(blendMode_);

  // Both coordinates are shifted by 0.5 for every particle.
  const TVec3 base(position.x - 0.5f, position.y - 0.5f, position.z);
  const std::shared_ptr<TAnimatedTexture> frames = TAnimatedTexture::Cast(texture_);
  const bool frameSizes = frames && GetSettingFlag("animatedparticles");
  float texWidth = 1, texHeight = 1;
  TPixelRect frame0;
  TPixelPoint registration0;
  if (frames) {
    // Frame rectangles are divided by this size to give uv; a non-positive side counts as 1.
    const auto size = frames->GetSize();
    texWidth = size.first > 0 ? float(size.first) : 1.0f;
    texHeight = size.second > 0 ? float(size.second) : 1.0f;
    frame0 = frames->GetFrameRect(0);
    registration0 = frames->GetFrameRegistration(0);
  }

  const int32_t perParticle = brokenIndexedVertices_ ? 6 : 4;
  const TCorner* corners = brokenIndexedVertices_ ? kListCorners : kQuadCorners;
  const float alphaFactor = alpha;
  TLVertex* out = gVertices.data();
  int32_t drawn = 0;
  for (const float* p : live) {
    // Vertices were sized for capacity, so live particles beyond it are not drawn.
    if (drawn >= capacity) break;
    const float px = p[0], py = p[1], ux = p[2], uy = p[3], scale = p[4];
    TVec2 quad = quadSize_;
    float ox = base.x, oy = base.y;
    TTexRect uv;
    if (frames) {
      // Attribute 9 is the frame. Its rectangle sets uv even when an out-of-range index skips the
      // registration step.
      const int32_t f = NumberToInt32(p[9]);
      const TPixelRect r = frames->GetFrameRect(f);
      uv = {float(r.left) / texWidth, float(r.top) / texHeight, float(r.right) / texWidth,
            float(r.bottom) / texHeight};
      if (frameSizes) {
        // Frames of different sizes stay aligned on their registration points.
        quad = TVec2(float(r.Width()), float(r.Height()));
        if (f >= 0 && f < frames->GetFrameCount()) {
          const TPixelPoint reg = frames->GetFrameRegistration(f);
          // Example: frame 0 is 32 wide with registration x 16, and frame f is 40 wide with
          // registration x 20. That gives (16 - 20) × scale + (8 / 2) × scale = 0, so the frame
          // does not shift.
          ox += float(registration0.x - reg.x) * scale + float((r.Width() - frame0.Width()) / 2) * scale;
          oy += float(registration0.y - reg.y) * scale + float((r.Height() - frame0.Height()) / 2) * scale;
        }
      }
    }
    TPackedColor colour = TPackedColor::FromRgbaColor(TRgbaColor(p[5], p[6], p[7], p[8]));
    const float a = float(colour.GetAlpha()) * alphaFactor;
    // The particle's alpha times the system alpha, clamped to 0..255: 200 × 0.5 gives 100.
    colour.SetAlpha(a <= 0 ? 0u : a >= 255 ? 255u : unsigned(a));
    const float sx = quad.x * scale, sy = quad.y * scale;
    const float cxPos = px + ox, cyPos = py + oy;
    for (int32_t k = 0; k < perParticle; ++k, ++out) {
      const TCorner& c = corners[k];
      // Rotates the corner by the up vector (ux, uy). With the default up (0, -1) this reduces to
      // x = cx + c.cx·sx and y = cy + c.cy·sy, an upright quad whose corner (-0.5, -0.5) is
      // top-left.
      out->x = cxPos - c.cx * sx * uy - c.cy * sy * ux;
      out->y = cyPos + c.cx * sx * ux - c.cy * sy * uy;
      out->z = base.z;
      out->diffuse = colour.value;
      out->u = c.cx < 0 ? uv.left : uv.right;
      out->v = c.cy < 0 ? uv.top : uv.bottom;
    }
    ++drawn;
  }

  if (drawn > 0) {
    TVertexSet set;
    // Indexed drawing uses six indices per particle over four vertices.
    set.InitFormat2(reinterpret_cast<float*>(gVertices.data()), uint32_t(drawn * perParticle));
    if (brokenIndexedVertices_)
      renderer->DrawVertices(GfxPrim::TriangleList, set);
    else
      renderer->DrawIndexedVertices(GfxPrim::TriangleList, set, gIndices.data(), uint32_t(drawn * 6));
  }
  // The blend mode goes back to 0 after each render, drawn or not.
  renderer->SetBlendMode(0);
}
