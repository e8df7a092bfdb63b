#pragma once
// The two renderers the benchmarks draw with: the recording fake device
// (no GPU: measures our own vertex work) and the real OpenGL device on a
// hidden window.

#include <benchmark/benchmark.h>

#include <functional>

class TRenderer;

// Runs body with the renderer on the fake device, 800x600; the recorded
// draws are dropped after each call of frameDone.
void WithFakeRenderer(const std::function<void(TRenderer*, const std::function<void()>& frameDone)>& body);

// Runs body with the renderer on a hidden 800x600 OpenGL window without
// vsync; marks the benchmark skipped when there is no video or window.
void WithGlRenderer(benchmark::State& state, const char* title, const std::function<void(TRenderer*)>& body);
