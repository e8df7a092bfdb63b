// animgen: writes animation and mesh files for tests and the demo data.
//
//   animgen anm IN.xml OUT.anm [--version N] [--no-script]
//       converts an animation description to the binary form (version 2 by
//       default; version 1 has the four unused picture floats and no frame
//       alpha); --no-script leaves out the script section.
//   animgen mesh OUT.mesh (quad | cube | rose | empty)
//   animgen mesh OUT.mesh [--vertex v0,...,v7]... [--triangle i,j,k]...
//       writes a triangle mesh; vertex values are stored thousandths
//       (-32768..32767), in the built-in shapes position, normal and uv;
//       rose is an eight-point compass rose in the unit circle (y down), each
//       point two flat halves whose normals lean away from each other.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/xmlnode.h"
#include "core/graphics/animationdata.h"

namespace {

// Builds the output in memory as little-endian bytes. Tag writes exactly four characters, and
// String writes a 32-bit length followed by the bytes with no terminator.
class TWriter {
 public:
  void Bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
  void Tag(const char* tag) { Bytes(tag, 4); }
  void Int(int32_t v) {
    const uint32_t u = uint32_t(v);
    // The low byte comes first whatever the byte order of the host.
    const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    Bytes(b, 4);
  }
  void Float(float f) {
    int32_t v;
    // The float's bit pattern is stored as an int, so the value reads back exactly.
    std::memcpy(&v, &f, 4);
    Int(v);
  }
  void String(const TSharedString& s) {
    Int(s.Length());
    Bytes(s.CStr(), size_t(s.Length()));
  }
  void Short(int v) {
    // Only the low 16 bits are kept, so -1 and 65535 give the same two bytes.
    const char b[2] = {char(v & 255), char((v >> 8) & 255)};
    Bytes(b, 2);
  }
  std::string out;
};

// False when the file cannot be opened, written in full or closed.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

int Anm(int argc, char** argv) {
  // argv starts after "anm" with the input, then the output. Returning 2 marks a usage error,
  // which makes main print the usage.
  if (argc < 2) return 2;
  const std::string in = argv[0], out = argv[1];
  int version = 2;
  bool script = true;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version") && i + 1 < argc) {
      // atoi gives 0 for text that is not a number. Version 1 adds the four picture floats,
      // versions above 1 add the frame alpha, and 0 or below gets neither.
      version = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--no-script")) {
      script = false;
    } else {
      return 2;
    }
  }
  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "animgen: cannot read %s\n", in.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  TXmlNode document;
  // Parse errors are not checked here; ReadAnimationXml decides whether the result is an
  // animation.
  document.ParseText(text);
  TAnimationData data;
  data.fileName = in.c_str();
  if (!ReadAnimationXml(document, data)) {
    std::fprintf(stderr, "animgen: %s is not a valid animation\n", in.c_str());
    return 1;
  }
  TWriter w;
  w.Tag("ANIM");
  w.Int(0);
  w.Int(version);
  w.String(data.name);
  w.String(data.source);
  w.Tag("IMGN");
  w.Int(data.regX);
  w.Int(data.regY);
  w.Int(data.width);
  w.Int(data.height);
  if (version == 1) {
    for (int i = 0; i < 4; ++i) w.Float(0);
  }
  w.String(data.imageName);
  w.String(data.maskName);
  w.Tag("FRMS");
  // The count comes from GetFrameCount while the loop walks data.frames, and the two must agree
  // for a reader to stay in step.
  w.Int(data.GetFrameCount());
  for (const TAnimationFrame& f : data.frames) {
    for (int32_t v : {f.regX, f.regY, f.x, f.y, f.width, f.height}) w.Int(v);
    if (version > 1) w.Float(f.alpha);
    for (float t : f.transform) w.Float(t);
    w.String(f.name);
    w.Int(int32_t(f.anchors.size()));
    for (const TAnimationAnchor& a : f.anchors) {
      w.Int(a.x);
      w.Int(a.y);
      w.String(a.name);
    }
  }
  if (script) {
    w.Tag("SCRP");
    w.String(data.script);
  }
  return WriteFile(out, w.out) ? 0 : 1;
}

// Reads exactly count comma-separated decimal integers into out, and the text must end after the
// last one. Values may be -32768..65535, so both signed and unsigned 16-bit values fit. "1,2,3"
// with count 3 succeeds; "1,2" fails at the missing comma, and "1,2,3," fails on the trailing
// comma.
bool ParseList(const char* text, size_t count, std::vector<int>& out) {
  const char* p = text;
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || v < -32768 || v > 65535) return false;
    out.push_back(int(v));
    p = end;
    if (i + 1 < count) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return *p == 0;
}

