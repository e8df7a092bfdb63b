/*
 * Reads an animation's frames into TAnimationData, either from an XML document or from a binary
 * ".anm" byte block, and supplies a default Lua script when the file carries none. Both readers
 * fill the same fields: the sheet's name and source, the picture's registration and size, the
 * image and mask names, and the frames. Each frame has a rectangle, registration, alpha, a
 * six-number transform and named anchors, and the readers also record the largest frame width and
 * height. The XML reader is tolerant: numbers that are missing or unreadable do not stop it, and
 * registration and transform carry over from earlier frames. The binary reader goes through a
 * bounds-checked cursor that records the first short read; any such failure rejects the whole
 * file.
 */
#include "core/graphics/animationdata.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend/datafile/datanumber.h"
#include "core/files/log.h"
#include "core/files/xmlnode.h"

TXform3x3 TAnimationFrame::GetTransform() const {
  // The six floats are a 2x2 part followed by a translation: (t0 t1, t2 t3, t4 t5) become the rows
  // of a 3x3 whose last column is 0, 0, 1.
  const float* t = transform;
  return TXform3x3(t[0], t[1], 0, t[2], t[3], 0, t[4], t[5], 1);
}

const TAnimationFrame* TAnimationData::GetCurrentFrame() const {
  if (currentFrame < 0 || currentFrame >= GetFrameCount()) return nullptr;
  return &frames[size_t(currentFrame)];
}

// Frames are numbered from 1: a count of 3 gives "frames{1,2,3};" after "delay(60);". A count of 0
// leaves only the delay.
TSharedString MakeDefaultAnimationScript(int32_t frameCount) {
  std::string s = "function DoAnim()\n    delay(60);\n";
  if (frameCount > 0) {
    s += "    frames{";
    for (int32_t i = 1; i <= frameCount; ++i) {
      if (i > 1) s += ',';
      s += std::to_string(i);
    }
    s += "};\n";
  }
  s += "end\n";
  return TSharedString(s.data(), int(s.size()));
}

namespace {

// Leading decimal digits (with sign) as atoi reads them, bounded as every
// number of a data file is (the line names the animation's file).
int32_t ParseInt(const TSharedString& text) {
  int32_t v = 0;
  datanumber::ParseInt(text.CStr(), v, datanumber::kInts, {});
  return v;
}

float ParseFloat(const TSharedString& text) {
  float v = 0;
  datanumber::ParseFloat(text.CStr(), v, datanumber::kFloats, {});
  return v;
}

// Up to six blank-separated numbers; the count read.
int ParseXform(const TSharedString& text, float out[6]) {
  // Reading stops at the first text that is not a number or after six values; each value resumes
  // parsing where the previous one ended, and numbers past the sixth are ignored.
  const char* p = text.CStr();
  int n = 0;
  while (p && *p && n < 6) {
    const char* end = nullptr;
    float v = 0;
    if (!datanumber::ParseFloat(p, v, datanumber::kFloats, {nullptr, "xform"}, &end)) break;
    out[n++] = v;
    p = end;
  }
  return n;
}

}  // namespace

