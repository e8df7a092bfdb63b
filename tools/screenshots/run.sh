#!/usr/bin/env bash
# Pictures of the real program's screens, taken headless through the
# end-to-end harness and written as PNG files.
#   tools/screenshots/run.sh OUTDIR [--size WxH] [--build DIR] [--tour] [NAME...]
# NAMEs (default: all shots but the playthrough): see all_shots below.
# --tour takes every shot, the playthrough's too: each screen a player reaches.
# --size reduces each picture (e.g. 512x384, as docs/screenshots holds).
# Every step waits for the state it needs (a window on top and settled, a log
# line, a pixel), never for a fixed time, so a busy machine only makes it
# slower; at the end each frame the names promise is looked for, and a
# missing one fails the run.
# Needs a built tree: the program, the harness (build/e2e/qxHarness.so),
# ppm2png and the demo data (build/demo); the diary, the letter, the played
# games and the playthrough need tests/test_e2e.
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
# diary, mini-games and credits it passes, and the attic's dark corner opened
# before the light is in hand; "played" runs the mini-games' played tests
# (ProgramMiniGamesPlayed) the same way and keeps their frames at the start,
# in play and won.
all_shots=(mainmenu-name mainmenu-player players player-new player-rename player-delete options quit-ask credits
           map moregames garden library attic harbour lighthouse locmenu mg01 mg06 mg09 mg11 simon shooter sudoku clothesmatch
           letters traffic played playthrough
           chooseplayer nameentry-add nameentry-typed nameentry-rename deleteask infowin comics comics-2 diary-turn diary letter)
usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --tour) tour=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) if [ -z "$out" ]; then out=$1; else names+=("$1"); fi; shift ;;
  esac
done
[ -n "$out" ] || { usage >&2; exit 2; }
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

status=0
# The frames the wanted shots promise, looked for in OUTDIR at the end.
expected=()
expect() { expected+=("$@"); }

# The ceilings of the waits: only a hung program reaches them.
screen=60000   # a screen, a log line or a pixel that a step waits for
start=120000  # the first screen or a location's load, on a busy machine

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

# loop_data NAME LINE...: the demo data linked into $work/NAME with a main
# loop whose function runs the Lua LINEs.
loop_data() {
  local name=$1
  shift
  printf '%s\n' 'return function()' "${@/#/  }" 'end' >"$work/$name.lua"
  demo_data "$work/$name" "$work/$name.lua"
}

# run NAME DATA EVENTS: one start of the program with a fresh player folder.
# The harness ends the program at a wait that never came and says which.
run() {
  local name=$1 data=$2 events=$3 home=$work/run-$1
  mkdir -p "$home/user" "$home/runtime"
  if ! env XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/xdg" \
      QX_USER_FOLDER="$home/user" QX_COMMON_FOLDER="$home/common" \
      SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      QX_HARNESS_COMMANDLINE="-wd=$data" QX_HARNESS_EVENTS="$events" \
      timeout -k 5 900 "$work/bin/quillmere" >"$home/output.txt" 2>&1; then
    echo "screenshots: run '$name' did not end cleanly; its log: $home/user/logfile.txt" >&2
    cat "$home/output.txt" >&2
    status=1
  fi
}

# The first start: the name dialog takes a name, then the main menu.
first_name="window;waittop $start FirstEnterName;type Robin;click 512 461;waittop $screen MainMenu"

