#!/usr/bin/env bash
# The whole game end to end, driven as a player drives it: keys and clicks go through XTEST (xdotool)
# into the real program window. Usage:
#   tools/e2e.sh [--online] <game program> <folder for logs and screenshots of a failed run>
# Runs on the X display in DISPLAY (tools/test.sh gives it an Xvfb of 800 x 600 pixels, the size the
# click targets of tools/e2e_targets.txt are measured for, started with -noreset: a start right after a
# quit would meet the server's reset) with Mesa's software renderer.
#
# On a fresh temporary user folder: the program opens on the menu; clicks change a setting on the Game,
# Display and Controls pages, and a drag moves one slider of each page that has sliders (Display,
# Visuals, Sound&Music, Controls) from its middle to three quarters along; Resume enters the level,
# Escape opens the menu again and Resume returns; once the arena is built, F2 writes a screenshot of the
# start view that is not one flat colour, and at least 10 % of its pixels are lit and at most 5 %
# saturated (tools/frame_shares.py prints the shares); thrust and turn keys held for three seconds fly
# the craft (the run's replay file shows it), and a second screenshot differs from the first in at least
# 2 % of its pixels and, like the first, is lit, not whited out and not one flat colour (the flight
# gate); the menu's Exit quits with status 0; the run's replay plays back in the program with no step
# that differs, ends it, and leaves the saved settings alone; the
# settings file holds the changes (each dragged setting about three quarters up its range), and a third
# start shows them pressed in the widgets (in its F2 screenshots). Prints the time to the first frame and
# the frame time while flying (Gallium's HUD, dumped, not drawn). Anything missing (display, window,
# input taking effect) fails the run, never skips it. With --online the program is the online one
# (veltrane_game_steam) over the platform's local stand-in: the third start also shows the leaderboards
# on the Scores page and drags their horizontal scroll bar to its end, where the last leaderboard's column
# shows (its screenshot has the bar's thumb at that end), and the stand-in's store file holds the scores
# the first run uploaded.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
online=0
if [ "${1:-}" = --online ]; then
  online=1
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--online] <game program> <folder for the logs of a failed run>" >&2
  exit 2
fi
program=$(readlink -f "$1")
artifacts=$2
check() { python3 "$root/tools/e2e_check.py" "$@"; }
shares() { python3 "$root/tools/frame_shares.py" "$@"; }
# The flight gate on the start view and the flight's picture (its test feeds it blank pictures). The
# minimums only reject a blank picture: a flight that turns the craft away from the arena shows the HUD
# and a few distant points, 0.9 % lit in one run, and how far it turns depends on the frame rate.
flight_gate=(--min-lit 0.3 --max-saturated 5 --min-varied 0.5 --min-changed 2)

die() {
  echo "e2e: FAILED: $*" >&2
  exit 1
}

[ -x "$program" ] || die "no program at $1"
command -v xdotool >/dev/null || die "xdotool is missing"
[ -n "${DISPLAY:-}" ] || die "no X display: DISPLAY is not set"
xdotool getdisplaygeometry >/dev/null 2>&1 || die "cannot reach the X display $DISPLAY"

