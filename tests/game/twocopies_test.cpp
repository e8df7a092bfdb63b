// The real program started twice: the second copy brings the first forward
// and ends with 0; the first ends with 0 when told to quit.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/core/files/tempfolder.h"

namespace {

pid_t Start(const std::string& program, const TempFolder& folder, const char* argument) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 600; ++i) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// True once the process catches SIGTERM for good (SDL turns it into a quit
// request), so that the signal ends the program through its event loop. The
// screen-size check at the very start brings SDL's handler up and takes it
// down again while the process still has its one thread; the handler that
// stays comes with the window, when other threads already run.
bool WaitForTermHandler(pid_t pid) {
  for (int i = 0; i < 400; ++i) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool caught = false;
    int threads = 0;
    while (std::getline(status, line)) {
      if (line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1));
      if (line.rfind("Threads:", 0) == 0) threads = std::stoi(line.substr(8));
    }
    if (caught && threads > 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

bool HasSocket(const TempFolder& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().string().ends_with("_WNDCLASS")) return true;
  return false;
}

TEST(TwoCopies, SecondCopyEndsWithZeroAndTheFirstRunsOn) {
  const std::string program = std::string(QX_BINARY_DIR) + "/bin/quillmere";
  ASSERT_TRUE(std::filesystem::exists(program));
  TempFolder folder;
  pid_t first = Start(program, folder, nullptr);
  ASSERT_GT(first, 0);
  for (int i = 0; i < 200 && !HasSocket(folder); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(HasSocket(folder));

  pid_t second = Start(program, folder, nullptr);
  EXPECT_EQ(WaitExit(second), 0);
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy must still run";

  // "--multiple" skips the guard: this copy runs until it is told to quit.
  pid_t third = Start(program, folder, "--multiple");
  ASSERT_TRUE(WaitForTermHandler(third));
  EXPECT_EQ(waitpid(third, nullptr, WNOHANG), 0);
  kill(third, SIGTERM);  // arrives as a quit event
  EXPECT_EQ(WaitExit(third), 0);

  ASSERT_TRUE(WaitForTermHandler(first));
  kill(first, SIGTERM);
  EXPECT_EQ(WaitExit(first), 0);
}

}  // namespace
