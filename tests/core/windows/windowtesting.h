/*
 * A TWindowManager is built over the fake platform and recording renderer, with the recording
 * script sink as its window script and one TScreen pushed. Tests feed it platform events through
 * Send. Probe windows added under that screen append to one shared log and one deletion counter,
 * so a test can assert the order in which handlers ran and which windows were destroyed. Every
 * fake exposes its state as public fields: tests set the answers beforehand and read the records
 * afterwards.
 */
#pragma once
// Fakes for driving the window system without a display: a platform with a
// hand-moved clock, a renderer that records its calls, a window script that
// records what reaches it, a style from a plain map and a probe window that
// logs its handlers.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/platformevent.h"
#include "core/runtime/task.h"
#include "core/runtime/timesource.h"
#include "core/windows/modalwindow.h"
#include "core/windows/screen.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"
#include "core/windows/windowstyle.h"
#include "tests/core/runtime/faketime.h"

// Each query answers from a public field that the test sets. Quit only records its exit code, so a
// test can check that quitting was asked for and keep running.
class FakeWindowPlatform : public TWindowPlatform {
 public:
  // Reads the framework clock rather than a field of its own.
  uint32_t GetTime() const override { return GetFrameworkTime(); }
  void Quit(int exitCode) override { quitCodes.push_back(exitCode); }
  bool IsForeground() const override { return foreground; }
  bool IsFramePresented() const override { return presented; }
  int GetMouseMode() const override { return mouseMode; }
  bool IsHostedOrEmbedded() const override { return hosted; }
  // An absent key reads as false, the same as a key mapped to false.
  bool GetSettingFlag(const TSharedString& key) const override {
    auto it = settings.find(key.CStr());
    return it != settings.end() && it->second;
  }
  void GetDisplaySize(int32_t& width, int32_t& height) const override {
    width = displayWidth;
    height = displayHeight;
  }
  void AddFrameTask(TTask* task) override { frameTasks.Add(task); }
  // An absent label yields "<missing>", so a test can see that a label had no text.
  TSharedString GetString(const TSharedString& label) const override {
    auto it = strings.find(label.CStr());
    return it != strings.end() ? TSharedString(it->second.c_str()) : TSharedString("<missing>");
  }
  TSharedString GetClipboardText() const override { return clipboard.c_str(); }
  // The counter rises before the tasks run, so it counts passes even when the task list is empty.
  void RunFrameTasks(int32_t pass) override {
    ++frameTaskRuns;
    frameTasks.Run(pass);
  }

  std::vector<int> quitCodes;
  bool foreground = true;
  bool presented = true;
  int mouseMode = 0;
  bool hosted = false;
  std::map<std::string, bool> settings;
  std::map<std::string, std::string> strings;
  std::string clipboard;
  int32_t displayWidth = 800;
  int32_t displayHeight = 600;
  TTaskList frameTasks;
  int frameTaskRuns = 0;
};

