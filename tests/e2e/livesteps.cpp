/*
 * Drives a running program one step at a time through a file: the constructor creates an empty
 * steps file, Follow names it to the harness, and Send appends to it. Look and Played each append
 * a shot step and then poll until that frame's file appears, because the file only exists once
 * every earlier step has played. Both give up when the watched process has ended, which needs
 * Watch to have been called first.
 */
#include "tests/e2e/livesteps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// As long as the harness waits for a frame before it reports the step stuck.
constexpr auto kLookCeiling = std::chrono::seconds(120);

}  // namespace

LiveSteps::LiveSteps(const ProgramSandbox& sandbox)
    : folder_(fs::path(sandbox.folder().path()) / "live"), steps_(folder_ / "steps.txt") {
  fs::create_directories(folder_);
  // Creating or emptying the file here means a follow step never finds it missing or holding steps
  // from an earlier run.
  std::ofstream(steps_).flush();
}

std::string LiveSteps::Follow() const { return "follow " + steps_.string() + ";"; }

void LiveSteps::Send(const std::string& steps) const {
  std::ofstream out(steps_, std::ios::app | std::ios::binary);
  out << steps;
}

bool LiveSteps::ProgramEnded() const {
  if (pid_ <= 0) return false;
  // A program that ended and was not waited for yet is a zombie ('Z').
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string pid, name, state;
  // With no readable stat line the process is gone from /proc, so it counts as ended.
  if (!(stat >> pid >> name >> state)) return true;
  return state == "Z" || state == "X";
}

Frame LiveSteps::Look(const std::string& lookingFor) {
  // The counter gives each shot a new name, so a frame left by an earlier look cannot end this
  // wait early.
  const fs::path shot = folder_ / ("look" + std::to_string(++looks_) + ".ppm");
  Send("shot " + shot.string() + ";");
  const auto until = std::chrono::steady_clock::now() + kLookCeiling;
  std::error_code ec;
  while (!fs::exists(shot, ec)) {
    // Look alone also gives up at the ceiling; Played waits without limit.
    if (ProgramEnded() || std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "no frame came while looking for " << lookingFor
                    << (ProgramEnded() ? ": the program ended" : ": two minutes passed");
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Frame frame = ReadFrame(shot.string());
  // The frame is already read into memory, so the file can go.
  fs::remove(shot, ec);
  if (frame.width == 0) ADD_FAILURE() << "the frame " << shot << " could not be read";
  return frame;
}

bool LiveSteps::Played(const std::string& what) {
  const fs::path shot = folder_ / ("played" + std::to_string(++looks_) + ".ppm");
  Send("shot " + shot.string() + ";");
  std::error_code ec;
  while (!fs::exists(shot, ec)) {
    if (ProgramEnded()) {
      ADD_FAILURE() << "the program ended before it had played " << what;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  fs::remove(shot, ec);
  return true;
}
