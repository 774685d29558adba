#!/usr/bin/env bash
# End to end: the real window on a private X server, driven with real mouse and keyboard
# events as a person would drive it, checked against the command-line companion.
#
#   e2e.sh COMBINATIONS COMBINATIONS_CLI FAULT_SHIM
#
# E2E_SCREENSHOT=FILE also writes a picture of the window after a short run to FILE.
# A tool it needs that is missing fails the test, naming the tool (./dev installs them all).
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 COMBINATIONS COMBINATIONS_CLI FAULT_SHIM" >&2
    exit 2
fi
for tool in Xvfb xdotool openbox wmctrl xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (./dev test installs it)" >&2
        exit 1
    fi
done

# Window titles are matched in bash (common.sh). The script works in C.UTF-8 (built into glibc,
# so on every machine) so that bash matches those titles as characters; the program runs in the
# caller's own locale.
app_lc_all=${LC_ALL-}
export LC_ALL=C.UTF-8

gui=$(realpath "$1")
cli=$(realpath "$2")
shim=$(realpath "$3") # makes chosen system calls fail (tests/support/FaultShim.h)

caption='Для Ксилы за поцелуй. :)))'
caption_regex='^Для Ксилы за поцелуй\. :\)\)\)$'
dialog_regex='^Хотите сохранить все комбинации\?$'
# 3^(25-2): the lines of a whole run on 25 letters, far more than any run here lists.
full25=94143178827

tmp=$(mktemp -d "${TMPDIR:-/tmp}/combinations-e2e.XXXXXX")
xvfb_pid=
wm_pid=
app_pid=

cleanup() {
    local status=$?
    if [ $status -ne 0 ] && [ -n "${DISPLAY:-}" ] && alive "$xvfb_pid"; then
        echo "--- at the failure: $(visible_windows)"
    fi
    for pid in $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $app_pid $wm_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null || true
    done
    if [ $status -ne 0 ] && [ -s "$tmp/app.log" ]; then
        echo "--- the program's output:"
        cat "$tmp/app.log"
    fi
    rm -rf "$tmp"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# fail, alive, now_ms, wait_for, and the program's windows
source "$(dirname "$(realpath "$0")")/common.sh"

current_step=
step() {
    current_step=$*
    echo "== $*"
}
# A wait that timed out shows the windows it saw.
seen() { [ -z "${DISPLAY:-}" ] || echo "; $(visible_windows)"; }

# program_ended SECONDS WHAT: waits for the program to end and reaps it; its exit status goes
# to $status.
program_ended() {
    exited() { ! alive "$app_pid"; }
    wait_for "$1" "$2" exited
    status=0
    wait "$app_pid" || status=$?
    app_pid=
}

# --- The X server and the window manager ----------------------------------------------------

step "starting Xvfb and openbox"
# Xvfb picks a free display number itself and writes it to fd 3 once it accepts connections.
# Without -noreset it would reset whenever its last client left, and refuse a client connecting
# meanwhile: openbox, started while xprop asks for it, could be refused and end.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() {
    alive "$xvfb_pid" || fail "Xvfb ended: $(cat "$tmp/xvfb.log")"
    grep -qE '^[0-9]+$' "$tmp/display"
}
wait_for 30 "Xvfb to start" display_known

DISPLAY=":$(cat "$tmp/display")"
export DISPLAY
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache"
export XDG_RUNTIME_DIR="$tmp/runtime"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

