/*
 * Reads a screen's emitter descriptions from an XML element, loads their particle system from the
 * same element, and starts, times and stops those emitters. Load must come first: it fills the
 * description list and at once starts the load-time kind. StartForWindow and Update share each
 * description's running flag and elapsed time, so an effect whose duration has run out is not
 * started again for its kind.
 */
#include "game/particles/emittermanager.h"

#include <tinyxml.h>

#include "backend/datafile/datanumber.h"
#include "game/particles/mpemitter.h"

namespace {

int32_t KindOf(const char* text) {
  if (!text) return EmitterDesc_t::kAtLoad;
  const TSharedString kind(text);
  if (kind == TSharedString("EXIT_FROM_WIN")) return EmitterDesc_t::EXIT_FROM_WIN;
  if (kind == TSharedString("BY_COMMAND")) return EmitterDesc_t::BY_COMMAND;
  return EmitterDesc_t::kAtLoad;
}

// Bounded as every number of a data file is; the file is the element's document.
int IntAttribute(const TiXmlElement& e, const char* key, int def) {
  int32_t value = def;
  const TiXmlDocument* document = e.GetDocument();
  datanumber::ParseInt(e.Attribute(key), value, datanumber::kInts, {document ? document->Value() : nullptr, key});
  return value;
}

}  // namespace

EmitterManager_t::EmitterManager_t() = default;

// StartByName never sets running, so only emitters started through StartForWindow are stopped
// here.
EmitterManager_t::~EmitterManager_t() {
  for (const auto& desc : descriptions_)
    if (desc->running) system_.StopEmitter(desc->name, false);
}

void EmitterManager_t::Load(const TiXmlElement& element, ParticlesSystem_t*) {
  system_.Load(element, false);
  for (const TiXmlElement* e = element.FirstChildElement("emitter"); e; e = e->NextSiblingElement("emitter")) {
    const char* name = e->Attribute("name");
    // An emitter element without a name is skipped entirely.
    if (!name) continue;
    auto desc = std::make_unique<EmitterDesc_t>();
    desc->name = name;
    desc->kind = KindOf(e->Attribute("EmitterInfoDesc"));
    desc->duration = static_cast<float>(IntAttribute(*e, "durationTime", -1));
    desc->x = static_cast<float>(IntAttribute(*e, "xPos", 0));
    desc->y = static_cast<float>(IntAttribute(*e, "yPos", 0));
    descriptions_.push_back(std::move(desc));
  }
  StartForWindow(EmitterDesc_t::kAtLoad);
}

void EmitterManager_t::StartEmitter(const EmitterDesc_t& desc) {
  if (MP_Emitter* emitter = system_.Start(desc.name, desc.x, desc.y)) {
    emitter->shown = 1;
    emitter->layer = 1;
  }
}

bool EmitterManager_t::StartForWindow(int32_t kind) {
  currentKind_ = kind;
  bool started = false;
  for (const auto& desc : descriptions_) {
    if (desc->kind != kind || desc->running) continue;
    // A used-up duration is not restarted: with duration 2 and elapsed 2.1 from an earlier run, 2
    // > 2.1 fails.
    if (!(desc->duration < 0 || desc->duration > desc->elapsed)) continue;
    desc->running = true;
    StartEmitter(*desc);
    started = true;
  }
  return started;
}

// Starts the first description with this name whatever its kind, without setting running, so
// Update never times it out and IsAnyRunning never counts it.
bool EmitterManager_t::StartByName(const TSharedString& name) {
  for (const auto& desc : descriptions_)
    if (desc->name == name) {
      StartEmitter(*desc);
      return true;
    }
  return false;
}

bool EmitterManager_t::StopByName(const TSharedString& name) {
  for (const auto& desc : descriptions_)
    if (desc->name == name) {
      system_.StopEmitter(desc->name, false);
      return true;
    }
  return false;
}

bool EmitterManager_t::IsAnyRunning() const {
  if (currentKind_ != EmitterDesc_t::EXIT_FROM_WIN) return false;
  for (const auto& desc : descriptions_)
    if (desc->running && desc->kind == EmitterDesc_t::EXIT_FROM_WIN) return true;
  return false;
}

bool EmitterManager_t::Update(float dt) {
  for (const auto& desc : descriptions_) {
    if (!desc->running || desc->duration <= 0) continue;
    desc->elapsed += dt;
    // With duration 1.5 and steps of 0.5, elapsed reaches 1.5 on the third step, 1.5 > 1.5 fails,
    // and the emitter stops then.
    desc->running = desc->duration > desc->elapsed;
    if (!desc->running) system_.StopEmitter(desc->name, false);
  }
  const bool leaving = IsAnyRunning();
  system_.Update(dt);
  return leaving;
}

void EmitterManager_t::Draw(int32_t layer) { system_.Draw(layer, 0); }

void EmitterManager_t::ApplyTexturesDir() { system_.ApplyTexturesDir(); }