// Viewports and clip rectangles are kept as stacks whose back is the current one.
class RecordingRenderer : public TWindowRenderer {
 public:
  // The base entries match the platform's default 800x600 display, so GetViewport and GetClipRect
  // have a current value before anything is pushed.
  RecordingRenderer() {
    viewports.push_back({0, 0, 800, 600});
    clips.push_back({0, 0, 800, 600});
  }
  bool BeginDraw() override {
    calls.push_back("BeginDraw");
    return beginDrawResult;
  }
  void EndDraw(bool present) override { calls.push_back(present ? "EndDraw(present)" : "EndDraw"); }
  TPixelRect GetViewport() const override { return viewports.back(); }
  TPixelRect GetClipRect() const override { return clips.back(); }
  void PushViewport(const TPixelRect& r) override { viewports.push_back(r); }
  void PopViewport() override { viewports.pop_back(); }
  void PushClipRect(const TPixelRect& r) override { clips.push_back(r); }
  void PopClipRect() override { clips.pop_back(); }
  // Records the rectangle in display coordinates by offsetting it by the current viewport's
  // top-left corner; the clip stack is not applied. For example, with viewport (100,50,…) a fill
  // of (10,10,20,20) is recorded as (110,60,120,70).
  void FillRectangle(const TPixelRect& r, const TRgbaColor& c) override {
    const TPixelRect& v = viewports.back();
    fills.push_back({v.left + r.left, v.top + r.top, v.left + r.right, v.top + r.bottom});
    calls.push_back("Fill");
  }
  // Refuses a nested begin: a second Begin2d returns false until End2d clears the flag. End2d
  // clears it whether or not 2D was entered.
  bool Begin2d() override {
    if (in2d) return false;
    in2d = true;
    return true;
  }
  void End2d() override { in2d = false; }
  void DrawTexture(TTexture& texture, const TDrawParams& params) override {
    textureDraws.push_back({&texture, params});
    calls.push_back("DrawTexture");
  }
  void SetBlendMode(int32_t mode) override { blendModes.push_back(mode); }
  void SetCullMode(int32_t mode) override { cullModes.push_back(mode); }
  void SetRenderTexture(TTexture* texture) override { renderTextures.push_back(texture); }
  // Every call's vertices go into one flat list, and primitives gets one entry per call. The
  // boundaries between calls are therefore not kept.
  void DrawVertices(int32_t primitive, const TTLVertex* vertices, int32_t count) override {
    primitives.push_back(primitive);
    this->vertices.insert(this->vertices.end(), vertices, vertices + count);
  }

  // The value BeginDraw returns; set it to false to make a frame fail to begin.
  bool beginDrawResult = true;
  bool in2d = false;
  std::vector<TPixelRect> viewports, clips;
  std::vector<std::string> calls;
  std::vector<TPixelRect> fills;
  std::vector<std::pair<TTexture*, TDrawParams>> textureDraws;
  std::vector<int32_t> blendModes, cullModes, primitives;
  std::vector<TTexture*> renderTextures;
  std::vector<TTLVertex> vertices;
};

class RecordingScript : public TWindowScriptSink {
 public:
  struct Received {
    int32_t type;
    std::string name;
    TScriptFunction* command;
  };
  void Resume() override { ++resumes; }
  // Only the message's type and name are kept, and the message is then deleted, so the sink owns
  // every message it receives. The command pointer is stored as given and is not owned.
  void HandleMessage(TMessage* message, TScriptFunction* command) override {
    received.push_back({message->GetType(), message->GetName().CStr(), command});
    delete message;
  }
  void ResetWindowStack(TWindow* window) override { stackResets.push_back(window); }
  void PushWindow(TWindow* window) override { pushed.push_back(window); }
  void PopWindow() override { ++pops; }
  // The text is recorded before whileRunning is called, so the hook sees its own script already in
  // the list. The call always reports success.
  bool DoLuaString(const TSharedString& text) override {
    scripts.push_back(text.CStr());
    if (whileRunning) whileRunning();
    return true;
  }
  void SetGlobalString(const char* name, const TSharedString& value) override { globals[name] = value.CStr(); }
  bool GetTranslateLabels() const override { return translateLabels; }
  // Returns the previous setting so a caller can restore it afterwards.
  bool SetTranslateLabels(bool translate) override {
    bool old = translateLabels;
    translateLabels = translate;
    return old;
  }
  void RegisterWindowType(const TSharedString& typeName, TClassId classId) override {
    types[typeName.CStr()] = classId;
  }

  int resumes = 0;
  int pops = 0;
  bool translateLabels = false;
  std::vector<Received> received;
  std::vector<TWindow*> stackResets, pushed;
  std::vector<std::string> scripts;
  // What a script does while it runs (a dialog it opens and takes down).
  std::function<void()> whileRunning;
  std::map<std::string, std::string> globals;
  std::map<std::string, TClassId> types;
};

// Has no behaviour; it exists only so a style can hand out a function object.
class FakeScriptFunction : public TScriptFunction {};

