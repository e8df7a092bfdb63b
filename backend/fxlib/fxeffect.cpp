/*
 * Reads an effects XML file into a tree of folders, emitters, layers and particle types.
 * ReadEffectFile loads and parses the file, checks the root is <effects>, then hands it to a fresh
 * Reader, which walks folders recursively and reads each emitter's layers and types. Numbers are
 * held to fixed ranges with a line naming the file, while over-long lists, too many emitters or
 * folders, deep nesting or a missing name stop the read with an error text. The emitter and folder
 * counts live in the Reader, so those limits apply to the whole file, not to one folder.
 */
#include "backend/fxlib/fxeffect.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "backend/datafile/datanumber.h"
#include "backend/datafile/xmlcaps.h"

namespace fxlib {

namespace {

// Nesting limit for folders, counted from the root at depth 0.
constexpr int kMaxDepth = 32;

// What an effect may ask for, bounded where it is read: each bound is far
// beyond what an authored effect uses, and together they keep one emitter's
// memory and work per frame small whatever the file says. A number outside
// its range is brought to the nearest bound with a line naming the file.
constexpr datanumber::IntRange kFrameSide{1, 512};
constexpr datanumber::FloatRange kRate{0, 1000};           // particles per second
constexpr datanumber::FloatRange kLife{0.001f, 60};         // seconds
constexpr datanumber::FloatRange kDuration{0.001f, 3600};   // seconds
constexpr datanumber::FloatRange kAngle{-3600, 3600};       // degrees, degrees per second
constexpr datanumber::FloatRange kSpeed{-10000, 10000};     // pixels per second (squared)
constexpr datanumber::FloatRange kSize{0, 64};              // times the frame size
constexpr datanumber::FloatRange kPlace{-100000, 100000};   // pixels
// A particle is drawn at most this many pixels wide or high (the demo's
// screen is 1024 wide): a larger one only covers the screen many times over,
// and each cover costs a frame dearly.
constexpr float kMaxDrawnSide = 1024;
// Counts: more entries than these are refused with the file.
constexpr std::size_t kMaxFrames = 32;
constexpr std::size_t kMaxTypesPerLayer = 32;
constexpr std::size_t kMaxLayers = 16;
constexpr std::size_t kMaxEmitters = 1024;
constexpr std::size_t kMaxFolders = 1024;

// file goes into every range message; emitters and folders count up across the whole file.
struct Reader {
  const char* file;
  std::size_t emitters = 0, folders = 0;

  // v starts at the default, and the file and key are passed so any range message can name them.
  float Number(const TiXmlElement& e, const char* key, float def, datanumber::FloatRange range) const {
    float v = def;
    datanumber::ParseFloat(e.Attribute(key), v, range, {file, key});
    return v;
  }

  int32_t Side(const TiXmlElement& e, const char* key) const {
    // A frame side defaults to 32 pixels.
    int32_t v = 32;
    datanumber::ParseInt(e.Attribute(key), v, kFrameSide, {file, key});
    return v;
  }

  bool Flag(const TiXmlElement& e, const char* key, bool def) const {
    int32_t v = def ? 1 : 0;
    // Read as an integer within the flag range; any nonzero value is true.
    datanumber::ParseInt(e.Attribute(key), v, datanumber::kFlags, {file, key});
    return v != 0;
  }

  // Hex text must parse to its end and fit in 32 bits: "FF00FF00" gives 0xFF00FF00, while "FFZ" or
  // a nine-digit value gives the default.
  static uint32_t Color(const TiXmlElement& e, const char* key, uint32_t def) {
    const char* text = e.Attribute(key);
    if (!text || !*text) return def;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 16);
    return *end == '\0' && v <= 0xFFFFFFFFull ? static_cast<uint32_t>(v) : def;
  }

  bool ReadType(const TiXmlElement& e, ParticleTypeDesc& t, std::string& error) const {
    // The texture attribute, if present, comes first, then each frame child's file in document
    // order.
    if (const char* texture = e.Attribute("texture")) t.textures.push_back(texture);
    for (const TiXmlElement* f = e.FirstChildElement("frame"); f; f = f->NextSiblingElement("frame"))
      if (const char* name = f->Attribute("file")) t.textures.push_back(name);
    if (t.textures.size() > kMaxFrames) {
      error = "a particle type with more than " + std::to_string(kMaxFrames) + " frames";
      return false;
    }
    t.frameWidth = Side(e, "framewidth");
    t.frameHeight = Side(e, "frameheight");
    t.intensive = Flag(e, "intensive", false);
    t.rate = Number(e, "rate", t.rate, kRate);
    t.lifeMin = Number(e, "lifemin", t.lifeMin, kLife);
    // lifemax defaults to lifemin and is never allowed below it.
    t.lifeMax = std::fmax(t.lifeMin, Number(e, "lifemax", t.lifeMin, kLife));
    t.direction = Number(e, "direction", t.direction, kAngle);
    t.spread = Number(e, "spread", t.spread, kAngle);
    t.speed = Number(e, "speed", t.speed, kSpeed);
    t.speedVar = Number(e, "speedvar", t.speedVar, kSpeed);
    t.gravity = Number(e, "gravity", t.gravity, kSpeed);
    t.sizeStart = Number(e, "sizestart", t.sizeStart, kSize);
    t.sizeEnd = Number(e, "sizeend", t.sizeStart, kSize);
    // Caps the drawn size by the larger frame side: a 32x64 frame allows at most 1024/64 = 16, so
    // a sizestart of 20 becomes 16; sides are at least 1, so the division is defined.
    const datanumber::FloatRange drawn{0, kMaxDrawnSide / static_cast<float>(std::max(t.frameWidth, t.frameHeight))};
    t.sizeStart = datanumber::Bound(t.sizeStart, drawn, {file, "sizestart"});
    t.sizeEnd = datanumber::Bound(t.sizeEnd, drawn, {file, "sizeend"});
    t.spin = Number(e, "spin", t.spin, kAngle);
    t.colorStart = Color(e, "colorstart", t.colorStart);
    // colorend and sizeend default to their start values, so a constant particle needs only the
    // start attributes.
    t.colorEnd = Color(e, "colorend", t.colorStart);
    return true;
  }

