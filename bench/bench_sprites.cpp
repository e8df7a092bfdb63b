// The sprite scene: 2,000 alpha-blended 64x64 textured sprites at scattered
// positions per frame at 800x600, frames per second through the renderer, and
// the same scene drawn by LÖVE 11.4 under the same video driver, vsync off.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backend/gl/gldisplay.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/graphics/renderer.h"
#include "core/graphics/vertexset.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kWidth = 800, kHeight = 600, kSide = 64;
constexpr double kSeconds = 3.0;

// A linear congruential generator modulo 2^31, with two draws per sprite. x is kept below 736 and
// y below 536, so each 64-pixel sprite lies fully inside 800 × 600. The LÖVE script repeats the
// same constants, so both scenes share one layout. seed stays below 2^31, so the product fits in
// 64 bits.
std::vector<std::pair<int, int>> Positions() {
  std::vector<std::pair<int, int>> out;
  uint64_t seed = 12345;
  for (int i = 0; i < kSprites; ++i) {
    seed = (seed * 1103515245 + 12345) % 2147483648u;
    const int x = static_cast<int>(seed % (kWidth - kSide));
    seed = (seed * 1103515245 + 12345) % 2147483648u;
    out.emplace_back(x, static_cast<int>(seed % (kHeight - kSide)));
  }
  return out;
}

// A soft disc with a colour gradient, the same picture the LÖVE script makes.
uint32_t Texel(int x, int y) {
  // The centre is at 31.5, so the disc is symmetric over 0 to 63. Alpha falls linearly from about
  // 1 near the centre to 0 at radius 32; the corner at 0,0 lies about 44.5 away and gets 0.
  const double dx = x - 31.5, dy = y - 31.5;
  const double a = std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy) / 32);
  auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  // Alpha goes in the top byte, 255 next, then x and then y. Seen as bytes on a little-endian
  // machine, this is BGRA with red 255, green from x and blue from y, as in the script. For
  // example, x=63 gives a green of 253.
  return byte(a) << 24 | 255u << 16 | byte(0.5 + x / 128.0) << 8 | byte(0.25 + y / 128.0);
}

// Hands the renderer the GL display made over the SDL window.
class BenchHost : public TDisplayHost {
 public:
  GfxDisplay* display = nullptr;
  GfxDisplay* GetGfxDisplay() override { return display; }
};

// Returns -1 when SDL, the window, the device or the texture cannot be made.
double OurFps() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return -1;
  // A 3.3 core context is asked for before the window is created, as the attributes require.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* window = SDL_CreateWindow("sprites", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return -1;
  double fps = -1;
  {
    std::unique_ptr<GfxDisplay> display = CreateGlDisplay(window, nullptr);
    BenchHost host;
    host.display = display.get();
    SetDisplayHost(&host);
    TRenderer* renderer = GetRenderer();
    TDxDisplayHandler& handler = renderer->Backend();
    handler.SetDisplay(kWidth, kHeight, false, true);
    // Vsync is off to match the LÖVE configuration's vsync 0.
    handler.SetVsync(false);
    GfxDevice* dev = handler.GetDevice();
    GfxSurfacePtr tex;
    GfxSurfaceDesc desc;
    desc.width = desc.height = kSide;
    if (dev && !GfxFailed(dev->CreateSurface(desc, tex))) {
      GfxLockedRect lr;
      tex->Lock(nullptr, 0, lr);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          const uint32_t t = Texel(x, y);
          // lr.pitch is in bytes per row, and each texel takes four bytes.
          std::memcpy(lr.bits + y * lr.pitch + x * 4, &t, 4);
        }
      tex->Unlock();
      const auto positions = Positions();
      const float uv[4] = {0, 0, 1, 1};
      const TRgbaColor white(1, 1, 1, 1);
      TLVertex quad[4];
      TVertexSet set;
      // One vertex set points at quad. BuildSpriteQuad rewrites quad in place for each sprite, so
      // the set is reused across all 2,000.
      set.InitFormat2(reinterpret_cast<float*>(quad), 4);
      int frames = 0;
      const auto start = std::chrono::steady_clock::now();
      double elapsed = 0;
      while (elapsed < kSeconds) {
        if (renderer->BeginDraw()) {
          renderer->Begin2d();
          renderer->SetBlendMode(0);
          handler.SetTexture(tex);
          for (const auto& [x, y] : positions) {
            TVec2 corners[4] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
            BuildSpriteQuad(TVec2(static_cast<float>(x), static_cast<float>(y)), quad, corners, uv, TXform3x3(), 1.0f,
                            white);
            renderer->DrawVertices(6, set);
          }
          renderer->End2d();
          renderer->EndDraw(true);
        }
        // The counter and clock advance every loop turn; the loop stops once 3 s have passed.
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      // For example, 450 frames in 3.004 s gives about 149.8 fps.
      fps = frames / elapsed;
    }
    tex.reset();
    DestroyRenderer();
    SetDisplayHost(nullptr);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return fps;
}

