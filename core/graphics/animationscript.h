#pragma once
// The animation library that every animated sprite's script state runs
// once: frame lists, delays, fades and nested animations over the sprite's
// own script functions (SetCurrentFrame, WaitLuaNextFrame, SetAlpha, Load,
// GetScript, Pause, IsPlaying, Die, Random).

// The chunk's name.
extern const char kAnimationScriptName[];
// The chunk's source text.
extern const char kAnimationScriptSource[];
