/*
 * Compiles a script file once and shares the compiled bytes. Get returns the asset manager's
 * cached TScriptCode for the file name. Otherwise it compiles the file in a throwaway state with
 * the file loader and interrupt installed, dumps the chunk into a string and registers the result
 * under that name.
 */
#include "core/script/scriptcode.h"

#include "core/graphics/assetmanager.h"
#include "core/script/script.h"
#include "core/script/scriptfileloader.h"
#include "core/script/scriptinterrupt.h"
#include "core/script/scriptstate.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"

using namespace qxlua;

// Makes TScriptCode a kind of asset, which lets CastAsset recognise cached entries.
constinit const TClassDescriptor kScriptCodeClass{"TScriptCode", &kAssetClass, nullptr};

TClassId TScriptCode::ClassId() { return &kScriptCodeClass; }

namespace {

int AppendBytes(lua_State*, const void* data, size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return 0;
}

}  // namespace

std::shared_ptr<TScriptCode> TScriptCode::Get(const TSharedString& fileName, const std::string& searchPath,
                                              std::string* error) {
  if (fileName.IsEmpty()) return nullptr;
  TAssetManager* manager = GetAssetManager();
  if (manager) {
    // A cached chunk is returned as it is; searchPath and error are then unused.
    if (auto cached = CastAsset<TScriptCode>(manager->FindAsset(fileName))) return cached;
  }
  InstallScriptFileLoader();
  // A state of its own, watched as every script state is: the ceiling may
  // refuse compiling a huge file, and that refusal is logged too.
  lua_State* scratch = OpenScriptState();
  InstallScriptInterrupt(scratch);
  TScript::SetLuaPath(scratch, searchPath.empty() ? std::string("assets/?;../?;?") : searchPath);
  std::shared_ptr<TScriptCode> code;
  if (luaL_loadfile(scratch, fileName.CStr()) != 0) {
    if (error) {
      const char* text = lua_tostring(scratch, -1);
      *error = text ? text : "";
    }
  } else {
    std::string bytes;
    // lua_dump calls AppendBytes for each piece, collecting the whole chunk in bytes.
    lua_dump(scratch, AppendBytes, &bytes);
    code = std::make_shared<TScriptCode>(std::move(bytes));
  }
  lua_close(scratch);
  if (code && manager) manager->AddAsset(fileName, code);
  return code;
}