// 800 × 600 with vsync off, as in OurFps, and the sound and joystick modules are left out.
const char* kLoveConf = R"(function love.conf(t)
  t.window.width = 800
  t.window.height = 600
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
end
)";

// Mirrors OurFps: the same texel formula and the same generator, where 736 and 536 are 800 − 64
// and 600 − 64. Timing starts at the first draw, and after 3 s one "fps" line goes to stdout
// before the program quits.
const char* kLoveMain = R"(local image, positions, frames, start
local seconds = 3
function love.load()
  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y)
    local dx, dy = x - 31.5, y - 31.5
    local a = math.max(0, 1 - math.sqrt(dx * dx + dy * dy) / 32)
    return 1, 0.5 + x / 128, 0.25 + y / 128, a
  end)
  image = love.graphics.newImage(data)
  positions = {}
  local seed = 12345
  for i = 1, 2000 do
    seed = (seed * 1103515245 + 12345) % 2147483648
    local x = seed % 736
    seed = (seed * 1103515245 + 12345) % 2147483648
    positions[i] = {x, seed % 536}
  end
  frames = 0
end
function love.draw()
  if not start then start = love.timer.getTime() end
  love.graphics.setBlendMode("alpha")
  for i = 1, 2000 do
    local p = positions[i]
    love.graphics.draw(image, p[1], p[2])
  end
  frames = frames + 1
  local now = love.timer.getTime()
  if now - start >= seconds then
    io.write(string.format("fps %.3f\n", frames / (now - start)))
    io.flush()
    love.event.quit()
  end
end
)";

// Runs the LÖVE scene; -1 when LÖVE is not installed or gives no figure.
double LoveFps() {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs in separate folders.
  const fs::path dir = fs::temp_directory_path() / ("qx_bench_love_" + std::to_string(::getpid()));
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::ofstream(dir / "conf.lua") << kLoveConf;
  std::ofstream(dir / "main.lua") << kLoveMain;
  double fps = -1;
  // Stderr is discarded, so only stdout lines are scanned.
  const std::string cmd = "love '" + dir.string() + "' 2>/dev/null";
  // If popen fails, or no line matches "fps", fps stays -1. When several lines match, the last one
  // wins.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
      double v = 0;
      if (std::sscanf(line, "fps %lf", &v) == 1) fps = v;
    }
    pclose(p);
  }
  fs::remove_all(dir, ec);
  return fps;
}

void fps(benchmark::State& state) {
  double ours = 0, love = 0;
  // Each iteration measures both scenes one after the other, and the last pair is reported.
  for (auto _ : state) {
    ours = OurFps();
    love = LoveFps();
  }
  state.counters["ours[fps]"] = ours;
  state.counters["love[fps]"] = love;
  // The ratio is ours over LÖVE's, for example 300 / 200 = 1.5. It is 0 when LÖVE gave no figure.
  state.counters["ratio[ratio]"] = love > 0 ? ours / love : 0;
  state.SetLabel("counters-only");
}

BENCHMARK(fps)->Unit(benchmark::kSecond);

}  // namespace