// A table inside a style: entries 1..n.
class ListStyleTable : public TStyleTable {
 public:
  using Entry = std::variant<double, std::string, TVec4>;
  // Entries are addressed from 1, the way a script table is.
  explicit ListStyleTable(std::vector<Entry> entries) : entries(std::move(entries)) {}
  TSharedString GetString(int32_t i, const TSharedString& def) const override {
    const Entry* e = At(i);
    const std::string* s = e ? std::get_if<std::string>(e) : nullptr;
    return s ? TSharedString(s->c_str()) : def;
  }
  double GetNumber(int32_t i, double def) const override {
    const Entry* e = At(i);
    const double* d = e ? std::get_if<double>(e) : nullptr;
    return d ? *d : def;
  }
  TVec4 GetFloat4(int32_t i, const TVec4& def) const override {
    const Entry* e = At(i);
    const TVec4* v = e ? std::get_if<TVec4>(e) : nullptr;
    return v ? *v : def;
  }
  std::vector<Entry> entries;

 private:
  // Maps a 1-based index to an entry, or to null. With three entries, i = 1 gives entries[0],
  // while i = 0 and i = 4 give null. The getters return their default both for null and for an
  // entry holding a different alternative.
  const Entry* At(int32_t i) const { return i >= 1 && i <= static_cast<int32_t>(entries.size()) ? &entries[i - 1] : nullptr; }
};

class MapStyle : public TWindowStyle {
 public:
  using Value = std::variant<double, std::string, bool, std::vector<std::string>>;
  MapStyle() = default;
  MapStyle(std::initializer_list<std::pair<const std::string, Value>> values) : values(values) {}

  bool HasKey(const TSharedString& key) const override { return values.count(key.CStr()) != 0; }
  // A bool reads as 1 or 0; a string or a list gives the default.
  double GetNumber(const TSharedString& key, double def) const override {
    auto it = values.find(key.CStr());
    if (it == values.end()) return def;
    if (auto* d = std::get_if<double>(&it->second)) return *d;
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return def;
  }
  TSharedString GetString(const TSharedString& key, const TSharedString& def) const override {
    auto it = values.find(key.CStr());
    if (it == values.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return TSharedString(s->c_str());
    return def;
  }
  bool GetBool(const TSharedString& key, bool def) const override {
    auto it = values.find(key.CStr());
    if (it == values.end()) return def;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    return true;  // any other value is true, as in the script language
  }
  // The value map cannot hold a rectangle, so this always returns the default.
  TVec4 GetRect(const TSharedString& key, const TVec4& def) const override { return def; }
  // A missing key, or a key holding anything other than a list, gives an empty vector.
  std::vector<TSharedString> GetStringList(const TSharedString& key) const override {
    std::vector<TSharedString> out;
    auto it = values.find(key.CStr());
    if (it == values.end()) return out;
    if (auto* list = std::get_if<std::vector<std::string>>(&it->second)) {
      for (const std::string& s : *list) out.emplace_back(s.c_str());
    }
    return out;
  }
  // Needs the key in both values and functions; only presence in functions counts, not its bool.
  // Each call returns a new function object.
  std::unique_ptr<TScriptFunction> GetFunction(const TSharedString& key) const override {
    return HasKey(key) && functions.count(key.CStr()) ? std::make_unique<FakeScriptFunction>() : nullptr;
  }

  // Each call copies the stored entries into a new table, so changing the map afterwards does not
  // affect tables already returned.
  std::unique_ptr<TStyleTable> GetStyleTable(const TSharedString& key) const override {
    auto it = tables.find(key.CStr());
    return it != tables.end() ? std::make_unique<ListStyleTable>(it->second) : nullptr;
  }

  std::map<std::string, Value> values;
  std::map<std::string, bool> functions;
  std::map<std::string, std::vector<ListStyleTable::Entry>> tables;
};

// A window that logs every handler call and can be told to take events.
class ProbeWindow : public TWindow {
 public:
  // The window's name is its label. Either pointer may be null: a null log skips logging, and a
  // null counter skips counting.
  ProbeWindow(std::string label, std::vector<std::string>* log, int* deletions = nullptr)
      : mLabel(std::move(label)), mLog(log), mDeletions(deletions) {
    SetName(mLabel.c_str());
  }
  // Lets a test see when the manager or a parent destroys the probe.
  ~ProbeWindow() override {
    if (mDeletions) ++*mDeletions;
  }
  bool OnMouseDown(const TPixelPoint& p) override { return Record("down", p, takeMouse); }
  bool OnMouseUp(const TPixelPoint& p) override { return Record("up", p, takeMouse); }
  bool OnMouseMove(const TPixelPoint& p) override { return Record("move", p, takeMouse); }
  // With releaseOnLost set and a manager attached, the probe gives up the capture itself. It
  // returns true in every case.
  bool OnCaptureLost() override {
    Log("lost");
    if (releaseOnLost && GetWindowManager()) GetWindowManager()->ReleaseMouse(this);
    return true;
  }
  // The key code is logged as a number: a probe labelled A logs "A:key:65" for key 65.
  bool OnKeyDown(uint8_t key, uint32_t) override {
    Log("key:" + std::to_string(key));
    return takeKeys;
  }
  bool OnChar(uint8_t c) override {
    Log("char:" + std::to_string(c));
    return takeKeys;
  }
  bool OnMessage(TMessage* m) override {
    Log("msg:" + std::to_string(m->GetType()) + ":" + m->GetName().CStr());
    return takeMessages;
  }
  void OnPopped() override { Log("popped"); }
  void Draw() override { Log("draw"); }
  void OnFocus(TWindow*) override { Log("focus"); }
  bool Update() override {
    Log("update");
    return true;
  }

