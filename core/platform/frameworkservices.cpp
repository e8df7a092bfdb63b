#include "core/files/stringtable.h"
#include "core/platform/basicappobject.h"
#include "core/platform/services.h"

void InstallFrameworkServices(TPlatformServices& services) {
  services.createAppObject = [](const std::string&, bool) -> std::unique_ptr<TAppObject> {
    return std::make_unique<TBasicAppObject>();
  };
  services.createStringTable = [] { return new TStringTable; };
  services.destroyStringTable = [](TStringTable* table) { delete table; };
  services.loadStrings = [](TStringTable* table, const std::string& path) { return table->AddFile(path); };
}
