// Laying out marked-up text: every change of a text window's or a text
// sprite's text lays its block out again from the start.
#include <benchmark/benchmark.h>

#include <string>

#include "core/files/log.h"
#include "core/text/textblock.h"

namespace {

std::string Paragraph(int repeats) {
  std::string text;
  for (int i = 0; i < repeats; ++i) {
    text += "The <b>quick</b> brown <font color='ff8000' size='20'>fox</font> jumps over the "
            "<a id='dog'>lazy dog</a>, caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC" "5.<br>";
  }
  return text;
}

void LayoutParagraph(benchmark::State& state) {
  SetLogFolder(nullptr);
  const TSharedString text = Paragraph(static_cast<int>(state.range(0))).c_str();
  auto block = CreateTextBlock(text, 300, 400, 0, "__DEFAULT", 16, TRgbaColor(1, 1, 1, 1));
  int64_t bytes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(block->Layout());
    bytes += text.Length();
  }
  state.counters["lines[lines]"] = static_cast<double>(block->GetLineCount());
  state.counters["bytes[per_s]"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
}
BENCHMARK(LayoutParagraph)->Arg(1)->Arg(10);

}  // namespace
