// Cut-scene files: any bytes read as a cut-scene; one that is accepted is
// then played, skipped through and drawn (without a display) to its end.
#include <cstdint>
#include <string>

#include "core/graphics/assetmanager.h"
#include "core/windows/window.h"
#include "game/story/cutscene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TAssetManager assets;
  SetAssetManager(&assets);
  {
    TWindow owner;
    owner.SetSize(1024, 768);
    CutScene_t scene(&owner);
    if (scene.LoadFromText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml") && scene.Start()) {
      for (int step = 0; step < 200 && scene.IsPlaying(); ++step) {
        scene.Update(0.05f);
        if (step % 20 == 0) scene.SkipToNextPoint();
        scene.Draw();
      }
    }
  }
  SetAssetManager(nullptr);
  return 0;
}
