#!/usr/bin/env bash
# Pictures of the real program's screens, taken headless through the
# end-to-end harness and written as PNG files.
#   tools/screenshots/run.sh OUTDIR [--size WxH] [--build DIR] [NAME...]
# NAMEs (default: all): mainmenu-name mainmenu-player options map garden harbour traffic
#   chooseplayer nameentry-add nameentry-typed nameentry-rename deleteask infowin comics comics-2
#   diary-turn diary letter (the last three come from the story screens' end-to-end test,
#   which plays the garden and the library to reach them; it needs build/tests/test_e2e)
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
[ ${#names[@]} -gt 0 ] || names=(mainmenu-name mainmenu-player options map garden harbour traffic
  chooseplayer nameentry-add nameentry-typed nameentry-rename deleteask infowin comics comics-2 diary-turn diary letter)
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
  run traffic "$work/traffic" "window;wait 3000;click 480 420;wait 1500;shot $work/traffic.ppm;wait 300;term"
  convert traffic || status=1
fi
exit $status