  bool ReadLayer(const TiXmlElement& e, LayerDesc& layer, std::string& error) const {
    for (const TiXmlElement* p = e.FirstChildElement("particles"); p; p = p->NextSiblingElement("particles")) {
      // The limit is checked before adding, so the 33rd type is refused.
      if (layer.types.size() == kMaxTypesPerLayer) {
        error = "a layer with more than " + std::to_string(kMaxTypesPerLayer) + " particle types";
        return false;
      }
      ParticleTypeDesc type;
      if (!ReadType(*p, type, error)) return false;
      layer.types.push_back(std::move(type));
    }
    return true;
  }

  bool ReadEmitter(const TiXmlElement& e, EmitterDesc& out, std::string& error) {
    const char* name = e.Attribute("name");
    if (!name || !*name) {
      error = "an emitter without a name";
      return false;
    }
    // Counted before the layers are read, and the count is kept across folders.
    if (++emitters > kMaxEmitters) {
      error = "more than " + std::to_string(kMaxEmitters) + " emitters";
      return false;
    }
    out.name = name;
    out.x = Number(e, "x", 0, kPlace);
    out.y = Number(e, "y", 0, kPlace);
    out.duration = Number(e, "duration", 1, kDuration);
    out.loop = Flag(e, "loop", true);
    out.interval1 = Flag(e, "interval1", false);
    for (const TiXmlElement* l = e.FirstChildElement("layer"); l; l = l->NextSiblingElement("layer")) {
      if (out.layers.size() == kMaxLayers) {
        error = "an emitter with more than " + std::to_string(kMaxLayers) + " layers";
        return false;
      }
      LayerDesc layer;
      if (!ReadLayer(*l, layer, error)) return false;
      out.layers.push_back(std::move(layer));
    }
    // With no layer children, particles placed directly under the emitter form its one layer; an
    // emitter with neither still gets one empty layer.
    if (out.layers.empty()) {
      LayerDesc layer;
      if (!ReadLayer(e, layer, error)) return false;
      out.layers.push_back(std::move(layer));
    }
    return true;
  }

  bool ReadFolder(const TiXmlElement& e, FolderDesc& out, int depth, std::string& error) {
    if (depth > kMaxDepth) {
      error = "folders nested too deeply";
      return false;
    }
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
      const std::string tag = c->Value();
      if (tag == "folder") {
        if (++folders > kMaxFolders) {
          error = "more than " + std::to_string(kMaxFolders) + " folders";
          return false;
        }
        FolderDesc folder;
        const char* name = c->Attribute("name");
        folder.name = name ? name : "";
        // Names with a slash or equal to ".." are refused, as is an empty or missing name.
        if (folder.name.empty() || folder.name.find('/') != std::string::npos || folder.name == "..") {
          error = "a folder without a usable name";
          return false;
        }
        if (!ReadFolder(*c, folder, depth + 1, error)) return false;
        out.folders.push_back(std::move(folder));
      } else if (tag == "emitter") {
        EmitterDesc emitter;
        if (!ReadEmitter(*c, emitter, error)) return false;
        out.emitters.push_back(std::move(emitter));
      }
    }
    return true;
  }
};

}  // namespace


bool ReadEffectFile(const std::string& path, FolderDesc& root, std::string& error) {
  std::string text;
  TiXmlDocument doc;
  if (!datafile::ReadCappedFile(path, text, error) || !datafile::ParseCappedXml(doc, text, path.c_str(), error))
    return false;
  const TiXmlElement* top = doc.RootElement();
  if (!top || std::string(top->Value()) != "effects") {
    error = "the root element is not <effects>";
    return false;
  }
  // Reset only after the file parsed and its root checked; a read that fails later leaves root
  // partly filled.
  root = FolderDesc();
  // A new Reader per call, so the emitter and folder counts start at zero for each file.
  Reader reader{path.c_str()};
  return reader.ReadFolder(*top, root, 0, error);
}

}  // namespace fxlib