  bool takeMouse = false;
  bool takeKeys = false;
  bool takeMessages = false;
  bool releaseOnLost = true;

 private:
  // Logs entries such as "A:down@10,20" and returns whatever the matching take flag says.
  bool Record(const char* what, const TPixelPoint& p, bool result) {
    Log(std::string(what) + "@" + std::to_string(p.x) + "," + std::to_string(p.y));
    return result;
  }
  void Log(const std::string& entry) {
    if (mLog) mLog->push_back(mLabel + ":" + entry);
  }
  std::string mLabel;
  std::vector<std::string>* mLog;
  int* mDeletions;
};

// A window manager with a screen, over the fakes.
class WindowTest : public ::testing::Test {
 protected:
  // The clock starts at 100000. The script sink is set before the screen is pushed, so the sink is
  // already in place when the screen arrives.
  WindowTest() : time(100000), manager(&platform, &renderer) {
    manager.SetWindowScript(&script);
    screen = new TScreen;
    manager.PushScreen(screen);
  }

  static TPlatformEvent Event(int32_t type, int32_t x = 0, int32_t y = 0, int32_t parameter = 0,
                              int32_t extra = 0) {
    TPlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.parameter = parameter;
    e.extra = extra;
    return e;
  }
  void Send(int32_t type, int32_t x = 0, int32_t y = 0, int32_t parameter = 0, int32_t extra = 0) {
    manager.HandleEvent(Event(type, x, y, parameter, extra));
  }
  // The probe is positioned and sized from rect; for example, (10,20,110,70) places it at 10,20
  // with size 100x50. It logs into the fixture's shared log and counts into deletions.
  ProbeWindow* AddProbe(TWindow* parent, const std::string& label, TPixelRect rect) {
    auto* w = new ProbeWindow(label, &log, &deletions);
    parent->AddChild(w, true);
    w->SetPosition(rect.left, rect.top);
    w->SetSize(rect.Width(), rect.Height());
    return w;
  }
  // The size is set only when width is non-zero, so a zero width leaves the modal's own size even
  // if a height is given.
  TModalWindow* PushModal(const char* name, int32_t width = 0, int32_t height = 0) {
    auto* modal = new TModalWindow;
    modal->SetName(name);
    if (width) modal->SetSize(width, height);
    manager.PushModal(modal);
    return modal;
  }

  FakeTime time;
  FakeWindowPlatform platform;
  RecordingRenderer renderer;
  RecordingScript script;
  std::vector<std::string> log;
  int deletions = 0;
  // Declared after the fakes, the log and the counter, so it is built after them and destroyed
  // before them. Probes it destroys can therefore still write to log and deletions.
  TWindowManager manager;
  TScreen* screen;
};
