/*
 * Looks up the label in the platform's string table, giving "#####" when the platform or its table
 * is missing.
 */
#include "game/util/platformtext.h"

#include "core/files/stringtable.h"
#include "core/runtime/platform.h"

TSharedString PlatformText(const TSharedString& label, const TSharedString& argument) {
  TPlatform* platform = TPlatform::Get();
  const TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  return table ? table->GetString(label, argument) : TSharedString("#####");
}
