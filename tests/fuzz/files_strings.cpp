// String-table files and the expansion of every label read from them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/stringtable.h"
#include "core/files/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SetLogFolder(nullptr), true);
  (void)quiet;
  TStringTable table;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  table.AddText(bytes);
  // Expand every label with arguments that are themselves escapes.
  std::vector<TSharedString> labels;
  TStringTable copy;
  copy.AddText(bytes);
  copy.GetFlashLabels(labels);
  const std::string s(bytes);
  size_t pos = 0;
  while ((pos = s.find("<Data", pos)) != std::string::npos && labels.size() < 64) {
    size_t gt = s.find('>', pos), lt = gt == std::string::npos ? gt : s.find('<', gt);
    if (lt == std::string::npos) break;
    labels.push_back(TSharedString(s.data() + gt + 1, static_cast<int>(lt - gt - 1)));
    pos = lt;
  }
  for (const TSharedString& label : labels) table.GetString(label, "1", "%%", "%x%", "%bad", "");
  return 0;
}