bool ReadAnimationXml(const TXmlNode& document, TAnimationData& data) {
  const char* file = data.fileName.CStr();
  // The scope names this file for messages about numbers parsed below.
  const datanumber::FileScope numbers(file);
  const TXmlNode* sequence = document.GetChild("sequence");
  // Without a sequence nothing is read. A missing img, by contrast, only makes the result false,
  // and the frames are still read.
  if (!sequence) {
    LogPrintf("Animation %s does not contain a sequence node", file);
    return false;
  }
  data.name = sequence->GetAttribute("name");
  data.source = sequence->GetAttribute("source");

  bool ok = true;
  if (const TXmlNode* img = sequence->GetChild("img")) {
    // The picture registration changes only when regx is present; otherwise the values already in
    // data stay.
    if (!img->GetAttribute("regx").IsEmpty()) {
      data.regX = ParseInt(img->GetAttribute("regx"));
      data.regY = ParseInt(img->GetAttribute("regy"));
    }
    data.width = ParseInt(img->GetAttribute("w"));
    data.height = ParseInt(img->GetAttribute("h"));
    data.imageName = img->GetAttribute("name");
    data.maskName = img->GetAttribute("mask");
  } else {
    LogPrintf("Animation %s does not contain an img node", file);
    ok = false;
  }

  const TXmlNode* list = sequence->GetChild("framelist");
  if (!list) {
    LogPrintf("Animation %s does not contain a framelist node", file);
    return false;
  }
  // Frames are counted first so that an empty list is rejected before existing frames are cleared,
  // and so the vector is reserved once.
  size_t count = 0;
  for (size_t i = 0; i < list->GetChildCount(); ++i) {
    if (list->GetChildAt(i)->Name() == "frame") ++count;
  }
  if (count == 0) {
    LogPrintf("Animation %s does not contain any frames!", file);
    return false;
  }
  data.frames.clear();
  data.frames.reserve(count);
  // Registration carries forward: if frame 0 has regx 5 and frame 1 has none, frame 1 also gets 5.
  // Frames before any regx get 0.
  int32_t regX = 0, regY = 0;
  float xform[6] = {TAnimationFrame::kNoTransform, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < list->GetChildCount(); ++i) {
    const TXmlNode* node = list->GetChildAt(i);
    if (node->Name() != "frame") continue;
    TAnimationFrame frame;
    frame.x = ParseInt(node->GetAttribute("x"));
    frame.y = ParseInt(node->GetAttribute("y"));
    frame.width = ParseInt(node->GetAttribute("w"));
    frame.height = ParseInt(node->GetAttribute("h"));
    frame.name = node->GetAttribute("name");
    const TSharedString alpha = node->GetAttribute("alpha");
    frame.alpha = alpha.IsEmpty() ? 1.0f : ParseFloat(alpha);
    if (!node->GetAttribute("regx").IsEmpty()) {
      regX = ParseInt(node->GetAttribute("regx"));
      regY = ParseInt(node->GetAttribute("regy"));
    }
    frame.regX = regX;
    frame.regY = regY;
    const TSharedString text = node->GetAttribute("xform");
    // The first frame always settles the transform. Later frames without an xform reuse the
    // previous frame's, so one matrix can cover a run of frames.
    if (!text.IsEmpty() || data.frames.empty()) {
      float values[6] = {TAnimationFrame::kNoTransform, 0, 0, 0, 0, 0};
      const int n = text.IsEmpty() ? 0 : ParseXform(text, values);
      if (n < 6) {
        // A partial matrix would be a guess: the frame is drawn untransformed.
        if (!text.IsEmpty()) {
          LogPrintf("Animation %s: frame %d has an xform of %d numbers; it is ignored", file,
                    int(data.frames.size()), n);
        }
        values[0] = TAnimationFrame::kNoTransform;
        std::fill(values + 1, values + 6, 0.0f);
      }
      std::copy(values, values + 6, xform);
    }
    std::copy(xform, xform + 6, frame.transform);
    for (size_t j = 0; j < node->GetChildCount(); ++j) {
      const TXmlNode* a = node->GetChildAt(j);
      if (a->Name() != "anchor") continue;
      frame.anchors.push_back({a->GetAttribute("name"), ParseInt(a->GetAttribute("x")), ParseInt(a->GetAttribute("y"))});
    }
    data.maxFrameWidth = std::max(data.maxFrameWidth, frame.width);
    data.maxFrameHeight = std::max(data.maxFrameHeight, frame.height);
    data.frames.push_back(std::move(frame));
  }

  // The luascript attribute is preferred over the element's text; with no script element at all,
  // the default script for the frame count is used.
  if (const TXmlNode* script = sequence->GetChild("script")) {
    data.script = script->GetAttribute("luascript");
    if (data.script.IsEmpty()) data.script = script->GetText();
  } else {
    data.script = MakeDefaultAnimationScript(data.GetFrameCount());
  }
  return ok;
}

namespace {

// Little-endian reads that never pass the end; the first short read sets
// `failed` and names what was being read.
class TAnmReader {
 public:
  // A null block counts as empty, so every read fails and names what it was reading.
  TAnmReader(const uint8_t* bytes, size_t size) : p_(bytes), left_(bytes ? size : 0) {}

  size_t Left() const { return left_; }
  bool Failed() const { return failed_ != nullptr; }
  const char* FailedAt() const { return failed_; }

