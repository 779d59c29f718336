#!/usr/bin/env bash
# zelvora.exe as a user meets it: on a virtual screen (Xvfb) with a window
# manager (openbox), wine's X11 driver and fonts, classic controls (no
# common-controls manifest). The pointer opens and leaves Help and About and
# ends the program with "Çık"; the three windows are photographed, and the
# frames that About and Help ask of the window manager are checked.
# Usage: end_to_end.sh BUILD_DIR  (in the wine prefix of scripts/test-windows,
# whose wineserver must not be running). Screenshots go to BUILD_DIR/screenshots.
set -uo pipefail
build=$1
shots=$build/screenshots
probe=$build/tests/win32/window_probe.exe
mkdir -p "$shots"
work=$(mktemp -d)
pids=()
finish() {
  wineserver -k 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap finish EXIT

failures=0
passed() { echo "end_to_end: passed $*"; }
failed() { echo "end_to_end: FAILED $*"; failures=$((failures + 1)); }
# Polls for up to 20 s.
wait_for() { for _ in $(seq 200); do if "$@"; then return 0; fi; sleep 0.1; done; return 1; }
shows() { wine "$probe" control "$1" >/dev/null 2>&1; }
hidden() { ! shows "$1"; }
click() {
  local at
  at=$(wine "$probe" control "$1" | tr -d '\r') || return 1
  # shellcheck disable=SC2086  # "x y"
  xdotool mousemove $at click 1
}
# The topmost of the program's windows, with the window manager's frame.
photograph() {
  local window
  window=$(xdotool search --onlyvisible --name '^Zelvora$' | tail -n 1)
  import -window "$window" -frame "$shots/$1"
}

# The X11 driver for this run: the window tests ran on the null driver.
wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1
# The display and the window manager keep what they write (openbox its log)
# in a home folder of their own.
mkdir -p "$work/home/.config" "$work/home/.cache" "$work/home/.local/share" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
  XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
wait_for test -s "$work/display" || { failed "the virtual screen did not start"; exit 1; }
export DISPLAY=:$(cat "$work/display")
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

wine "$build/win32/zelvora.exe" >"$work/zelvora.log" 2>&1 &
program=$!
pids+=("$program")
if ! wait_for shows "Çık"; then
  failed "the main window did not open"
  exit 1
fi
# The first press in the comment box, then typing (xdotool types ASCII
# reliably, Turkish letters not).
at=$(wine "$probe" edit - | tr -d '\r')
# shellcheck disable=SC2086  # "x y"
xdotool mousemove $at click 1 type --delay 20 "Arsivlerimin ortak yorumu"
sleep 1
photograph windows-main-window.png && passed "the main window opens and takes a comment" ||
  failed "main window screenshot"

# The frame of the topmost window: a dialog of the main window, whose Motif
# hints offer neither minimise nor maximise (functions 8 and 16, decorations
# 32 and 64).
dialog_frame() {
  local window hints
  window=$(xdotool search --onlyvisible --name '^Zelvora$' | tail -n 1)
  xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || return 1
  xprop -id "$window" WM_TRANSIENT_FOR | grep -q 'window id' || return 1
  hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
  # shellcheck disable=SC2086  # flags functions decorations ...
  set -- $hints
  [ $(($1 & 1)) -eq 1 ] && [ $(($2 & 24)) -eq 0 ] && [ $(($3 & 96)) -eq 0 ]
}

# Opens a secondary window with OPENER, photographs it and leaves it with CLOSER.
visit() {
  local opener=$1 closer=$2 picture=$3 window=$4
  if ! click "$opener" || ! wait_for shows "$closer"; then
    failed "$opener did not open $window"
    return
  fi
  sleep 1
  photograph "$picture"
  if dialog_frame; then
    passed "$window asks for a dialog frame without minimise or maximise"
  else
    failed "$window's frame: $(xprop -id "$(xdotool search --onlyvisible --name '^Zelvora$' |
      tail -n 1)" _NET_WM_WINDOW_TYPE _MOTIF_WM_HINTS WM_TRANSIENT_FOR | tr '\n' ' ')"
  fi
  if click "$closer" && wait_for hidden "$closer"; then
    passed "$opener opens $window and $closer leaves it"
  else
    failed "$closer did not leave $window"
  fi
}
visit "Hakkında" "OK" windows-about-window.png About
visit "Yardım" "Tamam" windows-help-window.png Help

if click "Çık" && wait_for bash -c "! kill -0 $program 2>/dev/null"; then
  passed "Çık ends the program"
else
  failed "Çık did not end the program"
fi
[ "$failures" -eq 0 ]
