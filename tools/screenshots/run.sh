#!/usr/bin/env bash
# Pictures of the real program's screens, taken headless through the
# end-to-end harness and written as PNG files.
#   tools/screenshots/run.sh OUTDIR [--size WxH] [--build DIR] [--tour] [NAME...]
# NAMEs (default: all shots but the playthrough): see all_shots below.
# --tour takes every shot, the playthrough's too: each screen a player reaches.
# --size reduces each picture (e.g. 512x384, as docs/screenshots holds).
# Needs a built tree: the program, the harness (build/e2e/qxHarness.so),
# ppm2png and the demo data (build/demo); the playthrough needs tests/test_e2e.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
size=
names=()
out=
tour=0
# Every shot this script can take; a new shot adds its name here and its block below.
# "playthrough" plays the demo from the first name to the credits (the e2e
# test with QX_TOUR_DIR) and keeps the comics, close-ups, tools, letter, wins,
# diary, mini-games and credits it passes; "played" runs the mini-games'
# played tests (ProgramMiniGamesPlayed) the same way and keeps their frames
# at the start, in play and won.
all_shots=(mainmenu-name mainmenu-player players player-new player-rename player-delete options quit-ask credits
           map moregames garden library attic harbour lighthouse locmenu mg01 mg06 mg09 mg11 simon shooter sudoku clothesmatch
           letters traffic played playthrough
           chooseplayer nameentry-add nameentry-typed nameentry-rename deleteask infowin comics comics-2 diary-turn diary letter)
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --tour) tour=1; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) if [ -z "$out" ]; then out=$1; else names+=("$1"); fi; shift ;;
  esac
