#include "backend/fxlib/fxeffect.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fxlib {

namespace {

constexpr int kMaxDepth = 32;
// The XML parser recurses once per element level (and so does freeing its
// tree): deeper files are refused before it sees them. The framework's own
// XML reader has the same cap.
constexpr int kMaxElementDepth = 256;
constexpr size_t kMaxFileSize = 64u << 20;

// The deepest element nesting of an XML text, scanned without recursion;
// stops counting once past `limit`. Comments, CDATA, declarations and quoted
// attribute values are skipped, so their brackets do not count.
int ElementDepth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  size_t i = 0;
  const size_t n = text.size();
  auto skipPast = [&](const char* end) {
    const size_t at = text.find(end, i);
    i = at == std::string::npos ? n : at + std::char_traits<char>::length(end);
  };
  while (i < n && deepest <= limit) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    if (text.compare(i, 4, "<!--") == 0) {
      skipPast("-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      skipPast("]]>");
    } else if (text.compare(i, 2, "<?") == 0) {
      skipPast("?>");
    } else if (text.compare(i, 2, "<!") == 0) {
      skipPast(">");
    } else if (text.compare(i, 2, "</") == 0) {
      skipPast(">");
      if (depth > 0) --depth;
    } else {
      char quote = 0;
      size_t j = i + 1;
      for (; j < n; ++j) {
        if (quote) {
          if (text[j] == quote) quote = 0;
        } else if (text[j] == '"' || text[j] == '\'') {
          quote = text[j];
        } else if (text[j] == '>') {
          break;
        }
      }
      if (j >= n) break;
      if (text[j - 1] != '/' && ++depth > deepest) deepest = depth;
      i = j + 1;
    }
  }
  return deepest;
}
constexpr int32_t kMaxFrameSide = 4096;

float Number(const TiXmlElement& e, const char* key, float def) {
  double v = def;
  if (e.QueryDoubleAttribute(key, &v) != TIXML_SUCCESS || !std::isfinite(v)) return def;
  return static_cast<float>(v);
}

int32_t Side(const TiXmlElement& e, const char* key) {
  int v = 32;
  if (e.QueryIntAttribute(key, &v) != TIXML_SUCCESS || v < 1) return 32;
  return v > kMaxFrameSide ? kMaxFrameSide : v;
}

uint32_t Color(const TiXmlElement& e, const char* key, uint32_t def) {
  const char* text = e.Attribute(key);
  if (!text || !*text) return def;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  return *end == '\0' ? static_cast<uint32_t>(v) : def;
}

ParticleTypeDesc ReadType(const TiXmlElement& e) {
  ParticleTypeDesc t;
  if (const char* texture = e.Attribute("texture")) t.textures.push_back(texture);
  for (const TiXmlElement* f = e.FirstChildElement("frame"); f; f = f->NextSiblingElement("frame"))
    if (const char* file = f->Attribute("file")) t.textures.push_back(file);
  t.frameWidth = Side(e, "framewidth");
  t.frameHeight = Side(e, "frameheight");
  int intensive = 0;
  e.QueryIntAttribute("intensive", &intensive);
  t.intensive = intensive != 0;
  t.rate = std::fmax(0.0f, Number(e, "rate", t.rate));
  t.lifeMin = std::fmax(0.001f, Number(e, "lifemin", t.lifeMin));
  t.lifeMax = std::fmax(t.lifeMin, Number(e, "lifemax", t.lifeMin));
  t.direction = Number(e, "direction", t.direction);
  t.spread = Number(e, "spread", t.spread);
  t.speed = Number(e, "speed", t.speed);
  t.speedVar = Number(e, "speedvar", t.speedVar);
  t.gravity = Number(e, "gravity", t.gravity);
  t.sizeStart = Number(e, "sizestart", t.sizeStart);
  t.sizeEnd = Number(e, "sizeend", t.sizeStart);
  t.spin = Number(e, "spin", t.spin);
  t.colorStart = Color(e, "colorstart", t.colorStart);
  t.colorEnd = Color(e, "colorend", t.colorStart);
  return t;
}

LayerDesc ReadLayer(const TiXmlElement& e) {
  LayerDesc layer;
  for (const TiXmlElement* p = e.FirstChildElement("particles"); p; p = p->NextSiblingElement("particles"))
    layer.types.push_back(ReadType(*p));
  return layer;
}

bool ReadEmitter(const TiXmlElement& e, EmitterDesc& out, std::string& error) {
  const char* name = e.Attribute("name");
  if (!name || !*name) {
    error = "an emitter without a name";
    return false;
  }
  out.name = name;
  out.x = Number(e, "x", 0);
  out.y = Number(e, "y", 0);
  out.duration = std::fmax(0.001f, Number(e, "duration", 1));
  int flag = 1;
  e.QueryIntAttribute("loop", &flag);
  out.loop = flag != 0;
  flag = 0;
  e.QueryIntAttribute("interval1", &flag);
  out.interval1 = flag != 0;
  for (const TiXmlElement* l = e.FirstChildElement("layer"); l; l = l->NextSiblingElement("layer"))
    out.layers.push_back(ReadLayer(*l));
  if (out.layers.empty()) out.layers.push_back(ReadLayer(e));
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
      FolderDesc folder;
      const char* name = c->Attribute("name");
      folder.name = name ? name : "";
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

}  // namespace

bool ReadEffectFile(const std::string& path, FolderDesc& root, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "the file cannot be opened";
    return false;
  }
  std::string text;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (text.size() > kMaxFileSize) {
    error = "the file is too large";
    return false;
  }
  if (ElementDepth(text, kMaxElementDepth) > kMaxElementDepth) {
    error = "elements nested too deeply";
    return false;
  }
  TiXmlDocument doc;
  doc.Parse(text.c_str());
  if (doc.Error()) {
    error = doc.ErrorDesc();
    return false;
  }
  const TiXmlElement* top = doc.RootElement();
  if (!top || std::string(top->Value()) != "effects") {
    error = "the root element is not <effects>";
    return false;
  }
  root = FolderDesc();
  return ReadFolder(*top, root, 0, error);
}

}  // namespace fxlib
