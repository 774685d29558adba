#!/usr/bin/env bash
# One pass over the accessibility bus, run inside its own session bus by e2e.sh:
#   dbus-run-session -- atspi_pass.sh COMBINATIONS
# on the X display in DISPLAY. Starts the program, runs N = 4 with the keyboard and the
# mouse, and reads the listing and the count field as a screen reader does.
set -euo pipefail
gui=$1
here=$(dirname "$(realpath "$0")")
out=$(mktemp)
app_pid=
trap '[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; rm -f "$out"' EXIT
fail() {
    echo "FAIL (accessibility): $*" >&2
    exit 1
}
poll() { # poll SECONDS COMMAND...
    local tries=$(($1 * 20))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$gui" >/dev/null 2>&1 &
app_pid=$!
window=
shown() { window=$(xdotool search --onlyvisible --name '^Для Ксилы' 2>/dev/null | head -n 1) && [ -n "$window" ]; }
poll 60 shown || fail "the window did not appear"
xdotool windowactivate --sync "$window" 2>/dev/null || true

/usr/bin/python3 "$here/atspi_read.py" tree >"$out" || fail "the program is not on the bus"
grep -qx 'count.name: Число букв' "$out" || fail "the count field's name: $(grep count.name "$out")"
grep -qx 'count.value: 3' "$out" || fail "the count field's value: $(grep count.value "$out")"

# N = 4: the count field, then Go; the save prompt is cancelled.
h=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x//p')
xdotool mousemove --window "$window" 180 $((h - 36 + 19)) click 1
xdotool key ctrl+a
xdotool type --delay 20 4
xdotool mousemove --window "$window" 53 $((h - 36 + 19)) click 1
dialog() { xdotool search --onlyvisible --name '^Хотите сохранить' >/dev/null 2>&1; }
poll 30 dialog || fail "no save prompt after Go"
xdotool key Escape
gone() { ! dialog; }
poll 30 gone || fail "the save prompt did not close"

# Screen readers hear of new lines a quarter of a second apart at the most.
listed() { /usr/bin/python3 "$here/atspi_read.py" tree >"$out" && grep -qx 'listing.lines: 10' "$out"; }
poll 5 listed || true
expect() { grep -qxF "$1" "$out" || fail "expected '$1'; read: $(cat "$out")"; }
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
