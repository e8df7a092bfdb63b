// ogggen: writes Ogg Vorbis test and demo sounds: sine tones, white noise,
// silence and slow chord progressions, optionally made to loop seamlessly.
//
//   ogggen [--kind tone|noise|silence|chords] [--freq HZ] [--seconds S] [--rate HZ]
//          [--channels 1|2] [--amplitude 0..1] [--seed N] [--loop]
//          [--chords HZ,HZ,../HZ,..] [--quality -0.1..1] OUTPUT.ogg
//
// "chords" plays the '/'-separated chords one after the other, each for an
// equal share of --seconds, every note swelling in and dying away so that a
// chord meets the next one (and the last the first) softly.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string kind = "tone";
  double freq = 440.0;
  double seconds = 1.0;
  long rate = 44100;
  int channels = 1;
  double amplitude = 0.5;
  unsigned seed = 1;
  bool loop = false;
  std::vector<std::vector<double>> chords;
  float quality = 0.4f;
  std::string output;
};

int Usage() {
  std::fprintf(stderr,
               "usage: ogggen [--kind tone|noise|silence|chords] [--freq HZ] [--seconds S] [--rate HZ]\n"
               "              [--channels 1|2] [--amplitude 0..1] [--seed N] [--loop]\n"
               "              [--chords HZ,HZ,../HZ,..] [--quality -0.1..1] OUTPUT.ogg\n");
  return 2;
}

bool ParseNumber(const char* text, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// "196,247,294/175,220,262": chords (no ';', which shells and CMake split at) of positive frequencies.
bool ParseChords(const std::string& text, std::vector<std::vector<double>>* out) {
  out->clear();
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('/', start), text.size());
    std::vector<double> chord;
    size_t at = start;
    while (at < end) {
      const size_t comma = std::min(text.find(',', at), end);
      double f = 0;
      if (!ParseNumber(text.substr(at, comma - at).c_str(), &f) || f <= 0) return false;
      chord.push_back(f);
      at = comma + 1;
    }
    if (chord.empty()) return false;
    out->push_back(chord);
    start = end + 1;
  }
  return !out->empty();
}

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--loop") {
      o->loop = true;
      continue;
    }
    if (a.rfind("--", 0) == 0) {
      if (i + 1 >= argc) return false;
      const char* v = argv[++i];
      double n = 0;
      if (a == "--kind") {
        o->kind = v;
        if (o->kind != "tone" && o->kind != "noise" && o->kind != "silence" && o->kind != "chords") return false;
        continue;
      }
      if (a == "--chords") {
        if (!ParseChords(v, &o->chords)) return false;
        continue;
      }
      if (!ParseNumber(v, &n)) return false;
      if (a == "--freq" && n > 0) o->freq = n;
      else if (a == "--seconds" && n > 0 && n <= 3600) o->seconds = n;
      else if (a == "--rate" && n >= 8000 && n <= 192000) o->rate = static_cast<long>(n);
      else if (a == "--channels" && (n == 1 || n == 2)) o->channels = static_cast<int>(n);
      else if (a == "--amplitude" && n >= 0 && n <= 1) o->amplitude = n;
      else if (a == "--seed" && n >= 0) o->seed = static_cast<unsigned>(n);
      else if (a == "--quality" && n >= -0.1 && n <= 1) o->quality = static_cast<float>(n);
      else return false;
      continue;
    }
    if (!o->output.empty()) return false;
    o->output = a;
  }
  if (o->kind == "chords" && o->chords.empty()) return false;
  return !o->output.empty();
}

