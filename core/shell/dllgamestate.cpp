/*
 * Loads game-state handler modules from shared libraries and adds them to the game state. Load
 * checks the file's name and that its resolved parent is the module folder. It then opens the
 * library, looks up CreateHandler and DestroyHandler, and creates one handler. Every forwarding
 * method answers a neutral default while no handler exists. LoadGameStateModules scans the module
 * folder and LoadGameStateModule loads one named file; both delete a module whose Load fails.
 */
#include "core/shell/dllgamestate.h"

#include "backend/posix/dynlib.h"
#include "backend/posix/posixfiles.h"
#include "backend/posix/qxmodule.h"
#include "core/files/filepath.h"
#include "core/files/folderiterator.h"
#include "core/files/log.h"

namespace {

// Function-local, so it exists before first use; empty means the program folder.
std::string& ModuleFolderOverride() {
  static std::string folder;
  return folder;
}

// "/a/b/x.qxmod" gives "/a/b"; a path without a slash gives an empty string.
std::string ParentOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void TDllGameState::SetModuleFolder(const std::string& folder) { ModuleFolderOverride() = folder; }

std::string TDllGameState::GetModuleFolder() {
  const std::string& folder = ModuleFolderOverride();
  return folder.empty() ? posixfs::ProgramFolder() : folder;
}

TDllGameState::~TDllGameState() {
  // DestroyHandler from the same library frees the handler before the library is closed, while its
  // code is still mapped.
  if (mHandler && mDestroy) reinterpret_cast<TQxDestroyHandler>(mDestroy)(mHandler);
  mHandler = nullptr;
  posixlib::CloseLibrary(mLibrary);
}

bool TDllGameState::Load(const std::string& path) {
  // One module per object: a second call is refused once a library is open.
  if (mLibrary) return false;
  if (BaseName(path).find(".qxmod") == std::string::npos) {
    LogPrintf("Module %s refused: not a .qxmod file", path.c_str());
    return false;
  }
  // Modules run code in the process: only the program's own folder is trusted,
  // never a data folder that anyone can write to.
  std::string canonical = posixlib::CanonicalPath(path);
  std::string folder = posixlib::CanonicalPath(GetModuleFolder());
  // Both paths are resolved first, so only a file directly inside the module folder passes; a file
  // in a subfolder has a different parent.
  if (canonical.empty() || folder.empty() || ParentOf(canonical) != folder) {
    LogPrintf("Module %s refused: not in the program folder", path.c_str());
    return false;
  }
  std::string error;
  mLibrary = posixlib::OpenLibrary(canonical, error);
  if (!mLibrary) {
    LogPrintf("Module %s not loaded: %s", path.c_str(), error.c_str());
    return false;
  }
  mCreate = posixlib::FindSymbol(mLibrary, "CreateHandler");
  // DestroyHandler is looked up only when CreateHandler exists; a library left open on a later
  // failure is closed by the destructor.
  if (mCreate) mDestroy = posixlib::FindSymbol(mLibrary, "DestroyHandler");
  if (!mCreate || !mDestroy) {
    LogPrintf("Module %s not loaded: CreateHandler or DestroyHandler missing", path.c_str());
    return false;
  }
  mHandler = reinterpret_cast<TQxCreateHandler>(mCreate)();
  if (!mHandler) {
    LogPrintf("Module %s not loaded: CreateHandler failed", path.c_str());
    return false;
  }
  return true;
}

bool TDllGameState::OnSetState(const char* name, const char* value) {
  return mHandler ? mHandler->OnSetState(name, value) : false;
}

TSharedString TDllGameState::FilterState(const char* name, const char* value) {
  if (!mHandler) return value;
  const char* filtered = mHandler->FilterState(name, value);
  // A null result from the handler keeps the original value.
  return filtered ? filtered : value;
}

bool TDllGameState::QueryRestartMode() { return mHandler ? mHandler->QueryRestartMode() : false; }
bool TDllGameState::QueryJumpToMenu() { return mHandler ? mHandler->QueryJumpToMenu() : false; }
bool TDllGameState::QueryMuteGame() { return mHandler ? mHandler->QueryMuteGame() : false; }
bool TDllGameState::QueryPause() { return mHandler ? mHandler->QueryPause() : false; }

int LoadGameStateModules(TGameState& gameState) {
  std::string folder = TDllGameState::GetModuleFolder();
  if (folder.empty()) return 0;
  int added = 0;
  TFolderIterator files(folder);
  std::string name;
  while (files.Next(name)) {
    if (name.find(".qxmod") == std::string::npos) continue;
    auto* module = new TDllGameState;
    // On success the module goes to the game state; otherwise it is deleted here, which closes any
    // library it opened.
    if (module->Load(folder + "/" + name)) {
      gameState.AddHandler(module);
      ++added;
    } else {
      delete module;
    }
  }
  return added;
}

bool LoadGameStateModule(TGameState& gameState, const std::string& name) {
  TFileTarget target = TranslatePath(name, true);
  // Only names that translate to a file on disk go on; Load then applies the same folder check.
  if (target.kind != TFileTarget::kDisk) {
    LogPrintf("Module %s refused: not a file on disk", name.c_str());
    return false;
  }
  auto* module = new TDllGameState;
  if (!module->Load(target.path)) {
    delete module;
    return false;
  }
  gameState.AddHandler(module);
  return true;
}
