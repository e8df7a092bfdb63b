#include "game/data/gametext.h"

#include "core/files/stringtable.h"
#include "core/runtime/platform.h"

namespace {

const TStringTable* g_table = nullptr;

}  // namespace

void SetGameStringTable(const TStringTable* table) { g_table = table; }

TSharedString GetGameText(const TSharedString& label) {
  const TStringTable* table = g_table;
  if (!table) {
    TPlatform* platform = TPlatform::Get();
    table = platform ? platform->GetStringTable() : nullptr;
  }
  return table ? table->GetString(label) : TSharedString("#####");
}