int Mesh(int argc, char** argv) {
  if (argc < 1) return 2;
  const std::string out = argv[0];
  std::vector<int> vertices, indices;
  // A built-in shape must be the only word after the output; anything else is read as --vertex and
  // --triangle pairs.
  if (argc == 2 && !std::strcmp(argv[1], "quad")) {
    // Position xyz, normal xyz, uv.
    vertices = {-1000, -1000, 0, 0, 0, -1000, 0,    1000,  1000, -1000, 0, 0, 0, -1000, 1000, 1000,
                1000,  1000,  0, 0, 0, -1000, 1000, 0,     -1000, 1000, 0, 0, 0, -1000, 0,    0};
    indices = {0, 1, 2, 0, 2, 3};
  } else if (argc == 2 && !std::strcmp(argv[1], "cube")) {
    for (int i = 0; i < 8; ++i) {
      // Bits 0, 1 and 2 of i choose the signs of x, y and z, so corner 5 is (1000,-1000,1000).
      const int x = (i & 1) ? 1000 : -1000, y = (i & 2) ? 1000 : -1000, z = (i & 4) ? 1000 : -1000;
      const int uv[2] = {(i & 1) ? 1000 : 0, (i & 2) ? 1000 : 0};
      // Corner normals point away from the centre (scaled to thousandths).
      vertices.insert(vertices.end(), {x, y, z, x * 577 / 1000, y * 577 / 1000, z * 577 / 1000, uv[0], uv[1]});
    }
    indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  } else if (argc == 2 && !std::strcmp(argv[1], "rose")) {
    const double pi = 3.14159265358979;
    auto milli = [](double v) { return int(std::lround(v * 1000)); };
    for (int k = 0; k < 8; ++k) {
      // k steps the angle by 45 degrees from straight up. Odd k give the short diagonal points
      // (0.55) and even k the long ones (1.0), and the base corners lie on a circle of radius 0.2;
      // for k=0 the tip is (0,-1), because y grows downward.
      const double a = k * pi / 4, length = k % 2 ? 0.55 : 1.0, inner = 0.2;
      const double tip[2] = {length * std::sin(a), -length * std::cos(a)};
      for (int side : {-1, 1}) {
        // Each base corner sits 22.5 degrees to its side of the point's direction, so the corners
        // of neighbouring points meet.
        const double b = a + side * pi / 8;
        const double corner[2] = {inner * std::sin(b), -inner * std::cos(b)};
        // The half's normal leans towards its own side of the point.
        const double lean[2] = {side * std::cos(a), side * std::sin(a)};
        // Index of the next vertex, since each vertex is eight values.
        const int first = int(vertices.size() / 8);
        for (const double* p : {tip, corner}) {
          // uv maps -1..1 to 0..1000, so the tip (0,-1) gets uv (500,0). The normal's z is fixed
          // at 800, and its x and y are 0.6 of the lean.
          vertices.insert(vertices.end(), {milli(p[0]), milli(p[1]), 0, milli(0.6 * lean[0]), milli(0.6 * lean[1]), 800,
                                           milli((p[0] + 1) / 2), milli((p[1] + 1) / 2)});
        }
        // The third vertex of each half is the rose's centre, with uv in the middle (500,500).
        vertices.insert(vertices.end(), {0, 0, 0, milli(0.6 * lean[0]), milli(0.6 * lean[1]), 800, 500, 500});
        indices.insert(indices.end(), {first, first + 1, first + 2});
      }
    }
  } else if (argc == 2 && !std::strcmp(argv[1], "empty")) {
  } else {
    for (int i = 1; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--vertex") && i + 1 < argc) {
        if (!ParseList(argv[++i], 8, vertices)) return 2;
      } else if (!std::strcmp(argv[i], "--triangle") && i + 1 < argc) {
        if (!ParseList(argv[++i], 3, indices)) return 2;
      } else {
        return 2;
      }
    }
  }
  // Counts above 65535 would not fit the 16-bit count fields written next.
  if (vertices.size() / 8 > 65535 || indices.size() / 3 > 65535) return 2;
  TWriter w;
  w.Tag("TRIS");
  w.Short(int(vertices.size() / 8));
  w.Short(int(indices.size() / 3));
  // Values above 32767 are written as their low 16 bits, so indices up to 65535 read back when
  // treated as unsigned.
  for (int v : vertices) w.Short(v);
  for (int i : indices) w.Short(i);
  return WriteFile(out, w.out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int result = 2;
  // Each subcommand gets argv after its name. An unknown or missing subcommand leaves result at 2,
  // so the usage is printed.
  if (argc >= 2 && !std::strcmp(argv[1], "anm")) result = Anm(argc - 2, argv + 2);
  if (argc >= 2 && !std::strcmp(argv[1], "mesh")) result = Mesh(argc - 2, argv + 2);
  // A usage error from a subcommand (2) also prints the usage, while a file error (1) does not.
  if (result == 2) {
    std::fprintf(stderr,
                 "usage: animgen anm IN.xml OUT.anm [--version N] [--no-script]\n"
                 "       animgen mesh OUT.mesh (quad|cube|rose|empty | [--vertex v0,..,v7]... [--triangle i,j,k]...)\n");
  }
  return result;
}
