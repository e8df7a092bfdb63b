/*
 * Makes tagged property values and hands out the process's movie player. An installed player is
 * used when set; otherwise a built-in player answers every call, failing Load and returning null
 * controls and blockers, so callers need no null check on the player itself.
 */
#include "backend/movie/movieplayer.h"

#include <utility>

// Only the member matching the tag is set; the others keep their defaults (empty text, false,
// zero).
MovieValue MovieValue::Text(std::string value) {
  MovieValue v;
  v.type = Type::kText;
  v.text = std::move(value);
  return v;
}

MovieValue MovieValue::Bool(bool value) {
  MovieValue v;
  v.type = Type::kBool;
  v.flag = value;
  return v;
}

MovieValue MovieValue::Int(int32_t value) {
  MovieValue v;
  v.type = Type::kInt;
  v.number = value;
  return v;
}

namespace {

// No movie component exists for this platform.
class UnavailableMoviePlayer : public MoviePlayer {
 public:
  bool Load() override { return false; }
  std::string LastError() const override { return "movies are not available on this platform"; }
  std::unique_ptr<MovieControl> CreateControl(const MovieRect&) override { return nullptr; }
  std::unique_ptr<MovieBlocker> CreateBlocker(const MovieRect&) override { return nullptr; }
  void ReleaseMouseCapture() override {}
  void UseArrowCursor() override {}
  void FocusMainWindow() override {}
  void ResizeMainWindow(int32_t, int32_t) override {}
};

// A namespace-scope object that lives for the whole program, so the reference GetMoviePlayer
// returns stays valid.
UnavailableMoviePlayer g_unavailable;
MoviePlayer* g_player = nullptr;

}  // namespace

MoviePlayer& GetMoviePlayer() { return g_player ? *g_player : g_unavailable; }
void SetMoviePlayer(MoviePlayer* player) { g_player = player; }