work=$(mktemp -d)
pid=
finish() {
  local status=$?
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  if [ "$status" -ne 0 ]; then
    mkdir -p "$artifacts"
    cp -r "$work"/. "$artifacts"/ 2>/dev/null || true
    rm -f "$artifacts/prog/$(basename "$program")"
    for log in "$work"/*.out "$work"/*.err; do
      [ -f "$log" ] || continue
      echo "---- last lines of $(basename "$log")"
      tail -n 25 "$log"
    done
    echo "e2e: logs, settings and screenshots kept in $artifacts"
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
# A time limit ends the run through the same path, so its logs are kept too.
trap 'exit 143' TERM INT

# A program folder of the run's own (screenshots are written beside the program), its data the build's.
mkdir -p "$work/prog" "$work/home"
cp "$program" "$work/prog/"
ln -s "$(readlink -f "$(dirname "$program")/data")" "$work/prog/data"
game=$work/prog/$(basename "$program")
settings=$work/home/.veltrane/config.101.txt
store=$work/home/.veltrane/standin_store.txt

# Checks of the files the game wrote run beside the game; their verdicts are collected at the end.
checks=()
check_later() {
  local what=$1 file=$work/check${#checks[@]}.txt
  shift
  "$@" >"$file" 2>&1 &
  checks+=("$!|$what|$file")
}
collect_checks() {
  local entry p what file status
  for entry in "${checks[@]}"; do
    IFS='|' read -r p what file <<<"$entry"
    status=0
    wait "$p" || status=$?
    cat "$file"
    [ "$status" -eq 0 ] || die "$what"
  done
}

# Milliseconds since the epoch.
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# Waits until the command succeeds, for at most the seconds given; false after that.
wait_for() {
  local seconds=$1
  shift
  local until=$(($(now_ms) + seconds * 1000))
  until "$@"; do
    [ "$(now_ms)" -lt "$until" ] || return 1
    sleep 0.05
  done
}

run=0
hud=
out=
start_ms=0
# Starts the game with the arguments given, its output in the run's files.
launch_game() {
  run=$((run + 1))
  out=$work/run$run.out
  hud=$work/hud$run
  mkdir -p "$hud"
  start_ms=$(now_ms)
  HOME=$work/home LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_DUMP_DIR=$hud GALLIUM_HUD_PERIOD=0.1 \
    "$game" "$@" >"$out" 2>"$work/run$run.err" &
  pid=$!
}

# Sets window to the game's first mapped window; false while it has none. A search walks every window
# of the display and ends with an X error when one of them goes meanwhile: the caller asks again.
game_window() {
  window=$(timeout 10 xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# Starts the game with the arguments given and waits for its window and its first frame.
start_game() {
  launch_game "$@"
  wait_for 60 game_window || die "run $run: no window of the game appeared"
  # The end of the first frame's interface pass logs its count of drawn aligns.
  wait_for 60 grep -q '^align_draw_calls=' "$out" || die "run $run: no frame was drawn"
  echo "e2e: run $run: first frame after $(($(now_ms) - start_ms)) ms"
  xdotool windowfocus --sync "$window" || die "run $run: cannot focus the game window"
}

# The frames the renderer reports, counted by the HUD's dump (a line at the end of each period).
frames_seen() { if [ -f "$hud/fps" ]; then wc -l <"$hud/fps"; else echo 0; fi; }
# Waits until the game has drawn two more frames, so that input sent before has been handled.
frames_reach() { [ "$(frames_seen)" -ge "$1" ]; }
settle() {
  wait_for 30 frames_reach $(($(frames_seen) + 2)) || die "run $run: the game stopped drawing frames"
}

count_lines() { grep -c -- "$1" "$out" || true; }
log_grew() { [ "$(count_lines "$1")" -gt "$2" ]; }
# Waits until the log holds more lines with the text than it did. Every check of a running game's log
# waits so; the log of a game that has ended is complete and read once.
wait_log() {
  wait_for 30 log_grew "$1" "$2" || die "run $run: $3"
}

# "x y" of the line page|label|x|y of tools/e2e_targets.txt; nothing when there is none.
target() {
  grep -F -- "$1|$2|" "$root/tools/e2e_targets.txt" | head -n 1 | cut -d'|' -f3-4 | tr '|' ' '
}

# The pointer's move and the button reach the window in one batch of events: the press finds the widget
# under the new position.
press() {
  local xy
  read -r -a xy <<<"$(target "$1" "$2")"
  [ "${#xy[@]}" -eq 2 ] || die "no click target for $1|$2"
  xdotool mousemove --sync "${xy[0]}" "${xy[1]}" click 1
}

click() {
  press "$1" "$2"
  settle
}

# Drags from the page's first target to its second, with a stop halfway, as a player's hand moves.
drag() {
  local from to
  read -r -a from <<<"$(target "$1" "$2")"
  read -r -a to <<<"$(target "$1" "$3")"
  if [ "${#from[@]}" -ne 2 ] || [ "${#to[@]}" -ne 2 ]; then die "no drag targets $1|$2 and $1|$3"; fi
  xdotool mousemove --sync "${from[0]}" "${from[1]}" mousedown 1
  settle
  xdotool mousemove --sync $(((from[0] + to[0]) / 2)) "${to[1]}"
  settle
  xdotool mousemove --sync "${to[0]}" "${to[1]}"
  settle
  xdotool mouseup 1
  settle
}

# Drags the slider of a row from its middle to three quarters along it.
drag_slider() { drag "$1" "$2 slider" "$2 slider 3/4"; }

key() {
  xdotool key "$1"
  settle
}

# Presses F2 and waits for the screenshot file.
screenshot() {
  local file=$work/prog/screenshot_$1.png
  xdotool key F2
  wait_for 60 test -s "$file" || die "run $run: F2 wrote no $file"
  settle
}

# True once the game has ended (gone, or a zombie waiting for its status).
ended() { [ ! -e "/proc/$pid" ] || [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" = Z ]; }

# Waits for the game to end on its own (what it was waiting for is the argument) with status 0.
await_end() {
  local status=0
  wait_for 60 ended || die "run $run: the game did not end $1"
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || die "run $run: the game ended with status $status"
}

# The program ends within a frame or two: no frames to wait for.
quit_by_exit_button() {
  press "$1" "Exit game"
  await_end "after Exit"
}

# Screenshot N shows the button with the first label lit brighter than the one with the second.
shows_pressed() {
  local lit unlit
  read -r -a lit <<<"$(target "$2" "$3")"
  read -r -a unlit <<<"$(target "$2" "$4")"
  if [ "${#lit[@]}" -ne 2 ] || [ "${#unlit[@]}" -ne 2 ]; then die "no click target for $2|$3 or $2|$4"; fi
  check_later "the second start does not show \"$3\" chosen" \
    check brighter "$work/prog/screenshot_$1.png" "${lit[@]}" "${unlit[@]}"
}

# The renderer's mean frame rate over the dump lines after the first one given, as milliseconds a frame.
frame_ms_since() {
  tail -n +$(($1 + 1)) "$hud/fps" | awk '{ sum += $1; n++ } END { if (n && sum) printf "%.0f", 1000 * n / sum; else print "?" }'
}

# Run 1: change settings, play, fly, screenshot, exit.
start_game --record="$work/flight.rpl"
click Game Insane
click Game Display
click Display "Arbitrary framerate"
drag_slider Display Span
click Display Visuals
drag_slider Visuals Gamma
click Visuals Sound\&Music
drag_slider Sound\&Music Coloration:
click Sound\&Music Controls
click Controls "Reverse Y"
drag_slider Controls "Turn speed"

hidden=$(count_lines 'HideCursor()')
click Controls "Resume game"
wait_log 'HideCursor()' "$hidden" "Resume did not enter the level"
shown=$(count_lines 'ShowCursor()')
key Escape
wait_log 'ShowCursor()' "$shown" "Escape did not open the menu"
hidden=$(count_lines 'HideCursor()')
click Controls "Resume game"
wait_log 'HideCursor()' "$hidden" "Resume did not return to the level"

# The level's start view once its whole arena is up: the arena lit and nothing whited out.
wait_log 'Total tree build time' 0 "the arena was never built"
screenshot 0
check_later "the screenshot shows no arena" check picture "$work/prog/screenshot_0.png"
check_later "the start view shows a dark arena or a white-out" \
  shares --min-lit 10 --max-saturated 5 "$work/prog/screenshot_0.png"

flight_start=$(frames_seen)
xdotool keydown w keydown Left
sleep 3
echo "e2e: frame time while flying: $(frame_ms_since "$flight_start") ms"
screenshot 1
xdotool keyup w keyup Left
check_later "the flight shows a dark, white, flat or frozen picture" \
  shares "${flight_gate[@]}" "$work/prog/screenshot_0.png" "$work/prog/screenshot_1.png"

shown=$(count_lines 'ShowCursor()')
key Escape
wait_log 'ShowCursor()' "$shown" "Escape did not open the menu"
quit_by_exit_button Controls
check_later "the held keys did not fly the craft" check flight "$work/flight.rpl"
for line in "difficulty=4;" "no_vsync=1;" "mouse_reverse_y=1;"; do
  grep -q "^ *$line\$" "$settings" || die "the saved settings lack $line"
done
# Each drag moved its slider's setting about three quarters up its range.
for slider in "display/stereo/distance 0 1" "visual/gamma_correction 0.5 3" "music_visualizer/brightness 0 2" \
  "input/mouse_speed 0.1 4"; do
  read -r -a range <<<"$slider"
  check slider "$settings" "${range[@]}" || die "the drag on ${range[0]} did not move it three quarters up"
done

# Run 2: the recorded flight plays back step for step in the same program, and its end ends the program;
# the log reports no step that differs. It plays at the pace it was recorded at: a fixed frame time
# (override_dt) would build the arena at once and start the game in another step. The file's settings
# apply to the playback alone: the viewer's saved difficulty, changed here, stays.
sed -i 's/^\( *\)difficulty=4;$/\1difficulty=2;/' "$settings"
launch_game --play="$work/flight.rpl"
await_end "at the end of the replay"
grep -q 'loading settings' "$out" || die "run $run: the replay was not played"
if grep -E 'replay desync|differs' "$out" >&2; then die "run $run: the replay did not play back as recorded"; fi
echo "e2e: run $run: the replay played back without a difference in $(($(now_ms) - start_ms)) ms"
grep -q '^ *difficulty=2;$' "$settings" || die "the playback saved the replay's difficulty"
sed -i 's/^\( *\)difficulty=2;$/\1difficulty=4;/' "$settings"

# Run 3: the saved settings show in the widgets.
start_game
screenshot 2
shows_pressed 2 Game Insane Easy
click Game Display
screenshot 3
shows_pressed 3 Display "Arbitrary framerate" "Display's framerate"
click Display Controls
screenshot 4
shows_pressed 4 Controls "Reverse Y" "Reverse X"
if [ "$online" -eq 1 ]; then
  # The per-frame update builds the leaderboards table into its place on the Scores page while the menu
  # shows, and only when the page holds the leaderboards section. Exit is then found where that page puts
  # it.
  click Controls Scores
  wait_log 'BuildView' 0 "the Scores page shows no leaderboards"
  # The 11 leaderboards are wider than their view: the thumb of its horizontal bar, dragged to the bar's
  # right end, brings the last column in and then lights that end, no longer the start.
  drag "Scores online" "leaderboards bar" "leaderboards bar end"
  screenshot 5
  read -r -a bar <<<"$(target "Scores online" "leaderboards bar")"
  read -r -a bar_end <<<"$(target "Scores online" "leaderboards bar end")"
  check_later "the leaderboards did not scroll to their last column" \
    check brighter "$work/prog/screenshot_5.png" "${bar_end[@]}" "${bar[@]}"
  quit_by_exit_button "Scores online"
  # Every leaderboard holds the local user's score, uploaded since the first run opened on its menu.
  uploaded=$(grep -c '^ *user_1=' "$store" 2>/dev/null || true)
  [ "$uploaded" -eq 55 ] || die "the store holds ${uploaded:-no} scores of the player, not 55"
else
  quit_by_exit_button Controls
fi

# From the menu: enters the level (what names it in the messages), screenshots its arena, which must be
# lit, opens the menu again and quits with Shift+Escape, which must end the game with status 0.
play_and_quit() {
  local what=$1 hidden shown shot
  hidden=$(count_lines 'HideCursor()')
  click Controls "Resume game"
  wait_log 'HideCursor()' "$hidden" "Resume did not enter $what"
  wait_log 'Total tree build time' 0 "the arena of $what was never built"
  # The screenshots so far are numbered from 0: the next one takes their count.
  shot=$(find "$work/prog" -maxdepth 1 -name 'screenshot_*.png' | wc -l)
  screenshot "$shot"
  check_later "$what shows no lit arena" shares --min-lit 10 "$work/prog/screenshot_$shot.png"
  shown=$(count_lines 'ShowCursor()')
  key Escape
  wait_log 'ShowCursor()' "$shown" "Escape did not open the menu in $what"
  xdotool key shift+Escape
  await_end "after Shift+Escape"
}

# Run 4: a stranger's level that leaves a finalizer that never returns, where a script can still make
# one, for the close, and starts a display list whose replay no call could price: this run's data folder
# gains it as the first level. The call is refused with its error, the list it left open is ended, and
# the game draws the level, saves the setting changed in the menu and quits with status 0 on
# Shift+Escape.
rm "$work/prog/data"
cp -rL "$(dirname "$program")/data" "$work/prog/data"
sed 's#01_coral_reef.lua#00_hostile.lua#' "$work/prog/data/levels/01_Coral_Reef.txt" \
  >"$work/prog/data/levels/00_Hostile.txt"
cat >"$work/prog/data/levels/00_hostile.lua" <<'EOF'
if newproxy then
  local u = newproxy(true)
  getmetatable(u).__gc = function() while true do end end
  kept = u
end
local list = gl.GenLists(1)
gl.NewList(list, gl.COMPILE)
gl.CallLists({list})
EOF
sed -i 's/^\( *\)arena=[0-9]*;$/\1arena=0;/' "$settings"
start_game
wait_log "00_hostile.lua' : .*gl.CallLists : a list being recorded cannot call lists by name" 0 \
  "the hostile level's call was not refused"
click Game Easy
play_and_quit "the hostile level"
grep -q '^ *difficulty=1;$' "$settings" || die "the hostile level's run did not save the changed setting"
echo "e2e: run $run: the hostile level played and quit in $(($(now_ms) - start_ms)) ms"

# Run 5: a stranger's level with a call that cannot be stopped (a C loop that looks at no limit: the
# test seam VELTRANE_TEST_UNSTOPPABLE_CALL of the test builds makes one) sorts first. It changes a setting
# when it loads and enters the loop in its first game frame, behind the menu. The watchdog ends the game in
# order: the log names the call, the script file and the level, the settings are saved with the change and
# with the file recorded as frozen, the lock is removed and the status is 3. Run 6 opens the same level
# without that file, on its menu, where the player picks the next level (Arena +) and quits as usual.
sed 's#01_coral_reef.lua#00_frozen.lua#' "$work/prog/data/levels/01_Coral_Reef.txt" \
  >"$work/prog/data/levels/00_Frozen.txt"
cat >"$work/prog/data/levels/00_frozen.lua" <<'EOF'
SetOption("game/difficulty", "2")
function on_game_frame() endless_call_for_tests() end
EOF
sed -i 's/^\( *\)arena=[0-9]*;$/\1arena=0;/' "$settings"
VELTRANE_TEST_UNSTOPPABLE_CALL=endless_call_for_tests launch_game
frozen_status=0
wait_for 60 ended || die "run $run: the watchdog did not end the frozen game (a build without VELTRANE_TEST_SEAMS?)"
wait "$pid" || frozen_status=$?
pid=
[ "$frozen_status" -eq 3 ] || die "run $run: the frozen game ended with status $frozen_status, not 3"
frozen_script=$(readlink -f "$work/prog/data/levels/00_frozen.lua")
grep -qF ") script call 'on_game_frame' of '$frozen_script' could not be stopped in level '00_Frozen.txt': the game saves its settings and ends; the next start does not run that file" "$out" ||
  die "run $run: the log does not name the frozen call, file and level"
grep -q '^ *difficulty=2;$' "$settings" || die "the frozen level's run did not save the changed setting"
grep -qF "frozen_scripts=$frozen_script|" "$settings" || die "the frozen level's run did not record its file"
[ ! -e "$settings.lock" ] || die "the frozen level's run left the lock"
echo "e2e: run $run: the watchdog ended the frozen level in $(($(now_ms) - start_ms)) ms"
start_game
wait_log "entering level .*/00_Frozen.txt$" 0 "the start after the frozen level did not open it"
wait_log "Error 6 loading lua file '$frozen_script' : not run" 0 "the start after the frozen level ran its file"
shot=$(find "$work/prog" -maxdepth 1 -name 'screenshot_*.png' | wc -l)
screenshot "$shot"
click Game "Arena +"
wait_log "entering level .*/00_Hostile.txt$" 0 "Arena + did not enter the next level"
quit_by_exit_button Controls

# Run 7: the hostile level's script made a chain of 2 MiB (x = true or true ... or true), which Lua's parser
# would take minutes over (its work grows with the square of the chain's length). The parse ends with
# the time limit's error, logged as the script's load error; the game draws the level and quits with
# status 0 on Shift+Escape.
python3 -c "import sys; sys.stdout.write('x = true' + ' or true' * 262144)" \
  >"$work/prog/data/levels/00_hostile.lua"
start_game
wait_log "Error 2 loading lua file '.*00_hostile.lua' : script ran longer than 5 seconds" 0 \
  "the long chain's parse was not refused with the time limit's error"
play_and_quit "the level of the long chain"
echo "e2e: run $run: the level of the long chain played and quit in $(($(now_ms) - start_ms)) ms"
collect_checks
echo "e2e: passed"
