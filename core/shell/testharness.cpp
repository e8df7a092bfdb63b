#include "core/shell/testharness.h"

#include "backend/gl/gldisplay.h"
#include "backend/posix/dynlib.h"
#include "backend/posix/posixfiles.h"
#include "core/files/log.h"
#include "core/script/windowscript.h"
#include "core/windows/modalwindow.h"
#include "core/windows/screensettling.h"
#include "core/windows/windowmanager.h"

namespace {

// The hook receives the address of the command-line pointer; the text it
// points the pointer at must outlive the call, which the library's own
// storage guarantees.
using TTestHook = long (*)(const char** commandLine);
// A harness that measures the program gets the probes it can call on the
// drawing thread, which is the thread the scripts run on.
using TDepthProbe = int (*)();
// Texts the program owns until the next call of the same probe.
using TTextProbe = const char* (*)();
using TTestProbes = void (*)(TDepthProbe scriptStack, TDepthProbe modalStack, TTextProbe topModalName,
                             TTextProbe unsettledReason);

int RootScriptStackDepth() {
  TWindowScript* script = GetRootWindowScript();
  return script ? script->StackDepth() : -1;
}

int ModalStackDepth() {
  TWindowManager* manager = GetWindowManager();
  return manager ? static_cast<int>(manager->GetModalStack().size()) : -1;
}

// The top modal window's name (its id text when it has none); empty when none is open.
const char* TopModalName() {
  static std::string name;
  TWindowManager* manager = GetWindowManager();
  const TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
  name = !top ? std::string() : top->GetName().IsEmpty() ? top->GetIdString().CStr() : top->GetName().CStr();
  return name.c_str();
}

// Null when the screen is settled, else why not.
const char* UnsettledReason() { return ScreenBusyReason(); }

}  // namespace

void RunTestHarness(std::string& commandLine, const std::string& folder) {
  std::string dir = folder.empty() ? posixfs::ProgramFolder() : folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string path = posixlib::CanonicalPath(dir + "qxHarness.so");
  if (path.empty()) return;
  std::string error;
  void* library = posixlib::OpenLibrary(path, error);
  if (!library) {
    LogPrintf("The test harness was not loaded: %s", error.c_str());
    return;
  }
  // A harness that looks at the frames gets each one before it is shown.
  if (void* frame = posixlib::FindSymbol(library, "TestFrame"))
    SetGlFrameObserver(reinterpret_cast<GlFrameObserver>(frame));
  if (void* probes = posixlib::FindSymbol(library, "TestProbes"))
    reinterpret_cast<TTestProbes>(probes)(&RootScriptStackDepth, &ModalStackDepth, &TopModalName, &UnsettledReason);
  auto hook = reinterpret_cast<TTestHook>(posixlib::FindSymbol(library, "TestHook"));
  if (!hook) return;  // kept loaded: a library without the hook is simply ignored
  const char* text = commandLine.c_str();
  hook(&text);
  if (text) commandLine = text;
}
