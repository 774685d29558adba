#!/usr/bin/env bash
# One pass over the accessibility bus, run inside its own session bus by e2e.sh:
#   dbus-run-session -- atspi_pass.sh COMBINATIONS
# on the X display in DISPLAY. Starts the program, runs N = 4 with the keyboard and the
# mouse, and reads the listing and the count field as a screen reader does.
set -euo pipefail
gui=$1
here=$(dirname "$(realpath "$0")")
out=$(mktemp)
log=$(mktemp)
app_pid=

# fail, alive, now_ms, wait_for, and the program's windows
source "$here/common.sh"

cleanup() {
    local status=$?
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    if [ $status -ne 0 ]; then
        echo "--- at the failure: $(visible_windows)"
        if [ -s "$log" ]; then
            echo "--- the program's output:"
            cat "$log"
        fi
    fi
    rm -f "$out" "$log"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

current_step=
step() {
    current_step="accessibility: $*"
    echo "== $current_step"
}
seen() { echo "; $(visible_windows)"; }

# The tree as the reader reads it, into $out; fails while the program is not on the bus.
read_tree() { /usr/bin/python3 "$here/atspi_read.py" tree >"$out" 2>&1; }
# read_until SECONDS REGEX: reads the tree until a line matches REGEX, for SECONDS at most;
# what was read last stays in $out for the checks to show.
read_until() {
    local deadline=$(($(now_ms) + $1 * 1000))
    until read_tree && grep -qE "$2" "$out"; do
        alive "$app_pid" || fail "the program ended; read last: $(cat "$out")"
        [ "$(now_ms)" -lt "$deadline" ] || return 0
        sleep 0.2
    done
}
expect() { grep -qxF "$1" "$out" || fail "expected '$1'; read: $(cat "$out")"; }

step "starting the program"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$gui" >"$log" 2>&1 &
app_pid=$!
window=
shown() {
    window=$(windows_titled '^Для Ксилы за поцелуй\. :\)\)\)$' | head -n 1)
    [ -n "$window" ]
}
wait_for 60 "the window" shown
wait_for 10 "the window to take the focus" active_is "$window"

step "the count field on the bus"
# The program registers on the bus after its window is shown, and its widgets after that.
read_until 60 '^count\.value: '
grep -q '^count\.value: ' "$out" || fail "the program's count field is not on the bus; read: $(cat "$out")"
expect 'count.name: Число букв'
expect 'count.value: 3'

step "a run on 4 letters, its save cancelled"
h=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x//p')
[ -n "$h" ] || fail "cannot read the window's geometry"
xdotool mousemove --window "$window" 180 $((h - 36 + 19)) click 1
wait_for 10 "the window to have the focus for typing" active_is "$window"
xdotool key ctrl+a
xdotool type --delay 20 4
xdotool mousemove --window "$window" 53 $((h - 36 + 19)) click 1
dialog=
dialog_focused() {
    dialog=$(windows_titled '^Хотите сохранить все комбинации\?$' | head -n 1)
    [ -n "$dialog" ] && active_is "$dialog"
}
wait_for 30 "the save prompt after Go, with the focus" dialog_focused
xdotool key Escape
gone() { [ -z "$(windows_titled '^Хотите сохранить все комбинации\?$')" ]; }
wait_for 30 "the save prompt to close after Escape" gone

step "the listing and the count field as read"
# Screen readers hear of new lines a quarter of a second apart at the most; a busy machine
# takes longer.
read_until 30 '^listing\.lines: 10$'
expect 'listing.role: text'
expect 'listing.name: Комбинации'
expect 'listing.multi_line: True'
expect 'listing.editable: False'
expect 'listing.lines: 10'
expect 'listing.line[0]: (abcd)'
expect 'listing.line[8]: (ab(cd))'
grep -qE '^listing\.line\[9\]: Время работы: [0-9]+:[0-9]+:[0-9]+\.[0-9]+$' "$out" ||
    fail "no report line: $(grep 'line\[9\]' "$out")"
chars=$(sed -n 's/^listing.characters: //p' "$out")
caret=$(sed -n 's/^listing.caret: //p' "$out")
[ -n "$chars" ] && [ "$caret" = "$chars" ] || fail "the caret $caret is not at the end ($chars)"
grep -qE '^listing\.caret_line: Время работы' "$out" || fail "the caret is not on the report line"
expect 'count.value: 4'
echo "accessibility: the listing reads as text of 10 lines, $chars characters, caret at the end"
