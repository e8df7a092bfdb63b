// One frame of a hidden-object scene: a 1024 x 768 background, 40 pictures of
// 64 x 64, a list of ten entries typing in, and four found pictures always
// in flight. Figures: the scene's update plus building and submitting its
// draw calls on the recording device, and whole frames at 800 x 600 on the
// OpenGL device headless (offscreen video driver).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "bench/support/renderhosts.h"
#include "core/files/log.h"
#include "core/graphics/assetmanager.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/graphics/texturedata.h"
#include "game/data/gamedata.h"
#include "game/play/itemlist.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/pictmix.h"

namespace {

constexpr int kPictures = 40;
constexpr int kInFlight = 4;

// A texture made in memory, filled with one colour, that reports the size it was built with rather
// than reading it from a file.
class Picture : public TTexture {
 public:
  // The flags are set before CreateSurface. If creating or locking the surface fails, the
  // constructor returns early and the texture keeps whatever the surface holds, with no fill.
  Picture(int32_t w, int32_t h, uint32_t colour) : width(w), height(h) {
    GetData()->flags = kTextureAlpha | kTextureRenderTarget;
    if (!GetData()->CreateSurface(uint32_t(w), uint32_t(h), true)) return;
    uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!Lock(pixels, pitch)) return;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[y * pitch + x] = colour;
    Unlock();
  }
  // Both sizes come from the constructor's arguments, so they hold even when surface creation
  // failed.
  int32_t GetWidth() const override { return width; }
  int32_t GetHeight() const override { return height; }
  int32_t width, height;
};

// The scene on a main game window, its pictures made in memory.
class BenchScene {
 public:
  // Set-up runs in order. The log folder and asset manager are set first, so every Register lands
  // in this object's assets. The EffFind description is put in the main XML before the window is
  // built. The list is loaded against the mix, so pictures come before list.
  BenchScene() {
    SetLogFolder(std::filesystem::temp_directory_path().c_str());
    SetAssetManager(&assets);
    Register("back", std::make_shared<Picture>(1024, 768, 0xFF507040u));
    std::string items = "<Item name='back' CanSelect='0'/>", list;
    for (int i = 0; i < kPictures; ++i) {
      const std::string name = "p" + std::to_string(i);
      // Alpha 0xC0 sits over i times 0x050301 in the low bytes, which gives each picture its own
      // tint without a carry. For example, i=39 gives 0xC0C37527.
      Register(name, std::make_shared<Picture>(64, 64, 0xC0000000u | (uint32_t(i) * 0x050301u)));
      // A ten-column grid: x steps 95 from 40 and y steps 130 from 60. For example, p23 sits at
      // 325,320 and p39 at 895,450.
      items += "<Item name='" + name + "' pos='" + std::to_string(40 + (i % 10) * 95) + "," +
               std::to_string(60 + (i / 10) * 130) + "'/>";
      // Only p0 to p9 go into the item list, the ten entries of the list.
      if (i < 10) list += "<Item name='" + name + "'/>";
    }
    // The main XML is cleared before parsing and again in the destructor, so no earlier content
    // stays under this scene.
    GetMainXml().Clear();
    GetMainXml().Parse("<Main><PictEffects><EffFind drawOverAll='1'><move t1='0' speed='600'/>"
                       "<size t1='0' t2='0.6' kx='0.5' ky='0.5'/></EffFind></PictEffects></Main>");
    window = std::make_unique<TMainGame>();
    scene = window->GetScene();
    // The background is the first item and has CanSelect='0'; Frame's picture indices start at 1.
    pictDoc.Parse(("<Pict name='bench'>" + items + "</Pict>").c_str());
    auto* desc = new PictMixDesc_t();
    desc->Load(*pictDoc.RootElement());
    scene->pictures.desc = desc;
    scene->pictures.mix = new PictMix_t(desc, 0, 0, 1.0f, 0, nullptr);
    listDoc.Parse(("<List lineHeight='24' lineShiftY='30' lineShiftX='215' numRows='3' fontname='' "
                   "color='70,45,20,255' rect='40,640,200,26'>" + list + "</List>").c_str());
    // Load takes the counter by reference; its value is not used afterwards.
    int32_t counter = 0;
    auto* itemList = new ItemList_t();
    itemList->Load(*listDoc.RootElement(), scene->pictures.mix, counter);
    scene->items.lists.push_back(itemList);
    scene->BuildListCells();
    scene->AttachWindow(window.get());
  }
  // The destructor undoes the constructor's global settings, after the window has gone.
  ~BenchScene() {
    window.reset();
    SetMainGameRes(nullptr);
    GetMainXml().Clear();
    SetAssetManager(nullptr);
    SetLogFolder(nullptr);
  }
  // The same texture goes in under two keys that differ only in the last flag, so a lookup with
  // either value finds it.
  void Register(const std::string& name, const std::shared_ptr<TTexture>& texture) {
    assets.AddAsset(MakeTextureKey(name.c_str(), false, false, false), texture);
    assets.AddAsset(MakeTextureKey(name.c_str(), false, false, true), texture);
  }
  // A few pictures always fly, as after quick finds; they come back when they land.
  void Frame(TRenderer* renderer, bool present) {
    // Four consecutive slots from next are checked, wrapping over indices 1 to 40. Any slot with
    // no effect is sent toward 140,650 and moves next on, so landed pictures are launched again.
    for (int k = 0; k < kInFlight; ++k) {
      PictSmall_t* pict = scene->pictures.mix->GetPict(1 + (next + k) % kPictures);
      if (!pict->GetEffect()) {
        const TVec2 target(140, 650);
        pict->SetEffect("EffFind", nullptr, &target);
        ++next;
      }
    }
    // A fixed 16 ms step, so every frame does the same amount of work. The update runs before the
    // draw calls are built.
    scene->Update(0.016f, 16);
    renderer->BeginDraw();
    // Time grows by 16 ms per frame and is passed after the addition.
    scene->Draw(time += 16.0f, false);
    renderer->EndDraw(present);
  }

  TAssetManager assets;
  std::unique_ptr<TMainGame> window;
  MainGameRes_t* scene = nullptr;
  TiXmlDocument pictDoc, listDoc;
  int next = 0;
  float time = 0;
};

void frame_ms(benchmark::State& state) {
  WithFakeRenderer([&state](TRenderer* renderer, const std::function<void()>& frameDone) {
    BenchScene bench;
    for (auto _ : state) {
      bench.Frame(renderer, false);
      frameDone();
    }
    // The rate divides iterations/1000 by elapsed seconds, and the inversion turns that into
    // milliseconds per frame. For example, 500 frames in 1 s gives 0.5, which inverts to 2 ms.
    state.counters["[ms]"] =
        benchmark::Counter(double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  });
}
BENCHMARK(frame_ms);

void frame_ms_gl(benchmark::State& state) {
  // The scene is built inside the callback, so it draws through the GL renderer given there, and
  // every frame is presented.
  WithGlRenderer(state, "scene", [&state](TRenderer* renderer) {
    BenchScene bench;
    for (auto _ : state) bench.Frame(renderer, true);
    state.counters["[ms]"] = benchmark::Counter(double(state.iterations()) / 1000.0,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  });
}
// Wall-clock time over at least 2 s, so time spent waiting on the driver is counted.
BENCHMARK(frame_ms_gl)->MinTime(2.0)->UseRealTime();

}  // namespace