openbox >"$tmp/openbox.log" 2>&1 &
wm_pid=$!
# A window mapped before the window manager has taken over the screen can stay unmapped.
wm_ready() {
    alive "$wm_pid" || fail "openbox ended: $(cat "$tmp/openbox.log")"
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
wait_for 30 "openbox to manage the screen" wm_ready
echo "display $DISPLAY"

# --- Helpers over the windows ---------------------------------------------------------------

height_of() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: [0-9]*x//p'; }

# The visible window with the save dialog's title whose kind matches: "file" (the file
# dialog) or "question" (the overwrite message box, much lower); sets `found`.
find_dialog() {
    local kind=$1 id h
    found=
    for id in $(windows_titled "$dialog_regex"); do
        h=$(height_of "$id")
        [ -n "$h" ] || continue
        if { [ "$kind" = file ] && [ "$h" -ge 200 ]; } ||
            { [ "$kind" = question ] && [ "$h" -lt 200 ]; }; then
            found=$id
            return 0
        fi
    done
    return 1
}
# Waits until that dialog is shown and has the keyboard focus.
wait_dialog() {
    local kind=$1
    dialog_focused() { find_dialog "$kind" && active_is "$found"; }
    wait_for 30 "the save dialog ($kind) to appear with the focus" dialog_focused
}
no_dialog() { [ -z "$(windows_titled "$dialog_regex")" ]; }

# Positions inside the window: the bottom panel is the window's last 36 pixels.
field_x=$((120 + 121 / 2))
go_x=$((16 + 75 / 2))
panel_positions() {
    local h
    h=$(height_of "$window")
    [ -n "$h" ] || fail "cannot read the window's geometry"
    field_y=$((h - 36 + 8 + 22 / 2))
    go_y=$((h - 36 + 7 + 25 / 2))
}

click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# Clicks into the count field, selects its text and types `count`.
enter_count() {
    panel_positions
    click_at "$field_x" "$field_y"
    wait_for 10 "the window to take the focus" active_is "$window"
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
}

press_go() { click_at "$go_x" "$go_y"; }

running() { [[ "$(title_of "$window")" =~ ^[0-9.]+%\ —\ Для\ Ксилы ]]; }
idle_title() { [ "$(title_of "$window")" = "$caption" ]; }

# Types a file name into the focused file dialog and confirms it with Enter.
type_file_name() {
    xdotool type --delay 15 "$1"
    xdotool key Return
}

# The last line of a listing file: the report line in Windows-1251, ending in CR LF.
check_report_line() {
    local file=$1 line
    line=$(tail -n 1 "$file" | iconv -f CP1251 -t UTF-8) || fail "$file: the report line is no Windows-1251"
    line=${line%$'\r'}
    [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$file does not end in CR LF"
    if ! [[ "$line" =~ ^Время\ работы:\ ([0-9]+):([0-9]+):([0-9]+)\.([0-9]+)$ ]]; then
        fail "$file: last line '$line' is no report line"
    fi
    if [ "${BASH_REMATCH[2]}" -ge 60 ] || [ "${BASH_REMATCH[3]}" -ge 60 ] ||
        [ "${BASH_REMATCH[4]}" -ge 1000 ]; then
        fail "$file: report line '$line' out of range"
    fi
}

# --- The program ----------------------------------------------------------------------------

start_program() {
    # On one core, so that a run stopped at once lists megabytes rather than gigabytes.
    # A background job of a script starts with SIGINT ignored; a program started from a
    # terminal has it at its default, as here.
    LC_ALL=$app_lc_all env --default-signal=INT taskset -c 0 "$gui" >>"$tmp/app.log" 2>&1 &
    app_pid=$!
    window_shown() {
        window=$(windows_titled "$caption_regex" | head -n 1)
        [ -n "$window" ]
    }
    wait_for 60 "the window '$caption'" window_shown
    wait_for 10 "the window to take the focus" active_is "$window"
}

step "starting the program"
start_program

step "a run on 7 letters, saved without an extension"
enter_count 7
press_go
wait_dialog file
type_file_name "$tmp/run7"
saved() { [ -f "$tmp/run7.txt" ] && no_dialog; }
wait_for 30 "$tmp/run7.txt to be saved" saved
[ ! -e "$tmp/run7" ] || fail "the file was saved without the default extension"
idle_title || fail "the title after the run is '$(title_of "$window")'"
"$cli" 7 >"$tmp/cli7.txt"
cmp <(head -n -1 "$tmp/run7.txt") <(head -n -1 "$tmp/cli7.txt") ||
    fail "the saved listing differs from combinations-cli 7"
[ "$(wc -l <"$tmp/run7.txt")" -eq 244 ] || fail "run7.txt has $(wc -l <"$tmp/run7.txt") lines, not 3^5 + 1"
check_report_line "$tmp/run7.txt"
cp "$tmp/run7.txt" "$tmp/run7.kept"

step "a run on 5 letters: the overwrite question refused, then the dialog cancelled"
enter_count 5
press_go
wait_dialog file
type_file_name "$tmp/run7.txt"
wait_dialog question
xdotool key Escape # "Нет", the default
wait_dialog file
xdotool key Escape
wait_for 30 "the save dialog to close" no_dialog
cmp "$tmp/run7.txt" "$tmp/run7.kept" || fail "a refused overwrite changed the file"
wait_for 10 "the window to take the focus back" active_is "$window"

if command -v import >/dev/null; then
    # The frame the window manager put around the window, so the picture shows the title.
    frame=$window
    if command -v xwininfo >/dev/null; then
        root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
        while parent=$(xwininfo -tree -id "$frame" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
            [ -n "$parent" ] && [ "$parent" != "$root" ]; do
            frame=$parent
        done
    fi
    import -window "$frame" "$tmp/screenshot.png" || fail "import could not take the screenshot"
    [ -s "$tmp/screenshot.png" ] || fail "the screenshot is empty"
    if [ -n "${E2E_SCREENSHOT:-}" ]; then
        cp "$tmp/screenshot.png" "$E2E_SCREENSHOT"
        echo "screenshot: $E2E_SCREENSHOT"
    fi
elif [ -n "${E2E_SCREENSHOT:-}" ]; then
    fail "E2E_SCREENSHOT is set but ImageMagick's import is not installed"
fi

step "a run on 25 letters stopped with Escape at once, saved over an existing file"
printf 'old\r\n' >"$tmp/stopped.txt"
enter_count 25
panel_positions
# Escape right after the press, so that the listing to save stays small.
xdotool mousemove --window "$window" "$go_x" "$go_y" click 1 key Escape
wait_dialog file
idle_title || fail "the title with the save dialog open is '$(title_of "$window")'"
type_file_name "$tmp/stopped"
wait_dialog question
xdotool key Tab space # to "Да" and press it
replaced() { ! cmp -s "$tmp/stopped.txt" <(printf 'old\r\n') && no_dialog; }
wait_for 120 "the stopped listing to replace $tmp/stopped.txt" replaced
lines=$(wc -l <"$tmp/stopped.txt")
echo "the stopped run listed $((lines - 1)) of $full25 lines"
if [ "$lines" -lt 2 ] || [ "$lines" -ge $((full25 / 10)) ]; then
    fail "the stopped listing has $lines lines; a stopped run should end far before $full25"
fi
check_report_line "$tmp/stopped.txt"
cmp <(head -n -1 "$tmp/stopped.txt") <("$cli" 25 | head -n $((lines - 1))) ||
    fail "the stopped listing is not the start of combinations-cli 25"
rm -f "$tmp/stopped.txt"

step "closing the window during a run on 25 letters"
enter_count 25
press_go
wait_for 60 "the progress in the title" running
wait_for 10 "the window to have the focus for Alt+F4" active_is "$window"
xdotool key alt+F4 # openbox: close the active window
wait_dialog file
xdotool key Escape
program_ended 10 "the program to exit after the dialog was cancelled"
[ "$status" -eq 0 ] || fail "the program exited with status $status"
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$tmp/app.log"; then
    fail "the sanitizers reported a fault"
fi
# With no session bus, the program starts none of its own for the display (D-Bus's autolaunch,
# which needs dbus-x11's dbus-launch, would leave a dbus-daemon and ~/.dbus/ behind). Such a
# daemon has the program's display and home; one of another test's, left over from a display
# since ended whose number this one got again, has another home.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    [ ! -e "$HOME/.dbus" ] || fail "the program started a session bus of its own: $HOME/.dbus"
    for pid in $(pgrep -x dbus-daemon || true); do
        environment=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null) || continue
        if grep -qx "DISPLAY=$DISPLAY" <<<"$environment" && grep -qxF "HOME=$HOME" <<<"$environment"; then
            fail "a dbus-daemon for $DISPLAY outlived the program (pid $pid)"
        fi
    done
fi

# --- A save owns the window ----------------------------------------------------------------

# Slow writes make a save of 588 MB last seconds, and a slow sync adds 1.5 s at its end, so that
# a save is still running when it is checked on a busy machine. Clicks on Go meanwhile are
# dropped, not replayed once the save has ended; the main window's close button (a close request
# from the window manager) is answered once the save has ended.
progress_shown() { [ -n "$(windows_titled '^Сохранение$')" ]; }
no_progress() { [ -z "$(windows_titled '^Сохранение$')" ]; }
save_slowly() {
    printf 'old\r\n' >"$tmp/owned.txt"
    enter_count 17
    press_go
    wait_dialog file
    type_file_name "$tmp/owned.txt"
    wait_dialog question
    xdotool key Tab space # to "Да" and press it
    wait_for 30 "the save's progress dialog" progress_shown
}
step "Go clicked during a save"
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD=$shim \
    COMBINATIONS_FAULTS=slowwrite,slowsync start_program
save_slowly
panel_positions
click_at "$go_x" "$go_y"
click_at "$go_x" "$go_y"
wait_for 120 "the save to end" no_progress
sleep 1
no_dialog || fail "a click on Go during the save started a run after it"
idle_title || fail "the title after the save is '$(title_of "$window")'"
cmp -s <(head -n -1 "$tmp/owned.txt") <("$cli" 17 | head -n -1) || fail "the save did not write the listing"

step "the main window's close button during a save"
save_slowly
closed_at=$(now_ms)
wmctrl -i -c "$window"
sleep 0.5
progress_shown || fail "closing the main window ended the save's progress dialog$(seen)"
program_ended 120 "the program to end after the save"
echo "ended $(($(now_ms) - closed_at)) ms after the close request"
[ "$status" -eq 0 ] || fail "the program closed during a save ended with status $status"
[ "$(head -n 1 "$tmp/owned.txt")" = $'(abcdefghijklmnopq)\r' ] || fail "the save before the close was lost: $(head -c 40 "$tmp/owned.txt" | od -c | head -3)"
check_report_line "$tmp/owned.txt"
rm -f "$tmp/owned.txt"

# --- Signals during a save -----------------------------------------------------------------

# Where the file system has no unnamed temporary files (the shim refuses O_TMPFILE), a named one
# stands beside the target while the save writes. TERM, INT and HUP end the program at once,
# without a prompt, by the signal itself; the named file goes and the old file stays as it was.
for signal in TERM INT HUP; do
    step "SIG$signal during a save beside a named temporary file"
    mkdir -p "$tmp/signal"
    printf 'old\r\n' >"$tmp/signal/listing.txt"
    # The sanitizers' runtime wants to come first; the shim only wraps a few calls.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD=$shim \
        COMBINATIONS_FAULTS=tmpfile,slowwrite start_program
    enter_count 17
    press_go
    wait_dialog file
    type_file_name "$tmp/signal/listing.txt"
    wait_dialog question
    xdotool key Tab space # to "Да" and press it
    named_temporary() { compgen -G "$tmp/signal/.cmb*" >/dev/null; }
    wait_for 60 "the save's named temporary file" named_temporary
    kill -s "$signal" "$app_pid"
    # Ending waits for the disk to finish what it already took of the temporary file, which
    # takes long on a busy disk.
    killed_at=$(now_ms)
    program_ended 120 "the program to end on SIG$signal"
    echo "ended $(($(now_ms) - killed_at)) ms after the signal"
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
        fail "SIG$signal during a save: the program ended with status $status"
    left=$(ls -A "$tmp/signal")
    [ "$left" = listing.txt ] || fail "SIG$signal during a save left: $left"
    cmp -s "$tmp/signal/listing.txt" <(printf 'old\r\n') || fail "SIG$signal during a save changed the old file"
done

# --- Over the accessibility bus -------------------------------------------------------------

# A fresh program on its own session bus, read as a screen reader reads it (atspi_pass.sh).
accessibility_pass() {
    step "the listing and the count field over the accessibility bus"
    command -v dbus-run-session >/dev/null ||
        fail "dbus-run-session is not installed (package dbus; ./dev test installs it)"
    [ -x /usr/libexec/at-spi-bus-launcher ] ||
        fail "at-spi-bus-launcher is not installed (package at-spi2-core; ./dev test installs it)"
    /usr/bin/python3 -c 'import pyatspi' ||
        fail "python3 cannot import pyatspi (package python3-pyatspi; ./dev test installs it)"
    timeout 180 dbus-run-session -- bash "$(dirname "$0")/atspi_pass.sh" "$gui" ||
        fail "the pass over the accessibility bus"
}
accessibility_pass

echo "PASS"
