/*
 * Replaces the particle library with a table of lambdas that log each call into the one live
 * FakeMagic and answer from its scripted emitters. The constructor points gFake at the object and
 * installs the table, and the destructor removes both, so only one fake can be active at a time.
 * Handles are handed out from next, starting at 100, and each keys an Emitter record in the
 * emitters map. The file walk yields paths in order, one per emitter, and Count lets tests check
 * the log by prefix.
 */
#include "tests/game/particles/fakemagic.h"

namespace {

// Every lambda reaches the fake through this pointer, so library calls need a FakeMagic to be
// alive.
FakeMagic* gFake = nullptr;

void Log(const std::string& call) { gFake->calls.push_back(call); }
// Calls tied to an emitter are logged with the handle appended, e.g. "Update 100".
void Log(const std::string& call, HMEMITTER h) { gFake->calls.push_back(call + " " + std::to_string(h)); }
// std::map's operator[] creates a default record for a handle not seen before.
FakeMagic::Emitter& E(HMEMITTER h) { return gFake->emitters[h]; }

// Entries are filled in the order of MagicApi's members, so each lambda must stay at its slot.
const MagicApi kFake = {
    [](const char*, HMFILE* f) -> int32_t {
      // Opening any file succeeds and always yields file handle 1.
      Log("OpenFile");
      *f = 1;
      return MAGIC_SUCCESS;
    },
    [] { Log("CloseAllFiles"); },
    [](HMFILE, const char* p) { Log(std::string("SetCurrentFolder ") + p); },
    [](HMFILE, MAGIC_FIND_DATA* d, int32_t) -> const char* {
      // The first find returns paths[0] and sets index to 1 so the next find resumes at the second
      // path; with no paths it returns null.
      d->index = 0;
      if (gFake->paths.empty()) return nullptr;
      d->index = 1;
      d->emitter = 1;
      return gFake->paths[0].c_str();
    },
    [](HMFILE, MAGIC_FIND_DATA* d) -> const char* {
      // Returns paths[index] and advances, then null once every path has been given out.
      if (d->index >= static_cast<int32_t>(gFake->paths.size())) return nullptr;
      d->emitter = 1;
      return gFake->paths[static_cast<size_t>(d->index++)].c_str();
    },
    [](HMFILE, const char* path, HMEMITTER* h) -> int32_t {
      *h = gFake->next++;
      E(*h).name = path;
      Log("LoadEmitter", *h);
      return MAGIC_SUCCESS;
    },
    [](HMEMITTER h) { Log("UnloadEmitter", h); },
    [](HMEMITTER s, HMEMITTER* c) {
      *c = gFake->next++;
      // The copy takes the source's whole record (name, flags and position) under its own handle,
      // which is why copies report the source's name.
      E(*c) = E(s);
      Log("DuplicateEmitter", s);
    },
    [](HMEMITTER h) -> const char* { return E(h).name.c_str(); },
    [](HMEMITTER h, bool) { Log("SetInterpolationMode", h); },
    [](HMEMITTER) { return true; },
    [](HMEMITTER h, int32_t) { Log("SetLoopMode", h); },
    [](HMEMITTER h, bool on) {
      E(h).positionMode = on;
      // Logged without the handle, unlike most calls, so tests match "SetEmitterPositionMode 1"
      // exactly.
      Log(on ? "SetEmitterPositionMode 1" : "SetEmitterPositionMode 0");
    },
    [](HMEMITTER h) { return E(h).positionMode; },
    [](HMEMITTER h, bool) { Log("SetEmitterDirectionMode", h); },
    [](HMEMITTER h, float* x, float* y) {
      *x = E(h).x;
      *y = E(h).y;
    },
    [](HMEMITTER h, float x, float y) {
      E(h).x = x;
      E(h).y = y;
      Log("SetEmitterPosition", h);
    },
    [](HMEMITTER h, double) {
      Log("Update", h);
      // Returns the scripted result; tests set it false to make the library report an emitter's
      // end.
      return E(h).updateResult;
    },
    [](HMEMITTER) { return 16.0; },
    [](HMEMITTER h) { Log("Stop", h); },
    [](HMEMITTER h) { Log("Restart", h); },
    [](HMEMITTER h) { return E(h).interval1; },
    [](HMEMITTER h) { return E(h).inInterval; },
    [](HMEMITTER h, const char* file) { Log(std::string("EmitterToInterval1 ") + (file ? file : "null")); },
    [](HMEMITTER h) { return E(h).interrupt; },
    [](HMEMITTER h, bool on) {
      // The flag is stored so the matching getter reads it back.
      E(h).interrupt = on;
      Log(on ? "SetInterrupt 1" : "SetInterrupt 0");
    },
    [](int32_t, int32_t, int32_t, float) { Log("CreateAtlases"); },
    [](HMEMITTER) -> int32_t { return 0; },
    [](HMEMITTER h, int32_t) { return h; },
    [](HMEMITTER) -> int32_t { return 0; },
    [](HMEMITTER, int32_t) {},
    [] {},
    []() -> int32_t { return 0; },
    [](int32_t) {},
    []() -> int32_t { return 0; },
    [](int32_t) -> const MAGIC_TEXTURE* { return nullptr; },
    [] { return false; },
    []() -> MAGIC_PARTICLE* { return nullptr; },
    [](const MAGIC_PARTICLE*, const MAGIC_TEXTURE*) -> const MAGIC_PARTICLE_VERTEXES* { return nullptr; },
};

}  // namespace

// Installs the fake as soon as it is constructed.
FakeMagic::FakeMagic() {
  gFake = this;
  SetMagicApi(&kFake);
}

FakeMagic::~FakeMagic() {
  SetMagicApi(nullptr);
  gFake = nullptr;
}

int FakeMagic::Count(const std::string& prefix) const {
  int n = 0;
  // rfind(prefix, 0) == 0 tests "starts with", so "Stop" also counts "Stop 100".
  for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
  return n;
}
