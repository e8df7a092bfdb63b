#include "core/shell/settingsfile.h"

#include <memory>

#include "core/files/xmlnode.h"

namespace {

// A node that keeps its own children, so that every element can tell whether
// its end was read.
class TSettingsNode : public TXmlNode {
 public:
  explicit TSettingsNode(const char* name) : TXmlNode(name) {}

  TXmlNode* AddChild(const char* name) override {
    children.push_back(std::make_unique<TSettingsNode>(name));
    return children.back().get();
  }
  void EndElement(const char*) override { closed = true; }

  bool IsComplete() const {
    for (const auto& child : children)
      if (!child->closed || !child->IsComplete()) return false;
    return true;
  }

  std::vector<std::unique_ptr<TSettingsNode>> children;
  bool closed = false;
};

}  // namespace

bool ReadSettingsXml(const std::string& text, TSettingsList& settings) {
  TSettingsNode document("");
  document.ParseText(text);
  for (const auto& top : document.children) {
    if (top->Name() != "settings") continue;
    // An element the damage cut open may hold a cut value (half a key).
    for (const auto& entry : top->children)
      if (entry->closed) settings.emplace_back(entry->Name(), entry->Text());
    break;
  }
  return document.IsComplete();
}
