#!/usr/bin/env bash
# Pictures of the real program's screens, taken headless through the
# end-to-end harness and written as PNG files.
#   tools/screenshots/run.sh OUTDIR [--size WxH] [--build DIR] [NAME...]
# NAMEs (default: all): mainmenu-name mainmenu-player options map garden harbour traffic
#   and for the mini-games GAME-start, GAME-mid (after a few moves) and GAME-won
#   (after Skip), GAME one of quarters tunes cardmachine mosaic letters
# --size reduces each picture (e.g. 512x384, as docs/screenshots holds).
# Needs a built tree: the program, the harness (build/e2e/qxHarness.so),
# ppm2png and the demo data (build/demo).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
size=
names=()
out=
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) if [ -z "$out" ]; then out=$1; else names+=("$1"); fi; shift ;;
  esac
done
[ -n "$out" ] || { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
mini_games=(quarters tunes cardmachine mosaic letters)
if [ ${#names[@]} -eq 0 ]; then
  names=(mainmenu-name mainmenu-player options map garden harbour traffic)
  for g in "${mini_games[@]}"; do names+=("$g-start" "$g-mid" "$g-won"); done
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
if wanted mainmenu-name || wanted mainmenu-player || wanted options; then
  demo_data "$work/demo"
  run menus "$work/demo" "window;wait 2500;shot $work/mainmenu-name.ppm;type Robin;wait 300;click 512 461;wait 1200;move 700 700;wait 300;shot $work/mainmenu-player.ppm;click 512 516;wait 1200;shot $work/options.ppm;click 512 632;wait 600;click 512 644;wait 900;click 402 461;wait 1500;term"
  for n in mainmenu-name mainmenu-player options; do
    if wanted $n; then convert $n || status=1; fi
  done
fi
if wanted map; then
  demo_data "$work/map"
  run map "$work/map" "window;wait 2500;type Robin;wait 300;click 512 461;wait 1200;click 904 710;wait 2500;move 442 260;wait 300;shot $work/map.ppm;wait 300;term"
  convert map || status=1
fi
# A location opened straight from the main loop.
for location in garden harbour; do
  if wanted $location; then
    printf '%s\n' 'return function()' '  Pause(10)' "  SetNextLocName(\"$location\")" '  DoMainWindow("scripts/maingame.lua")' 'end' >"$work/$location.lua"
    demo_data "$work/$location" "$work/$location.lua"
    run $location "$work/$location" "window;wait 3000;move 600 400;wait 500;shot $work/$location.ppm;wait 300;term"
    convert $location || status=1
  fi
done
if wanted traffic; then
  demo_data "$work/traffic" "$root/tests/e2e/fixtures/mg10/mainloop.lua"
  run traffic "$work/traffic" "window;wait 3000;click 480 420;wait 1500;shot $work/traffic.ppm;wait 300;term"
  convert traffic || status=1
fi
# A mini-game opened straight from the main loop: NAME-start once it shows,
# NAME-mid after the MOVES, NAME-won once the game logs WON after Skip and its
# Yes (scripts/minigame.xml, scripts/yesno.lua).
minigame() {
  local name=$1 script=$2 won=$3 moves=$4
  wanted "$name-start" || wanted "$name-mid" || wanted "$name-won" || return 0
  printf '%s\n' 'return function()' "  DoMainWindow(\"$script\")" 'end' >"$work/$name.lua"
  demo_data "$work/$name" "$work/$name.lua"
  run "$name" "$work/$name" "window;wait 3000;move 700 700;wait 300;shot $work/$name-start.ppm;${moves}wait 800;shot $work/$name-mid.ppm;click 929 666;wait 2500;click 402 461;waitlog 60000 $won;wait 1500;shot $work/$name-won.ppm;wait 300;term"
  local n
  for n in start mid won; do
    if wanted "$name-$n"; then convert "$name-$n" || status=1; fi
  done
}
# The tutorial's Next and close (main.xml's game panel), then two quarters turned.
minigame quarters scripts/sudoku.lua "Sudoku: won" "click 348 161;wait 800;click 348 161;wait 800;click 317 284;wait 1200;click 517 484;"
# Start, then a note held down once the first tune has been shown.
minigame tunes scripts/simon.lua "SimonEngine: won" "click 929 610;waitlog 20000 tune 1 shown;down 300 300;wait 300;"
# The paper laid on the tray (assets/minigame11_1.xml), the card carried over the slot.
minigame cardmachine scripts/mg11.lua "MG11Window: level 1 won" "click 934 75;wait 300;click 210 140;wait 300;click 934 158;wait 300;move 600 110;wait 300;"
# The tray's first tile carried over the frame (assets/minigame9_1.xml).
minigame mosaic scripts/mg09.lua "MG09Window: level 1 won" "click 90 610;wait 300;move 300 400;wait 300;move 420 330;wait 300;"
# L laid on the word, then I carried (assets/minigame2_1.xml).
minigame letters scripts/mg02.lua "MG02Window: level 1 won" "click 555 640;wait 300;click 217 285;wait 300;click 300 550;wait 300;move 330 330;wait 300;"
exit $status