done
[ -n "$out" ] || { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
if [ $tour = 1 ]; then
  names=("${all_shots[@]}")
elif [ ${#names[@]} -eq 0 ]; then
  for n in "${all_shots[@]}"; do [ "$n" = playthrough ] || [ "$n" = played ] || names+=("$n"); done
fi
for f in "$build/bin/quillmere" "$build/e2e/qxHarness.so" "$build/bin/ppm2png" "$build/demo/assets"; do
  [ -e "$f" ] || { echo "screenshots: $f is missing; build first (cmake --build build -j 3)" >&2; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/qxshots.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program loads the harness from its own folder, so it runs from a copy.
mkdir -p "$work/bin"
ln "$build/bin/quillmere" "$work/bin/quillmere" 2>/dev/null || cp "$build/bin/quillmere" "$work/bin/quillmere"
cp "$build/e2e/qxHarness.so" "$work/bin/qxHarness.so"

wanted() { local n; for n in "${names[@]}"; do [ "$n" = "$1" ] && return 0; done; return 1; }

# The demo data linked file by file, with MAINLOOP (a file) as the first screen when given.
demo_data() {
  local dir=$1 mainloop=${2:-}
  rm -rf "$dir"
  cp -rs "$build/demo" "$dir"
  if [ -n "$mainloop" ]; then
    rm -f "$dir/assets/scripts/mainloop.lua"
    cp "$mainloop" "$dir/assets/scripts/mainloop.lua"
  fi
}

# run NAME DATA EVENTS: one start of the program with a fresh player folder.
run() {
  local name=$1 data=$2 events=$3 home=$work/run-$1
  mkdir -p "$home/user" "$home/runtime"
  if ! env XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/xdg" \
      QX_USER_FOLDER="$home/user" QX_COMMON_FOLDER="$home/common" \
      SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      QX_HARNESS_COMMANDLINE="-wd=$data" QX_HARNESS_EVENTS="$events" \
      timeout -k 5 90 "$work/bin/quillmere" >"$home/output.txt" 2>&1; then
    echo "screenshots: run '$name' did not end cleanly; its log: $home/user/logfile.txt" >&2
    cat "$home/output.txt" >&2
  fi
}

# convert NAME: the run's PPM frame into OUTDIR/NAME.png.
convert() {
  local ppm=$work/$1.ppm
  if [ ! -s "$ppm" ]; then
    echo "screenshots: no frame for $1" >&2
    return 1
  fi
  "$build/bin/ppm2png" "$ppm" "$out/$1.png" $size
  echo "$out/$1.png"
}

status=0
# Menu positions come from the demo's scripts/mainmenu.lua and its dialogs.
menu_shots=(mainmenu-name mainmenu-player players player-new player-rename player-delete options quit-ask credits)
menus_wanted=0
for n in "${menu_shots[@]}"; do wanted $n && menus_wanted=1; done
if [ $menus_wanted = 1 ]; then
  demo_data "$work/demo"
  # The first name, then each button of the main menu and of the player list
  # (its dialogs left with Cancel or No), the options and the credits, and
  # the quit question answered yes. The menus come at once: short waits.
  steps="window;wait 2500;shot $work/mainmenu-name.ppm;type Robin;wait 300;click 512 461;wait 1200;move 700 700;wait 300"
  steps+=";shot $work/mainmenu-player.ppm;click 512 452;wait 1200;shot $work/players.ppm"
  steps+=";click 282 578;wait 1000;type Sam;wait 300;shot $work/player-new.ppm;click 622 461;wait 900"
  steps+=";click 512 578;wait 1000;shot $work/player-rename.ppm;click 622 461;wait 900"
  steps+=";click 742 578;wait 1000;shot $work/player-delete.ppm;click 622 461;wait 900;click 512 642;wait 1200"
  steps+=";click 512 516;wait 1200;shot $work/options.ppm;click 512 632;wait 900"
  steps+=";click 512 580;wait 2500;shot $work/credits.ppm;click 512 642;wait 1500"
  steps+=";click 512 644;wait 900;shot $work/quit-ask.ppm;click 402 461;wait 1500;term"
  run menus "$work/demo" "$steps"
  for n in "${menu_shots[@]}"; do
    if wanted $n; then convert $n || status=1; fi
  done
fi
if wanted map; then
  demo_data "$work/map"
  run map "$work/map" "window;wait 2500;type Robin;wait 300;click 512 461;wait 1200;click 904 710;wait 2500;move 442 260;wait 300;shot $work/map.ppm;wait 300;term"
  convert map || status=1
fi
if wanted moregames; then
  demo_data "$work/moregames"
  run moregames "$work/moregames" "window;wait 2500;type Robin;wait 300;click 512 461;wait 1200;click 120 710;wait 2500;move 1000 750;wait 300;shot $work/moregames.ppm;wait 300;term"
  convert moregames || status=1
fi
# A location opened straight from the main loop, once it is loaded and its
# entry has faded in (the garden with its tutorial's first panel); "locmenu"
# is the garden's location menu.
for location in garden library attic harbour lighthouse; do
  if wanted $location || { [ $location = garden ] && wanted locmenu; }; then
    printf '%s\n' 'return function()' '  Pause(10)' "  SetNextLocName(\"$location\")" '  DoMainWindow("scripts/maingame.lua")' 'end' >"$work/$location.lua"
    demo_data "$work/$location" "$work/$location.lua"
    steps="window;waitlog 60000 scene: location '$location' loaded;wait 3000;move 1000 610;wait 500;shot $work/$location.ppm"
    [ $location = garden ] && steps+=";click 168 161;wait 800;click 835 722;wait 1500;shot $work/locmenu.ppm"
    run $location "$work/$location" "$steps;wait 300;term"
    if wanted $location; then convert $location || status=1; fi
    if [ $location = garden ] && wanted locmenu; then convert locmenu || status=1; fi
  fi
done
# A mini-game opened through its screen script: at its start, and after its
# start button and a few clicks on its field, or the moves of play_moves.
# A game with a won_line is then skipped (Skip and its Yes, scripts/minigame.xml
# and scripts/yesno.lua) and taken once it logs that line, with its win message.
declare -A play_moves=(
  # The tutorial's Next and close (main.xml's game panel), then two quarters turned.
  [sudoku]="click 348 161;wait 800;click 348 161;wait 800;click 317 284;wait 1200;click 517 484;wait 800"
  # Start, then a note held down once the first tune has been shown.
  [simon]="click 929 610;waitlog 20000 tune 1 shown;down 300 300;wait 300"
  # The paper laid on the tray (assets/minigame11_1.xml), the card carried over the slot.
  [mg11]="click 934 75;wait 300;click 210 140;wait 300;click 934 158;wait 300;move 600 110;wait 500"
  # The tray's first tile carried over the frame (assets/minigame9_1.xml).
  [mg09]="click 90 610;wait 300;move 300 400;wait 300;move 420 330;wait 500")
declare -A won_line=([sudoku]="Sudoku: won" [simon]="SimonEngine: won" [mg11]="MG11Window: level 1 won"
                     [mg09]="MG09Window: level 1 won")
for game in mg01 mg06 mg09 mg11 simon shooter sudoku clothesmatch; do
  if wanted $game; then
    printf '%s\n' 'return function()' "  DoMainWindow(\"scripts/$game.lua\")" 'end' >"$work/$game.lua"
    demo_data "$work/$game" "$work/$game.lua"
    moves=${play_moves[$game]:-"click 929 610;wait 1500;click 300 300;wait 300;click 500 400;wait 800"}
    steps="window;wait 2500;shot $work/$game-start.ppm;$moves;shot $work/$game-play.ppm"
    [ -n "${won_line[$game]:-}" ] &&
      steps+=";click 929 666;wait 2500;click 402 461;waitlog 60000 ${won_line[$game]};wait 1500;shot $work/$game-won.ppm"
    run $game "$work/$game" "$steps;wait 300;term"
    convert $game-start || status=1
    convert $game-play || status=1
    if [ -n "${won_line[$game]:-}" ]; then convert $game-won || status=1; fi
  fi
done
# The letters game spelled to its win message (the e2e test's clicks).
if wanted letters; then
  printf '%s\n' 'return function()' '  DoMainWindow("scripts/mg02.lua")' 'end' >"$work/letters.lua"
  demo_data "$work/letters" "$work/letters.lua"
  steps="window;waitlog 60000 MG02Window: level 1 opened;wait 1500;shot $work/letters-start.ppm"
  steps+=";click 555 520;wait 150;click 217 145;wait 150;click 300 430;wait 150;click 317 145;wait 300;shot $work/letters-play.ppm"
  steps+=";click 725 520;wait 150;click 417 145;wait 150;click 130 430;wait 150;click 517 145;wait 150"
  steps+=";click 640 430;wait 150;click 617 145;waitlog 30000 MG02Window: level 1 won;wait 1500;shot $work/letters-won.ppm"
  run letters "$work/letters" "$steps;wait 300;term"
  for n in letters-start letters-play letters-won; do convert $n || status=1; done
fi
# The player choice and its dialogs: the list, a new player's name (empty,
# after an OK with the field empty and a name typed), the rename with the old
# name chosen, the delete question and the message for a name in use.
menu_shots=(chooseplayer nameentry-add nameentry-typed nameentry-rename deleteask infowin)
for n in "${menu_shots[@]}"; do
  if wanted $n; then
    demo_data "$work/players"
    run players "$work/players" "window;wait 2500;type Robin;wait 300;click 512 461;wait 1200;click 512 452;wait 1500;\
shot $work/chooseplayer.ppm;click 282 578;wait 1200;shot $work/nameentry-add.ppm;click 402 461;wait 500;type Alex;wait 300;\
shot $work/nameentry-typed.ppm;click 402 461;wait 1200;click 512 578;wait 1200;shot $work/nameentry-rename.ppm;\
click 622 461;wait 900;click 742 578;wait 1200;shot $work/deleteask.ppm;click 622 461;wait 900;click 282 578;wait 1200;\
type Robin;wait 300;click 402 461;wait 1500;shot $work/infowin.ppm;wait 300;term"
    for m in "${menu_shots[@]}"; do
      if wanted $m; then convert $m || status=1; fi
    done
    break
  fi
done
# The first level's comics: its first panel with the letter, then its second after a click.
if wanted comics || wanted comics-2; then
  printf '%s\n' 'return function()' '  Pause(10)' \
    "  SetSplashInfo('splash/level1.xml', 'comics/level1.jpg', 'scripts/mainmenu.lua')" \
    "  CSWithSh('', 'scripts/splashstart.lua', false, '')" "  DoModal('scripts/shadow.lua')" \
    '  while true do WaitForMessage() end' 'end' >"$work/comics.lua"
  demo_data "$work/comics" "$work/comics.lua"
  # The skip button's rim (comics/skip_normal.png at 860,700) shows once the transition has gone.
  run comics "$work/comics" "window;waitpixel 60000 861 722 30 d9b77a;move 600 500;wait 3000;shot $work/comics.ppm;click 600 500;wait 2500;shot $work/comics-2.ppm;wait 300;term"
  for n in comics comics-2; do
    if wanted $n; then convert $n || status=1; fi
  done
fi
# The diary and the letter are reached by play: the story screens' test plays
# the garden and the library and leaves its frames in QX_SHOTS.
if wanted diary || wanted diary-turn || wanted letter; then
  if [ -x "$build/tests/test_e2e" ]; then
    mkdir -p "$work/story"
    if ! (cd "$build/tests" && QX_SHOTS="$work/story" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        ./test_e2e --gtest_filter='StoryScreens.*' >"$work/story/output.txt" 2>&1); then
      echo "screenshots: the story screens' test failed; its output: $work/story/output.txt" >&2
      tail -n 30 "$work/story/output.txt" >&2
    fi
    for n in diary-turn diary letter; do
      if wanted $n; then
        [ -s "$work/story/$n.ppm" ] && mv "$work/story/$n.ppm" "$work/$n.ppm"
        convert $n || status=1
      fi
    done
  else
    echo "screenshots: $build/tests/test_e2e is missing; build the tests for the diary and the letter" >&2
    status=1
  fi
fi
if wanted traffic; then
  demo_data "$work/traffic" "$root/tests/e2e/fixtures/mg10/mainloop.lua"
  steps="window;wait 3000;click 480 420;wait 1500;shot $work/traffic.ppm;click 200 420"
  steps+=";waitlog 60000 MG10Window: level 1 won;wait 1500;shot $work/traffic-won.ppm"
  run traffic "$work/traffic" "$steps;wait 300;term"
  convert traffic || status=1
  convert traffic-won || status=1
fi
# The mini-games won by play in the e2e tests, each keeping its frames.
if wanted played; then
  if [ ! -x "$build/tests/test_e2e" ]; then
    echo "screenshots: $build/tests/test_e2e is missing; build it for the played mini-games" >&2
    status=1
  else
    mkdir -p "$work/played"
    QX_TOUR_DIR="$work/played" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      "$build/tests/test_e2e" --gtest_filter='ProgramMiniGamesPlayed.*' >"$work/played.txt" 2>&1 ||
      { cp "$work/played.txt" "$out/played-output.txt"
        echo "screenshots: a played mini-game failed; the output: $out/played-output.txt" >&2; status=1; }
    for ppm in "$work"/played/*.ppm; do
      [ -e "$ppm" ] || continue
      name=$(basename "$ppm" .ppm)
      mv "$ppm" "$work/$name.ppm"
      convert "$name" || status=1
    done
  fi
fi
# The whole demo played by the e2e playthrough, which keeps a frame of each
# story screen, close-up, win and mini-game it passes.
if wanted playthrough; then
  if [ ! -x "$build/tests/test_e2e" ]; then
    echo "screenshots: $build/tests/test_e2e is missing; build it for the playthrough" >&2
    status=1
  else
    mkdir -p "$work/tour"
    QX_TOUR_DIR="$work/tour" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      "$build/tests/test_e2e" --gtest_filter='ProgramPlaythrough.*' >"$work/playthrough.txt" 2>&1 ||
      { cp "$work/playthrough.txt" "$out/playthrough-output.txt"
        echo "screenshots: the playthrough failed; its output: $out/playthrough-output.txt" >&2; status=1; }
    # The close-ups' frames come named by the attic's play.
    [ -s "$work/tour/dark.png" ] && mv "$work/tour/dark.png" "$work/tour/attic-corner.ppm"
    [ -s "$work/tour/chest.png" ] && mv "$work/tour/chest.png" "$work/tour/attic-chest.ppm"
    for ppm in "$work"/tour/*.ppm; do
      [ -e "$ppm" ] || continue
      name=$(basename "$ppm" .ppm)
      mv "$ppm" "$work/$name.ppm"
      convert "$name" || status=1
    done
  fi
fi
exit $status
