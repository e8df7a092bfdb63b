#pragma once
// A window system with a real window script over fakes: a hand-moved clock,
// a recording renderer and a platform whose frame task list runs the
// script. Script files are memory files; log lines are captured.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "core/files/file.h"
#include "core/files/filepath.h"
#include "core/files/packfile.h"
#include "core/runtime/message.h"
#include "core/runtime/platformevent.h"
#include "core/script/luastackguard.h"
#include "core/script/windowscript.h"
#include "core/windows/screen.h"
#include "core/windows/windowmanager.h"
#include "lua/lua.h"
#include "tests/core/files/logcapture.h"
#include "tests/core/runtime/faketime.h"
#include "tests/core/windows/windowtesting.h"

// Script files served from memory under their framework names.
class ScriptFiles {
 public:
  ~ScriptFiles() {
    for (const auto& [name, text] : mFiles) RegisterMemoryFile(name, nullptr, 0);
  }
  void Add(const std::string& name, const std::string& text) {
    mFiles.emplace_back(name, text);
    RegisterMemoryFile(name, mFiles.back().second.data(), mFiles.back().second.size());
  }

 private:
  std::list<std::pair<std::string, std::string>> mFiles;
};

// Reads script globals and runs script text on a state.
inline std::string GlobalString(qxlua::lua_State* L, const char* name) {
  LuaStackGuard guard(L);
  qxlua::lua_getglobal(L, name);
  if (qxlua::lua_isnil(L, -1)) return "<nil>";
  if (qxlua::lua_isboolean(L, -1)) return qxlua::lua_toboolean(L, -1) ? "<true>" : "<false>";
  const char* text = qxlua::lua_tostring(L, -1);
  return text ? text : "<" + std::string(qxlua::lua_typename(L, qxlua::lua_type(L, -1))) + ">";
}

class WindowScriptTest : public ::testing::Test {
 protected:
  WindowScriptTest() {
    manager = std::make_unique<TWindowManager>(&platform, &renderer);
    manager->PushScreen(new TScreen);
    script = new TWindowScript;
    platform.AddFrameTask(script);
    manager->SetWindowScript(script);
  }
  ~WindowScriptTest() override {
    manager.reset();
    platform.frameTasks.Clear();
  }

  qxlua::lua_State* L() const { return script->GetState(); }
  std::string Global(const char* name) const { return GlobalString(L(), name); }
  bool Run(const std::string& text) { return script->DoLuaString(text.c_str()); }
  // Starts the script's coroutine with the body text of a function.
  void StartCoroutine(const std::string& body) {
    ASSERT_TRUE(Run("return function() " + body + " end"));
  }
  // One idle turn of the event pump: frame tasks, then the window manager.
  void Pump() {
    platform.RunFrameTasks(0);
    TPlatformEvent idle{};
    idle.type = kEventIdle;
    manager->HandleEvent(idle);
  }
  void Post(int32_t type, const char* name) { manager->PostMessage(new TMessage(type, name)); }

  FakeTime time;
  LogCapture log;
  ScriptFiles files;
  FakeWindowPlatform platform;
  RecordingRenderer renderer;
  std::unique_ptr<TWindowManager> manager;
  TWindowScript* script = nullptr;
};