// One channel of samples in -1..1.
std::vector<float> Generate(const Options& o) {
  const auto frames = static_cast<size_t>(std::llround(o.seconds * o.rate));
  std::vector<float> s(frames, 0.0f);
  constexpr double kPi = 3.14159265358979323846;
  if (o.kind == "tone") {
    // A loop must hold whole cycles so that its end meets its start.
    double freq = o.freq;
    if (o.loop && frames > 0) {
      const double cycles = std::max(1.0, std::round(freq * frames / o.rate));
      freq = cycles * o.rate / frames;
    }
    for (size_t i = 0; i < frames; ++i) {
      s[i] = static_cast<float>(o.amplitude * std::sin(2 * kPi * freq * double(i) / o.rate));
    }
  } else if (o.kind == "chords") {
    // Each note: a sine with a soft octave above it, under a raised-sine
    // envelope that is silent at both ends of its chord, so the file loops.
    const size_t count = o.chords.size();
    const size_t span = frames / count;
    for (size_t c = 0; c < count && span > 0; ++c) {
      const std::vector<double>& chord = o.chords[c];
      const double level = o.amplitude / (double(chord.size()) * 1.25);
      for (size_t i = 0; i < span; ++i) {
        const double t = double(i) / o.rate;
        const double envelope = std::sin(kPi * double(i) / double(span));
        double v = 0;
        for (double f : chord) v += std::sin(2 * kPi * f * t) + 0.25 * std::sin(4 * kPi * f * t);
        s[c * span + i] = static_cast<float>(level * envelope * envelope * v);
      }
    }
  } else if (o.kind == "noise") {
    // Cross-fade the tail into the head: the last sample then runs on into the first.
    const size_t fade = o.loop ? std::min<size_t>(frames / 4, static_cast<size_t>(o.rate / 20)) : 0;
    std::mt19937 gen(o.seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> raw(frames + fade);
    for (float& v : raw) v = static_cast<float>(o.amplitude) * dist(gen);
    for (size_t i = 0; i < frames; ++i) s[i] = raw[i];
    for (size_t i = 0; i < fade; ++i) {
      const float w = static_cast<float>(i) / static_cast<float>(fade);
      s[i] = raw[i] * w + raw[frames + i] * (1.0f - w);
    }
  }
  return s;
}

bool WritePages(ogg_stream_state* os, FILE* out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(os, &page) : ogg_stream_pageout(os, &page)) {
    if (std::fwrite(page.header, 1, page.header_len, out) != static_cast<size_t>(page.header_len) ||
        std::fwrite(page.body, 1, page.body_len, out) != static_cast<size_t>(page.body_len)) {
      return false;
    }
  }
  return true;
}

bool Encode(const Options& o, const std::vector<float>& samples, FILE* out) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, o.channels, o.rate, o.quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "ogggen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x51780001);  // a fixed serial keeps the output repeatable

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  bool ok = WritePages(&os, out, true);

  constexpr size_t kChunk = 1024;
  size_t at = 0;
  bool eos = false;
  bool endWritten = false;
  while (ok && !eos) {
    const size_t n = std::min(kChunk, samples.size() - at);
    if (n == 0 && endWritten) break;  // the encoder never ended the stream
    if (n == 0) {
      endWritten = true;
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (int ch = 0; ch < o.channels; ++ch) {
        // Stereo files carry the signal on both sides, the right one at half level,
        // so the channels can be told apart.
        const float scale = ch == 0 ? 1.0f : 0.5f;
        for (size_t i = 0; i < n; ++i) buf[ch][i] = samples[at + i] * scale;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    }
    while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (ok && vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        ok = WritePages(&os, out, false);
        if (packet.e_o_s) eos = true;
      }
    }
  }
  ok = ok && WritePages(&os, out, true);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) return Usage();
  const std::vector<float> samples = Generate(o);
  FILE* out = std::fopen(o.output.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "ogggen: cannot write %s\n", o.output.c_str());
    return 1;
  }
  const bool ok = Encode(o, samples, out);
  const bool closed = std::fclose(out) == 0;
  if (!ok || !closed) {
    std::fprintf(stderr, "ogggen: encoding %s failed\n", o.output.c_str());
    std::remove(o.output.c_str());
    return 1;
  }
  return 0;
}