# press X Y TOP: a click on a button that may not take clicks yet (the
# mini-games' skip button is wiped in), sent again until TOP is on top and
# settled.
press() {
  local steps="click $1 $2" i
  for i in $(seq 30); do steps+=";trytop 3000 $3;retryclick $1 $2"; done
  printf '%s' "$steps;waittop $screen $3"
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

# keep NAME...: the frame each name's run left, converted into OUTDIR and
# looked for at the end.
keep() { local n; for n; do expect "$n"; convert "$n" || status=1; done; }
# keep_wanted NAME...: the same for those of the names asked for.
keep_wanted() { local n; for n; do if wanted "$n"; then keep "$n"; fi; done; }

# e2e NAME FILTER: the end-to-end tests of FILTER with QX_TOUR_DIR and
# QX_SHOTS set; every frame they keep is converted.
e2e() {
  local name=$1 filter=$2 ppm frame
  if [ ! -x "$build/tests/test_e2e" ]; then
    echo "screenshots: $build/tests/test_e2e is missing; build it for the $name shots" >&2
    status=1
    return
  fi
  mkdir -p "$work/$name"
  if ! (cd "$build/tests" && QX_TOUR_DIR="$work/$name" QX_SHOTS="$work/$name" SDL_VIDEODRIVER=offscreen \
        SDL_AUDIODRIVER=dummy ./test_e2e --gtest_filter="$filter" >"$work/$name.txt" 2>&1); then
    cp "$work/$name.txt" "$out/$name-output.txt"
    echo "screenshots: the $name tests failed; their output: $out/$name-output.txt" >&2
    tail -n 30 "$work/$name.txt" >&2
    status=1
  fi
  for ppm in "$work/$name"/*.ppm; do
    [ -e "$ppm" ] || continue
    frame=$(basename "$ppm" .ppm)
    mv "$ppm" "$work/$frame.ppm"
    convert "$frame" || status=1
  done
}

# Menu positions come from the demo's scripts/mainmenu.lua and its dialogs.
menu_shots=(mainmenu-name mainmenu-player players player-new player-rename player-delete options quit-ask credits)
menus_wanted=0
for n in "${menu_shots[@]}"; do wanted $n && menus_wanted=1; done
if [ $menus_wanted = 1 ]; then
  demo_data "$work/demo"
  # The first name, then each button of the main menu and of the player list
  # (its dialogs left with Cancel or No), the options and the credits, and
  # the quit question answered yes.
  steps="window;waittop $start FirstEnterName;shot $work/mainmenu-name.ppm;type Robin;click 512 461"
  steps+=";waittop $screen MainMenu;move 700 700;waittop $screen MainMenu;shot $work/mainmenu-player.ppm"
  steps+=";click 512 452;waittop $screen ChoosePlayerWindow;shot $work/players.ppm"
  steps+=";click 282 578;waittop $screen EditName;type Sam;waittop $screen EditName;shot $work/player-new.ppm"
  steps+=";click 622 461;waittop $screen ChoosePlayerWindow"
  steps+=";click 512 578;waittop $screen EditName;shot $work/player-rename.ppm;click 622 461"
  steps+=";waittop $screen ChoosePlayerWindow;click 742 578;waittop $screen YesNo;shot $work/player-delete.ppm"
  steps+=";click 622 461;waittop $screen ChoosePlayerWindow;click 512 642;waittop $screen MainMenu"
  steps+=";click 512 516;waittop $screen OptionsWindow;shot $work/options.ppm;click 512 632;waittop $screen MainMenu"
  steps+=";click 512 580;waittop $screen CreditsWindow;shot $work/credits.ppm;click 512 642;waittop $screen MainMenu"
  steps+=";click 512 644;waittop $screen YesNo;shot $work/quit-ask.ppm;click 402 461"
  run menus "$work/demo" "$steps"
  keep_wanted "${menu_shots[@]}"
fi
if wanted map; then
  demo_data "$work/map"
  run map "$work/map" "$first_name;click 904 710;waittop $screen Map;move 442 260;waittop $screen Map;shot $work/map.ppm;term"
  keep map
fi
if wanted moregames; then
  demo_data "$work/moregames"
  run moregames "$work/moregames" \
    "$first_name;click 120 710;waittop $screen XSell;move 1000 750;waittop $screen XSell;shot $work/moregames.ppm;term"
  keep moregames
fi
# A location opened straight from the main loop, once it is loaded, its
# list written and its entry faded in (the garden with its tutorial's first panel); "locmenu"
# is the garden's location menu, once the tutorial is skipped.
for location in garden library attic harbour lighthouse; do
  if wanted $location || { [ $location = garden ] && wanted locmenu; }; then
    loop_data $location 'Pause(10)' "SetNextLocName(\"$location\")" 'DoMainWindow("scripts/maingame.lua")'
    # The garden's tutorial shows its first panel while the scene loads.
    steps="window"
    [ $location = garden ] && steps+=";seenlog $start tutor: garden: step 0 'welcome' shown"
    steps+=";waitlog $start scene: location '$location' loaded"
    # Its list of things is typed in letter by letter: the shot shows it whole.
    steps+=";waitlog $start scene: list 0 '${location}_items' written"
    steps+=";waittop $screen MainGame;move 1000 610;waittop $screen MainGame;shot $work/$location.ppm"
    # The tutorial's skip (main.xml's game panel), then the scene's menu button.
    [ $location = garden ] &&
      steps+=";click 158 151;waittop $screen MainGame;click 835 722;waittop $screen LocMenu;shot $work/locmenu.ppm"
    run $location "$work/$location" "$steps;term"
    keep_wanted $location
    if [ $location = garden ]; then keep_wanted locmenu; fi
  fi
done
# A mini-game opened through its screen script: at its start, and after its
# start button and a few clicks on its field, or the moves of play_moves.
# A game with a won_line is then skipped (Skip and its Yes, scripts/minigame.xml
# and scripts/yesno.lua) and taken once it logs that line, with its win message.
declare -A window=([mg01]=MG01Window [mg06]=MG06Window [mg09]=MG09Window [mg11]=MG11Window [simon]=SimonEngine
                   [shooter]=Shooter [sudoku]=Sudoku [clothesmatch]=ClothesMatch)
declare -A play_moves=(
  # The tutorial's Next and close (main.xml's game panel), then two quarters turned.
  [sudoku]="click 348 161;waittop $screen Sudoku;click 348 161;waittop $screen Sudoku;click 317 284;waittop $screen Sudoku;click 517 484"
  # Start, then a note held down once the first tune has been shown.
  [simon]="click 929 610;waitlog $screen tune 1 shown;down 300 300"
  # The paper laid on the tray (assets/minigame11_1.xml), the card carried over the slot.
  [mg11]="click 934 75;waittop $screen MG11Window;click 210 140;waittop $screen MG11Window;click 934 158;waittop $screen MG11Window;move 600 110"
  # The tray's first tile carried over the frame (assets/minigame9_1.xml).
  [mg09]="click 90 610;waittop $screen MG09Window;move 300 400;waittop $screen MG09Window;move 420 330")
declare -A won_line=([sudoku]="Sudoku: won" [simon]="SimonEngine: won" [mg11]="MG11Window: level 1 won"
                     [mg09]="MG09Window: level 1 won")
for game in mg01 mg06 mg09 mg11 simon shooter sudoku clothesmatch; do
  if wanted $game; then
    name=${window[$game]}
    loop_data $game "DoMainWindow(\"scripts/$game.lua\")"
    moves=${play_moves[$game]:-"click 929 610;waittop $screen $name;click 300 300;waittop $screen $name;click 500 400"}
    steps="window;waittop $start $name;shot $work/$game-start.ppm;$moves;waittop $screen $name;shot $work/$game-play.ppm"
    if [ -n "${won_line[$game]:-}" ]; then
      steps+=";$(press 929 666 YesNo);click 402 461;waitlog $screen ${won_line[$game]}"
      steps+=";waittop $screen scripts/infominigamewin.lua;shot $work/$game-won.ppm"
    fi
    run $game "$work/$game" "$steps;term"
    keep $game-start $game-play
    if [ -n "${won_line[$game]:-}" ]; then keep $game-won; fi
  fi
done
# The letters game spelled to its win message (the e2e test's clicks): each
# letter of the row below taken and put on its faded letter.
if wanted letters; then
  loop_data letters 'DoMainWindow("scripts/mg02.lua")'
  put() { printf '%s' ";click $1 $2;waittop $screen MG02Window;click $3 $4;waitlog $screen put in place;waittop $screen MG02Window"; }
  steps="window;waitlog $start MG02Window: level 1 opened;waittop $screen MG02Window;shot $work/letters-start.ppm"
  steps+="$(put 555 520 217 145)$(put 300 430 317 145);shot $work/letters-play.ppm"
  steps+="$(put 725 520 417 145)$(put 130 430 517 145)$(put 640 430 617 145)"
  steps+=";waitlog $screen MG02Window: level 1 won;waittop $screen scripts/infominigamewin.lua;shot $work/letters-won.ppm"
  run letters "$work/letters" "$steps;term"
  keep letters-start letters-play letters-won
fi
# The player choice and its dialogs: the list, a new player's name (empty,
# after an OK with the field empty and a name typed), the rename with the old
# name chosen, the delete question and the message for a name in use.
menu_shots=(chooseplayer nameentry-add nameentry-typed nameentry-rename deleteask infowin)
for n in "${menu_shots[@]}"; do
  if wanted $n; then
    demo_data "$work/players"
    steps="$first_name;click 512 452;waittop $screen ChoosePlayerWindow;shot $work/chooseplayer.ppm"
    steps+=";click 282 578;waittop $screen EditName;shot $work/nameentry-add.ppm;click 402 461;waittop $screen EditName"
    steps+=";type Alex;waittop $screen EditName;shot $work/nameentry-typed.ppm;click 402 461"
    steps+=";waittop $screen ChoosePlayerWindow;click 512 578;waittop $screen EditName;shot $work/nameentry-rename.ppm"
    steps+=";click 622 461;waittop $screen ChoosePlayerWindow;click 742 578;waittop $screen YesNo"
    steps+=";shot $work/deleteask.ppm;click 622 461;waittop $screen ChoosePlayerWindow;click 282 578"
    steps+=";waittop $screen EditName;type Robin;click 402 461;waittop $screen Infos;shot $work/infowin.ppm;term"
    run players "$work/players" "$steps"
    keep_wanted "${menu_shots[@]}"
    break
  fi
done
# The first level's comics: its first panel with the letter, then its second after a click.
if wanted comics || wanted comics-2; then
  loop_data comics 'Pause(10)' "SetSplashInfo('splash/level1.xml', 'comics/level1.jpg', 'scripts/mainmenu.lua')" \
    "CSWithSh('', 'scripts/splashstart.lua', false, '')" "DoModal('scripts/shadow.lua')" \
    'while true do WaitForMessage() end'
  # The skip button's rim (comics/skip_normal.png at 860,700) shows once the transition has gone.
  steps="window;waitpixel $start 861 722 30 d9b77a;move 600 500;waittop $screen ComicsSpl;shot $work/comics.ppm"
  steps+=";click 600 500;waitlog $screen cut-scene: on from its skip point;waittop $screen ComicsSpl;shot $work/comics-2.ppm;term"
  run comics "$work/comics" "$steps"
  keep_wanted comics comics-2
fi
# The diary and the letter are reached by play: the story screens' test plays
# the garden and the library and leaves its frames in QX_SHOTS.
if wanted diary || wanted diary-turn || wanted letter; then
  for n in diary-turn diary letter; do wanted $n && expect $n; done
  e2e story 'StoryScreens.*'
fi
if wanted traffic; then
  demo_data "$work/traffic" "$root/tests/e2e/fixtures/mg10/mainloop.lua"
  steps="window;waittop $start MG10Window;click 480 420;waittop $screen MG10Window;shot $work/traffic.ppm;click 200 420"
  steps+=";waitlog $screen MG10Window: level 1 won;waittop $screen scripts/infominigamewin.lua;shot $work/traffic-won.ppm"
  run traffic "$work/traffic" "$steps;term"
  keep traffic traffic-won
fi
# The mini-games won by play in the e2e tests, each keeping its frames.
if wanted played; then
  expect mg01-start mg01-play mg01-won mg02-played-start mg02-played mg02-played-won mg06-won mg09-played-start \
    mg09-played mg09-played-won mg11-played-start mg11-played mg11-played-won simon-played-start simon-played \
    simon-played-won sudoku-played-start sudoku-played sudoku-played-won shooter-play shooter-won clothesmatch-photo \
    clothesmatch-dressed clothesmatch-won traffic-waiting traffic-won-played
  e2e played 'ProgramMiniGamesPlayed.*'
fi
# The whole demo played by the e2e playthrough, which keeps a frame of each
# story screen, close-up, win and mini-game it passes (the diary's pages, the
# harbour's boat hook, each "Well done!"), and the attic's dark corner opened
# before the flash light is in hand.
if wanted playthrough; then
  expect level1-comics garden-won diary library-letter diary-attic attic-corner attic-chest attic-won \
    MG01Window-start MG01Window-play MG01Window-won level2-comics harbour-tools harbour-hook diary-lighthouse \
    lighthouse-won MG02Window-start MG02Window-play MG02Window-won credits attic-dark
  # The close-ups' frames come named by the attic's play.
  e2e playthrough 'ProgramPlaythrough.*:CloseUpsProgram.TheKeyClickedWhileTheLightWaitsHiddenBringsTheGuide'
  for pair in dark.png:attic-corner chest.png:attic-chest; do
    if [ -s "$work/playthrough/${pair%%:*}" ]; then
      mv "$work/playthrough/${pair%%:*}" "$work/${pair##*:}.ppm"
      convert "${pair##*:}" || status=1
    fi
  done
fi
missing=()
for n in "${expected[@]}"; do [ -s "$out/$n.png" ] || missing+=("$n"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "screenshots: FAILED: ${#missing[@]} frame(s) named were not written: ${missing[*]}" >&2
  exit 1
fi
[ $status = 0 ] || echo "screenshots: FAILED (see the messages above)" >&2
exit $status
