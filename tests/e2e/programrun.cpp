/*
 * Puts the built program and the harness's shared object side by side in a temporary folder, then
 * runs the program in a forked child whose environment carries the harness's command line, its
 * steps and the stuck-frame path. Start and Finish share only the sandbox's folder: Finish reaps
 * the child and reads back the output.txt its child wrote and the logfile.txt of the user folder
 * (or the one found under HOME). Run is Start then Finish, and Play fills a ProgramRun from three
 * values. The data helpers build the folder given with -wd=, and ProgramLog and ReadPrefs read
 * what a run leaves behind.
 */
#include "tests/e2e/programrun.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/e2e/fixtures/stuckstep.h"

namespace fs = std::filesystem;

namespace {

// A hard link costs no copy; when it fails (another file system, or the target already there) the
// file is copied over any existing one.
void LinkOrCopy(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The last lines of a log, for a failure message.
std::string LogTail(const std::string& log, size_t count) {
  // Walks back count + 1 newlines so that a trailing newline does not use up a line: "a\nb\nc\n"
  // with count 1 stops at the newline before "c" and gives "c\n"; a log with fewer newlines comes
  // back whole.
  size_t from = log.size();
  for (size_t n = 0; n <= count && from > 0; ++n) {
    const size_t at = log.rfind('\n', from - 1);
    if (at == std::string::npos) return log;
    from = at;
  }
  return log.substr(from + 1);
}

// Any character other than a letter, digit, '.' or '-' becomes '_', so "Suite.Name/1" gives
// "Suite.Name_1".
std::string FileNamePart(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  return text;
}

}  // namespace

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The shell runs qxprefs with its error output merged into the pipe, so error text is part of the
// result; when popen fails the pipe is null and the result is empty.
std::string ReadPrefs(const std::string& file) {
  const std::string command = std::string(QX_BINARY_DIR) + "/bin/qxprefs --settings '" + QX_SOURCE_DIR +
                              "/data/settings.xml' '" + file + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

ProgramLog::ProgramLog(const ProgramSandbox& sandbox) : path_(fs::path(sandbox.UserFolder()) / "logfile.txt") {}

// The log is looked at before the deadline is checked, so a ceiling of 0 still looks once, and a
// line written just before the ceiling still counts.
bool ProgramLog::WaitFor(const std::string& line, int ceilingMs) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
  for (;;) {
    if (Says(line)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The search resumes after the whole match, so "aa" in "aaaaa" counts 2, not 4.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The counter is shared by every sandbox in the process and the pid keeps parallel test processes
// apart, e.g. "Suite.Test-4242-3.ppm" for the third run.
std::string ProgramSandbox::StuckFramePath() const {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
  // A test may run the program more than once: each run keeps its own frame.
  static std::atomic<int> runs{0};
  return (fs::path(QX_BINARY_DIR) / "e2e-stuck" /
          (FileNamePart(name) + "-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".ppm"))
      .string();
}

// The program and the harness land in one bin folder, and program_ keeps the path Start runs
// unless a run names another program.
ProgramSandbox::ProgramSandbox() {
  const fs::path bin(folder_ / "bin");
  fs::create_directories(bin);
  fs::create_directories(UserFolder());
  LinkOrCopy(fs::path(QX_BINARY_DIR) / "bin" / "quillmere", bin / "quillmere");
  LinkOrCopy(fs::path(QX_BINARY_DIR) / "e2e" / "qxHarness.so", bin / "qxHarness.so");
  program_ = (bin / "quillmere").string();
}

ProgramResult ProgramSandbox::Run(const ProgramRun& run) const { return Finish(Start(run), run); }

ProgramResult ProgramSandbox::Play(const std::string& workingFolder, const std::string& events, int timeoutMs) const {
  ProgramRun run;
  run.commandLine = "-wd=" + workingFolder;
  run.events = events;
  run.timeoutMs = timeoutMs;
  return Run(run);
}

// The folders are made in the parent before fork, so the child only sets its environment and
// execs; the return is fork's, -1 on failure, which Finish treats as no run.
int ProgramSandbox::Start(const ProgramRun& run) const {
  const std::string runtime = folder_ / "runtime";
  fs::create_directories(runtime);
  const std::string output = folder_ / "output.txt";
  const std::string stuckFrame = StuckFramePath();
  std::error_code ec;
  fs::create_directories(fs::path(stuckFrame).parent_path(), ec);
  pid_t pid = fork();
  if (pid == 0) {
    // Truncated, so each run's output.txt holds that run alone.
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Without home, every per-user folder points into the sandbox; with it those variables are
    // removed so the program falls back on HOME.
    if (run.home.empty()) {
      setenv("XDG_DATA_HOME", (folder_ / "xdg").c_str(), 1);
      setenv("QX_USER_FOLDER", (run.userFolder.empty() ? UserFolder() : run.userFolder).c_str(), 1);
      setenv("QX_COMMON_FOLDER", (folder_ / "common").c_str(), 1);
    } else {
      setenv("HOME", run.home.c_str(), 1);
      for (const char* name : {"XDG_DATA_HOME", "QX_USER_FOLDER", "QX_COMMON_FOLDER"}) unsetenv(name);
    }
    setenv("SDL_VIDEODRIVER", run.videoDriver.c_str(), 1);
    if (!run.display.empty()) setenv("DISPLAY", run.display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", run.audioDriver.c_str(), 1);
    if (!run.audioCapture.empty()) setenv("SDL_DISKAUDIOFILE", run.audioCapture.c_str(), 1);
    setenv("QX_HARNESS_COMMANDLINE", run.commandLine.c_str(), 1);
    setenv("QX_HARNESS_EVENTS", run.events.c_str(), 1);
    setenv(kStuckFrameVariable, stuckFrame.c_str(), 1);
    if (run.fileSizeLimit > 0) {
      // Soft and hard limit alike, so the program cannot raise it again.
      const rlimit limit{rlim_t(run.fileSizeLimit), rlim_t(run.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (run.readOnlyUserFolder) {
      const std::string user = run.userFolder.empty() ? UserFolder() : run.userFolder;
      // Making / recursively private first keeps the bind mount inside the new namespace; the
      // folder is bound onto itself and then remounted read-only, and any failure ends the child
      // with 126 and its reason in output.txt.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount(user.c_str(), user.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          mount(nullptr, user.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        std::fprintf(stderr, "cannot mount the user folder read-only: %s\n", std::strerror(errno));
        _exit(126);
      }
    }
    const std::string& program = run.program.empty() ? program_ : run.program;
    // No arguments are passed: the command line reaches the program through the harness's
    // environment variable; 127 means the exec failed.
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

ProgramResult ProgramSandbox::Finish(int pid, const ProgramRun& run) const {
  ProgramResult result;
  const std::string output = folder_ / "output.txt";
  if (pid <= 0) return result;
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // A death by signal becomes 1000 plus the signal, e.g. 1011 for SIGSEGV, so it never reads
      // as an ordinary exit code.
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(run.timeoutMs)) {
      // Killed at the ceiling and reaped; exitCode stays -1.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  fs::path log = fs::path(run.userFolder.empty() ? UserFolder() : run.userFolder) / "logfile.txt";
  std::error_code ec;
  // The walk under HOME takes the last logfile.txt it meets; an error stops it and leaves the user
  // folder's path.
  if (!run.home.empty())
    for (fs::recursive_directory_iterator it(fs::path(run.home) / ".local" / "share", ec), end; !ec && it != end;
         it.increment(ec))
      if (it->path().filename() == "logfile.txt") log = it->path();
  result.log = ReadAll(log);
  result.output = ReadAll(output);
  const size_t stuck = result.output.find(kStuckStepLine);
  // Everything from the harness's stuck line to the end of the output.
  if (stuck != std::string::npos) result.stuckStep = result.output.substr(stuck);
  // A stuck step is reported in place of the time-out, so a run adds at most one failure here.
  if (!result.stuckStep.empty() && run.stuckStepFails) {
    ADD_FAILURE() << "The program was stopped at a step that did not come (exit " << result.exitCode << "):\n"
                  << result.stuckStep;
  } else if (result.exitCode == -1) {
    ADD_FAILURE() << "The run was killed at its ceiling of " << run.timeoutMs / 1000
                  << " s; the last lines of its log:\n"
                  << LogTail(result.log, 25) << "\nThe last of its output:\n"
                  << LogTail(result.output, 10);
  }
  return result;
}

namespace {

// Directories are made real and files symlinked, skipping every mainloop.lua, so that a
// mainloop.lua written later is a new file and not a write through a link into the build's demo.
void LinkTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
    const std::filesystem::path target = to / entry.path().filename();
    if (entry.is_directory()) {
      LinkTree(entry.path(), target);
    } else if (entry.path().filename() != "mainloop.lua") {
      std::filesystem::create_symlink(entry.path(), target);
    }
  }
}

}  // namespace

fs::path ProgramSandbox::CopyDemoData() const {
  const fs::path data = folder_ / "demo";
  fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  return data;
}

std::string ProgramSandbox::LinkDemoData(const std::string& mainLoop) const {
  const std::filesystem::path data = std::filesystem::path(folder_.path()) / "data";
  LinkTree(std::filesystem::path(QX_BINARY_DIR) / "demo", data);
  // The tree skipped mainloop.lua, so this creates the sandbox's own file.
  std::ofstream(data / "assets" / "scripts" / "mainloop.lua") << mainLoop;
  return data.string();
}

std::string ProgramSandbox::WriteData(const std::string& mainLoop, const std::string& settings) const {
  const std::filesystem::path data = std::filesystem::path(folder_.path()) / "data";
  // Nothing of the demo is present: only these two files exist under data.
  std::filesystem::create_directories(data / "assets" / "scripts");
  std::ofstream(data / "assets" / "scripts" / "mainloop.lua") << mainLoop;
  std::ofstream(data / "assets" / "settings.xml") << settings;
  return data.string();
}