  // A mismatched tag records a failure just as a short read does.
  bool Tag(const char* tag, const char* what) {
    if (!Need(4, what)) return false;
    if (std::memcmp(p_, tag, 4) != 0) {
      failed_ = what;
      return false;
    }
    Skip(4);
    return true;
  }
  // True when the next four bytes are the tag (consumed); nothing otherwise.
  bool OptionalTag(const char* tag) {
    // Unlike Tag, an absent optional tag records no failure and consumes nothing.
    if (left_ < 4 || std::memcmp(p_, tag, 4) != 0) return false;
    Skip(4);
    return true;
  }
  int32_t Int(const char* what) {
    // The bytes 01 00 00 00 read as 1. Once any read has failed, every later read returns 0
    // without moving.
    if (!Need(4, what)) return 0;
    const uint32_t v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
    Skip(4);
    return int32_t(v);
  }
  float Float(const char* what) {
    const uint32_t bits = uint32_t(Int(what));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  TSharedString String(const char* what) {
    const int32_t n = Int(what);
    // A zero or negative length gives an empty string and reads nothing more; a length past the
    // end records a failure.
    if (Failed() || n <= 0) return TSharedString();
    if (!Need(size_t(n), what)) return TSharedString();
    TSharedString s(reinterpret_cast<const char*>(p_), n);
    Skip(size_t(n));
    return s;
  }
  // Fails unless `count` records of at least `each` bytes can follow.
  bool Room(int64_t count, size_t each, const char* what) {
    // The check divides rather than multiplies, so a huge count cannot overflow. With 100 bytes
    // left, 56-byte records and a count of 2, it fails because 2 > 100 / 56 = 1.
    if (count > 0 && uint64_t(count) > left_ / each) {
      failed_ = what;
      return false;
    }
    return true;
  }

 private:
  bool Need(size_t n, const char* what) {
    // The first failure sticks, so zeros read after it are never trusted: the next Tag or Failed
    // check rejects the file.
    if (failed_) return false;
    if (n > left_) {
      failed_ = what;
      return false;
    }
    return true;
  }
  void Skip(size_t n) {
    p_ += n;
    left_ -= n;
  }

  const uint8_t* p_;
  size_t left_;
  const char* failed_ = nullptr;
};

}  // namespace

bool ReadAnimationBinary(const uint8_t* bytes, size_t size, TAnimationData& data) {
  TAnmReader in(bytes, size);
  auto fail = [&] {
    LogPrintf("Animation %s is not a valid animation file (%s)", data.fileName.CStr(), in.FailedAt());
    return false;
  };
  // Failed reads of the header, name or source are caught by the IMGN tag check.
  if (!in.Tag("ANIM", "ANIM tag")) return fail();
  // The header value is read and discarded.
  in.Int("header");
  const int32_t version = in.Int("version");
  data.name = in.String("name");
  data.source = in.String("source");
  if (!in.Tag("IMGN", "IMGN tag")) return fail();
  data.regX = in.Int("picture");
  data.regY = in.Int("picture");
  data.width = in.Int("picture");
  data.height = in.Int("picture");
  // Version 1 files carry four extra floats in the picture block; they are skipped.
  if (version == 1) {
    for (int i = 0; i < 4; ++i) in.Float("picture");
  }
  data.imageName = in.String("image name");
  data.maskName = in.String("mask name");
  if (!in.Tag("FRMS", "FRMS tag")) return fail();
  const int32_t count = in.Int("frame count");
  // The smallest frame record: six ints, the optional alpha, six floats, an
  // empty name and an anchor count.
  const size_t minFrame = 6 * 4 + (version > 1 ? 4 : 0) + 6 * 4 + 4 + 4;
  // The count is checked against the bytes left before reserving, so a damaged count cannot
  // request an enormous allocation.
  if (in.Failed() || !in.Room(count, minFrame, "frame count")) return fail();
  data.frames.clear();
  data.maxFrameWidth = data.maxFrameHeight = 0;
  if (count > 0) data.frames.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    TAnimationFrame frame;
    frame.regX = in.Int("frame");
    frame.regY = in.Int("frame");
    frame.x = in.Int("frame");
    frame.y = in.Int("frame");
    frame.width = in.Int("frame");
    frame.height = in.Int("frame");
    frame.alpha = version > 1 ? in.Float("frame") : 1.0f;
    for (float& t : frame.transform) t = in.Float("frame");
    frame.name = in.String("frame name");
    const int32_t anchors = in.Int("anchor count");
    // Each anchor is at least two ints and a string length, 12 bytes.
    if (in.Failed() || !in.Room(anchors, 12, "anchor count")) return fail();
    for (int32_t j = 0; j < anchors; ++j) {
      TAnimationAnchor a;
      a.x = in.Int("anchor");
      a.y = in.Int("anchor");
      a.name = in.String("anchor name");
      frame.anchors.push_back(std::move(a));
    }
    if (in.Failed()) return fail();
    data.maxFrameWidth = std::max(data.maxFrameWidth, frame.width);
    data.maxFrameHeight = std::max(data.maxFrameHeight, frame.height);
    data.frames.push_back(std::move(frame));
  }
  // Without a SCRP block, the default script for the frames read is used.
  if (in.OptionalTag("SCRP")) {
    data.script = in.String("script");
    if (in.Failed()) return fail();
  } else {
    data.script = MakeDefaultAnimationScript(data.GetFrameCount());
  }
  return true;
}
