#include "backend/sdl/sdlwindow.h"

#include <gtest/gtest.h>

#include <csignal>

#include "backend/sdl/messagebox.h"

namespace {

// Runs under SDL's offscreen driver: a real GL context without a display.
sdlwindow::PollResult DrainUntilSomething() {
  for (int i = 0; i < 200; ++i) {
    sdlwindow::PollResult r = sdlwindow::PollProcessEvents(5);
    if (r == sdlwindow::PollResult::kCloseRequest || r == sdlwindow::PollResult::kQuit) return r;
  }
  return sdlwindow::PollResult::kNone;
}

TEST(SdlWindow, ClosingIsACloseRequestNotAQuit) {
  sdlwindow::WindowOptions options;
  options.title = "test";
  options.visible = false;
  std::string error;
  auto window = sdlwindow::MainWindow::Create(options, error);
  ASSERT_TRUE(window) << error;
  ASSERT_NE(window->GlContext(), nullptr);
  int w = 0, h = 0;
  window->GetSize(w, h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 360);
  window->PresentClear(0, 0, 0);

  window->PostCloseRequest();
  EXPECT_EQ(DrainUntilSomething(), sdlwindow::PollResult::kCloseRequest);
  // The window is still there and nothing asks the program to quit.
  EXPECT_EQ(DrainUntilSomething(), sdlwindow::PollResult::kNone);

  // A termination signal is a quit.
  std::raise(SIGTERM);
  EXPECT_EQ(DrainUntilSomething(), sdlwindow::PollResult::kQuit);
}

TEST(MessageBox, HeadlessFallsBackToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(sdlmessagebox::Show("Title", "Body text", true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: Body text\n");
}

}  // namespace
