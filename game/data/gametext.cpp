/*
 * Routes text lookups to the string table installed by SetGameStringTable or, while none is
 * installed, to the platform's texts; the table pointer is held, not owned.
 */
#include "game/data/gametext.h"

#include "core/files/stringtable.h"
#include "game/util/platformtext.h"

namespace {

const TStringTable* g_table = nullptr;

}  // namespace

void SetGameStringTable(const TStringTable* table) { g_table = table; }

TSharedString GetGameText(const TSharedString& label) {
  return g_table ? g_table->GetString(label) : PlatformText(label);
}

TSharedString GetGameText(const TSharedString& label, const TSharedString& argument) {
  return g_table ? g_table->GetString(label, argument) : PlatformText(label, argument);
}
