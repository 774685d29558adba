#!/usr/bin/env bash
# The window as a blind user meets it: Orca, the screen reader, reads it on a private X server,
# with its own session bus and accessibility bus, and speaks through speech-dispatcher into a
# file. The window is driven with the keyboard alone, and every task checks what Orca said.
#
#   orca.sh COMBINATIONS COMBINATIONS_CLI
#
# ORCA_E2E_KEEP=DIR keeps Orca's log, the spoken file and the program's output in DIR.
# Needs Xvfb, openbox, xdotool, dbus-run-session, at-spi2-core, orca and speech-dispatcher;
# without one of them it fails and says which.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 COMBINATIONS COMBINATIONS_CLI" >&2
    exit 2
fi
here=$(dirname "$(realpath "$0")")
export LC_ALL=C.UTF-8 # the titles and lines are matched as characters

# --- Outside the session bus: the tools, the X server, the window manager --------------------

if [ -z "${ORCA_E2E_SESSION:-}" ]; then
    missing=()
    for tool in Xvfb openbox xdotool xprop dbus-run-session orca speech-dispatcher; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi2-core)
    [ -x /usr/lib/speech-dispatcher-modules/sd_generic ] || missing+=("speech-dispatcher's sd_generic")
    /usr/bin/python3 -c 'import pyatspi, speechd' 2>/dev/null || missing+=("python3-pyatspi and python3-speechd")
    if [ ${#missing[@]} -gt 0 ]; then
        echo "FAIL: the screen reader test needs: ${missing[*]} (./dev test installs them)" >&2
        exit 1
    fi
    # `orca --replace` ends every other Orca of this user: a screen reader someone is using is
    # not ours to end, nor another run's of this test (still its script's child). One left
    # behind by an earlier run of this test is.
    for pid in $(pgrep -u "$(id -u)" -x orca || true); do
        grep -q '^State:[[:space:]]*Z' "/proc/$pid/status" 2>/dev/null && continue # ended
        parent=$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
        if [ -n "$parent" ] && tr '\0' ' ' <"/proc/$parent/cmdline" 2>/dev/null | grep -q 'orca\.sh'; then
            echo "FAIL: another run of this test goes on for this user (its Orca is pid $pid)," \
                "and this run's Orca would end it; run them one at a time, or as different users" >&2
            exit 1
        fi
        if ! tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'combinations-orca\.'; then
            echo "FAIL: Orca runs for this user (pid $pid), and the test's Orca would end it;" \
                "run the test as another user, or once that Orca is closed" >&2
            exit 1
        fi
    done
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/combinations-orca.XXXXXX")
    xvfb_pid=
    wm_pid=
    cleanup() {
        local status=$?
        for pid in $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
        for pid in $wm_pid $xvfb_pid; do wait "$pid" 2>/dev/null || true; done
        if [ -n "${ORCA_E2E_KEEP:-}" ]; then
            mkdir -p "$ORCA_E2E_KEEP"
            cp -r "$tmp"/*.log "$tmp"/spoken.txt "$ORCA_E2E_KEEP"/ 2>/dev/null || true
        fi
        rm -rf "$tmp"
        exit $status
    }
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    # -noreset: a server that resets when its last client leaves refuses a client connecting
    # meanwhile, as openbox may while xprop asks for it.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 600); do
        grep -qE '^[0-9]+$' "$tmp/display" && break
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "FAIL: Xvfb ended: $(cat "$tmp/xvfb.log")" >&2; exit 1; }
        sleep 0.05
    done
    grep -qE '^[0-9]+$' "$tmp/display" || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(cat "$tmp/display")"
    export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache"
    export XDG_DATA_HOME="$tmp/home/.local/share" XDG_RUNTIME_DIR="$tmp/runtime"
    unset WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    openbox >"$tmp/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 600); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
    status=0
    ORCA_E2E_SESSION=$tmp timeout 420 dbus-run-session -- bash "$0" "$@" || status=$?
    [ $status -eq 0 ] || echo "FAIL: the screen reader test (status $status)" >&2
    exit $status
fi

# --- Inside the session bus: speech, Orca, the program ---------------------------------------

tmp=$ORCA_E2E_SESSION
gui=$(realpath "$1")
cli=$(realpath "$2")
log=$tmp/orca.log
spoken=$tmp/spoken.txt
speechd_pid=
orca_pid=
app_pid=

cleanup() {
    local status=$?
    for pid in $app_pid $orca_pid $speechd_pid; do kill "$pid" 2>/dev/null || true; done
    for pid in $app_pid $orca_pid $speechd_pid; do wait "$pid" 2>/dev/null || true; done
    if [ $status -ne 0 ]; then
        echo "--- what Orca said:"
        said_since 0 | tail -n 60
        echo "--- the program's output:"
        tail -n 30 "$tmp/app.log" 2>/dev/null || true
    fi
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# fail, alive, now_ms
source "$here/common.sh"

# Orca's utterances from line $1 of its log on, one a line.
said_since() {
    tail -n +"$(($1 + 1))" "$log" 2>/dev/null |
        sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)'[ ]*{.*$/\1/p; s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)'$/\1/p"
}
mark() { wc -l <"$log"; }

# What Orca says of the Go button: its name and its role, "push button" up to Orca 43
# (Debian 12), "button" from Orca 48 (Debian 13) on.
go_button='^Go (push )?button\.$'
# Of the count field: its name, its value and its role; Orca 48 says the role before the value.
count_field() { echo "^Число букв ($1 spin button|spin button $1)\.\$"; }

# The waits here (wait_for) are on Orca: they fail at once when it ends.
ended() {
    if [ -n "${orca_pid:-}" ] && ! alive "$orca_pid"; then
        # An Orca started meanwhile by this user with --replace ends ours without a word.
        local others
        others=$(pgrep -u "$(id -u)" -x orca | grep -vx "$orca_pid" | tr '\n' ' ' || true)
        echo "Orca ended (${others:+another Orca of this user started, pid $others; }$(tail -n 5 "$tmp/orca.out"))"
    fi
}
# Not grep -q below: its early exit would fail the pipe (pipefail) while the log is read.
said_matching() { said_since "$1" | grep -E -- "$2" >/dev/null; }
said_holding() { said_since "$1" | grep -F -- "$2" >/dev/null; }
spoken_matching() { tail -n +"$(($1 + 1))" "$spoken" | grep -E -- "$2" >/dev/null; }

# Orca's major version: 43 on Debian 12, 48 on Debian 13.
orca_major=0
[[ "$(orca --version 2>/dev/null || true)" =~ ([0-9]+) ]] && orca_major=${BASH_REMATCH[1]}

# said_within SECONDS MARK REGEX: whether Orca says something matching REGEX after MARK
# within SECONDS.
said_within() {
    local deadline=$(($(now_ms) + $1 * 1000))
    until said_matching "$2" "$3"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# heard MARK SECONDS REGEX: waits until Orca says something matching REGEX after MARK.
heard() { wait_for "$2" "Orca to say /$3/" said_matching "$1" "$3"; }

# spoke MARK SECONDS REGEX: waits until speech-dispatcher speaks a line matching REGEX after
# line MARK of the spoken file (say-all goes to speech-dispatcher without Orca's log lines).
spoke() { wait_for "$2" "speech-dispatcher to speak /$3/" spoken_matching "$1" "$3"; }

# read_first MARK SECONDS LINE LISTING: waits until Orca says something holding LINE, a line of
# the listing in the file LISTING, after MARK; fails if it said another of its lines first.
read_first() {
    local from=$1 line=$3 listing=$4
    wait_for "$2" "Orca to say the line $line" said_holding "$from" "$line"
    # The listing's other lines, but those that LINE holds.
    awk -v l="$line" '$0 != l && index(l, $0) == 0' "$listing" >"$tmp/others.txt"
    local other
    other=$(said_since "$from" | awk -v l="$line" 'index($0, l) { exit } { print }' |
        grep -F -f "$tmp/others.txt" | head -n 1 || true)
    [ -z "$other" ] || fail "Orca said another line of the listing before $line: $other"
}

# quiet SECONDS: waits until Orca has said nothing for SECONDS (at most 10 s).
quiet() {
    local lines
    for _ in $(seq 100); do
        lines=$(mark)
        sleep "$1"
        [ "$(mark)" -eq "$lines" ] && return 0
    done
}

# orca_idle: waits (10 s at most) until Orca has finished handling an event or a key and
# started on no other: its log ends with the end marker of what it handled.
orca_idle() {
    for _ in $(seq 500); do
        tail -n 20 "$log" | grep -av '^[[:space:]]*$' | tail -n 1 | grep -aq '^^^^^^ PROCESS .* ^^^^^$' && return 0
        sleep 0.02
    done
}

# spoke_listing_line LINE: whether speech-dispatcher spoke a line of the listing of 5 (in
# $listing) after line LINE of the spoken file.
# (Orca 48 says the first review line twice over, "(abcde) (abcde)": a line holding one is taken.)
spoke_listing_line() { tail -n +"$(($1 + 1))" "$spoken" | grep -F -f "$listing" >/dev/null; }

# task NAME: starts a task; `report` prints what Orca said during it.
task_name=
task_mark=0
task() {
    task_name=$1
    task_mark=$(mark)
    echo "== $task_name"
}
report() {
    said_since "$task_mark" | sed 's/^/   said: /'
}

key() { xdotool key --delay 60 "$@"; }

# speech-dispatcher with the generic module, each utterance appended to $spoken; no sound
# device: ALSA's null device.
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher/modules" "$tmp/speechd"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
LogLevel 3
AddModule "generic" "sd_generic" "generic.conf"
DefaultModule generic
DefaultLanguage "en"
AudioOutputMethod "alsa"
EOF
# Orca 48 asks for the C locale's language, "c": without its charset the module would write
# Cyrillic as "?".
cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/generic.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >> $spoken"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "ru" "ru" "utf-8"
GenericLanguage "c" "en" "utf-8"
AddVoice "en" "MALE1" "default"
AddVoice "ru" "MALE1" "default"
EOF
: >"$spoken"
speech-dispatcher --run-single --timeout 0 --log-dir "$tmp/speechd" >"$tmp/speechd.log" 2>&1 &
speechd_pid=$!
for _ in $(seq 200); do
    [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] && break
    alive "$speechd_pid" || fail "speech-dispatcher ended: $(cat "$tmp/speechd.log")"
    sleep 0.05
done

# Orca's settings live in memory: nothing is written to a configuration.
export GSETTINGS_BACKEND=memory
: >"$log"
# Orca writes its log through a buffer, so its last lines would wait for more; this is read
# while Orca runs, so the log is opened line-buffered.
mkdir -p "$tmp/python"
cat >"$tmp/python/sitecustomize.py" <<'EOF'
import builtins
import os

_open = builtins.open


def _open_log_line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if buffering == -1 and "w" in mode and str(file) == os.environ.get("ORCA_E2E_LOG"):
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)


builtins.open = _open_log_line_buffered
EOF
ORCA_E2E_LOG=$log PYTHONPATH=$tmp/python orca --replace --debug-file="$log" >"$tmp/orca.out" 2>&1 &
orca_pid=$!
heard 0 60 '^Screen reader on\.$'

task "starting the program and Tab round the window"
# Qt offers its accessibility when a screen reader runs; this makes it so at once.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$gui" >"$tmp/app.log" 2>&1 &
app_pid=$!
heard "$task_mark" 60 "$go_button"
key Tab
heard "$task_mark" 10 "$(count_field 3)"
key Tab
heard "$task_mark" 10 '^Комбинации read only text\.$'
m=$(mark)
key Tab
heard "$m" 10 "$go_button"
report

# count N: from the Go button, into the count field, N typed over its text, back to Go.
count() {
    key Tab ctrl+a
    xdotool type --delay 60 "$1"
    key shift+Tab
    quiet 0.5
}
# Waits until the save prompt has the focus.
prompt_regex='Хотите сохранить все комбинации\?'
prompted() { heard "$1" "$2" "$prompt_regex"; }

# listing_of N [SECONDS]: from the listing, N letters run with Go (the save prompt within
# SECONDS, 60 by default), the prompt cancelled, and back into the listing.
listing_of() {
    key shift+Tab shift+Tab # to Go
    quiet 0.5
    count "$1"
    key space
    prompted "$task_mark" "${2:-60}"
    quiet 0.5
    local m
    m=$(mark)
    key Escape
    heard "$m" 10 "$go_button"
    m=$(mark)
    key Tab Tab
    heard "$m" 10 '^Комбинации read only text\.$'
    quiet 0.5
}


task "N = 4: Go, the save prompt cancelled, into the listing"
count 4
key space
prompted "$task_mark" 60
quiet 0.5
m=$(mark)
key Escape
heard "$m" 10 "$go_button"
key Tab Tab
heard "$task_mark" 10 '^Комбинации read only text\.$'
quiet 0.5
report

task "Ctrl+Home, Down, End, Home, say-all"
key ctrl+Home
heard "$task_mark" 10 '^\(abcd\)$'
m=$(mark)
key Down
heard "$m" 10 '^\(\(ab\)cd\)$'
m=$(mark)
key End
quiet 0.5
key Home
quiet 0.5
s=$(wc -l <"$spoken")
key KP_Add # say all, from the caret to the end
spoke "$s" 20 '^Время работы: [0-9]+:[0-9]+:[0-9]+\.[0-9]+'
tail -n +"$((s + 1))" "$spoken" | grep -xF '(ab(cd))' >/dev/null || fail "say-all did not read the line (ab(cd))"
quiet 0.5
report
tail -n +"$((s + 1))" "$spoken" | grep -v '^$' | sed 's/^/   say-all spoke: /'

task "N = 10: say-all from line 6,000 reads every line to the report line"
listing_of 10
from=6000
m=$(mark)
key ctrl+g
heard "$m" 10 '^Номер строки \(от 1 до [^)]+\):( text\.)?$'
quiet 0.5
xdotool type --delay 60 "$from"
quiet 0.5
m=$(mark)
key Return
heard "$m" 10 '^\(.*\)$'
quiet 0.5
s=$(wc -l <"$spoken")
start=$(now_ms)
key KP_Add # say all: the 562 lines from the caret's on, past the old text window of 70
# speech-dispatcher's generic module now and then never reports an utterance's end, and Orca's
# say-all waits for it for good. Say-all stalled so is started again, three times at most: it
# goes on from the caret, the line it stalled on (read again; the check takes it once).
report_regex='^Время работы: [0-9]+:[0-9]+:[0-9]+\.[0-9]+'
for _ in 1 2 3; do
    spoken_matching "$s" "$report_regex" && break
    lines=-1
    until [ "$(wc -l <"$spoken")" -eq "$lines" ] || spoken_matching "$s" "$report_regex"; do
        lines=$(wc -l <"$spoken")
        sleep 5
    done
    spoken_matching "$s" "$report_regex" && break
    echo "   (say-all stalled after $(tail -n 1 "$spoken"); started again)"
    key KP_Add
done
spoke "$s" 60 "$report_regex"
"$cli" 10 | tr -d '\r' | sed -n "$from,\$p" | head -n -1 >"$tmp/expected.txt"
tail -n +"$((s + 1))" "$spoken" >"$tmp/read.txt"
result=$(/usr/bin/python3 "$here/read_in_order.py" "$tmp/read.txt" "$tmp/expected.txt") ||
    fail "say-all: $result"
echo "   $result, in $(($(now_ms) - start)) ms"
quiet 0.5

task "N = 20: every Page Up and every Up speaks a line"
listing_of 20 120
quiet 0.5
line_regex='t\)+$' # a line of 20 letters ends in "t)", Orca may count the repeated brackets
for press in Prior Prior Prior Prior Prior Prior Prior Prior Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up; do
    m=$(mark)
    key "$press"
    heard "$m" 10 "$line_regex"
    quiet 0.3
done
report

task "N = 26: the progress is heard, the title on request, and Escape stops the run"
key shift+Tab shift+Tab
quiet 0.5
# 26 letters: a run of some minutes on every core, well past the minute that the waits below
# may take (25 letters end in under a minute on 15 cores).
count 26
m=$(mark)
key space
# Orca announces a progress bar every 10 s at most; the first value at once.
heard "$m" 15 '^[0-9]+ percent\.$'
# The next one 10 s on; Orca 48 speaks the window's title as it changes besides, which can
# hold its announcement back a while.
m=$(mark)
heard "$m" 30 '^[0-9]+ percent\.$'
m=$(mark)
# The program hands each key to Orca and waits 100 ms for its answer; a key that Orca is too
# busy to answer goes to the program. So the chord is pressed when Orca has just finished
# with an event, as a person presses it after the last announcement.
app_lines=$(wc -l <"$tmp/app.log")
orca_idle
if [ "$orca_major" -le 43 ]; then
    xdotool keydown KP_Insert key KP_Enter keyup KP_Insert # Orca+KP_Enter: the title
fi
# Orca 48 speaks the title as it changes, unasked; the chord there could leave Orca keeping
# the keys that follow (Escape among them) for itself.
heard "$m" 10 'Для Ксилы за поцелуй'
sleep 1
title=$(xdotool getactivewindow getwindowname 2>/dev/null || true)
if [[ "$title" =~ %\ —\ Для\ Ксилы ]]; then
    key Escape # stops the run
    # Orca 48 at times keeps the Escape that follows the chord for itself: it is pressed
    # again, twice at most, while no save prompt came.
    for _ in 1 2; do
        said_within 20 "$m" "$prompt_regex" && break
        key Escape
    done
elif tail -n +"$((app_lines + 1))" "$tmp/app.log" | grep -q 'QSpiApplication::keyEventError'; then
    # Orca answered the chord later than Qt waits for it (100 ms), and Qt handed its keys to
    # the window as well: Enter pressed the focused Stop. That is Qt's rule on a busy
    # machine, and what it says in the program's output; the run has ended all the same.
    echo "   (Orca answered after Qt's 100 ms: Qt gave the chord's Enter to the window too)"
else
    fail "the run did not go on after Orca+KP_Enter (title '$title')"
fi
prompted "$m" 60
quiet 0.5
m=$(mark)
key Escape
heard "$m" 10 "$go_button"
report

task "N = 26: Up and Down in the listing are spoken during the run"
count 26
m=$(mark)
key space
heard "$m" 15 '^[0-9]+ percent\.$'
m=$(mark)
key Tab Tab
heard "$m" 10 '^Комбинации read only text\.$'
# Orca's log grows all through a run: a second's pause, not quiet, before the keys.
sleep 1
# A line of 26 letters ends in "z)"; Orca counts four or more brackets ("z 4 right paren
# characters", Orca 48 "z 4 ) characters").
line26='z(\)+| [0-9]+ (right paren|\)) characters)$'
run_ms=()
for press in Up Up Up Down Up; do
    m=$(mark)
    app_lines=$(wc -l <"$tmp/app.log")
    start=$(now_ms)
    key "$press"
    # On a busy machine Orca may answer a key later than Qt waits for it (100 ms); Qt then
    # may give the late answer to the next key, which is lost (its output says
    # "keyEventError" or "no queued key"). A key not answered is pressed again, twice at
    # most: a listing that never answers still fails.
    for _ in 1 2; do
        said_within 5 "$m" "$line26" && break
        echo "   ($press unanswered; Qt: $(tail -n +"$((app_lines + 1))" "$tmp/app.log" |
            grep -c 'keyEventError\|no queued key' || true) key errors; pressed again)"
        m=$(mark)
        key "$press"
    done
    heard "$m" 10 "$line26"
    run_ms+=($(($(now_ms) - start)))
    sleep 0.3
done
key Escape # stops the run
prompted "$task_mark" 60
quiet 0.5
m=$(mark)
key Escape
heard "$m" 10 '^Комбинации read only text\.'
quiet 0.5
idle_ms=()
for press in Up Up Up Down Up; do
    m=$(mark)
    start=$(now_ms)
    key "$press"
    heard "$m" 10 "$line26"
    idle_ms+=($(($(now_ms) - start)))
    quiet 0.3
done
echo "   a line spoken after its key (ms), during the run: ${run_ms[*]}; idle: ${idle_ms[*]}"
key shift+Tab shift+Tab
quiet 0.5
report

task "a save done with the keyboard alone"
count 5
key space
prompted "$task_mark" 60
quiet 0.5
xdotool type --delay 60 "$tmp/run5"
key Return
saved() { [ -s "$tmp/run5.txt" ] && cmp -s <(head -n -1 "$tmp/run5.txt") <("$cli" 5 | head -n -1); }
for _ in $(seq 200); do saved && break; sleep 0.1; done
saved || fail "the listing was not saved as $tmp/run5.txt, or differs from combinations-cli 5"
heard "$task_mark" 10 "$go_button"
quiet 0.5
report

# The listing of N = 5 is shown; its lines as the companion prints them.
listing=$tmp/listing5.txt
"$cli" 5 | tr -d '\r' >"$listing"

task "Ctrl+G, a line number, Enter: the line is read"
target=12
key ctrl+g
# Orca 48 names the field once, as its dialog becomes active: as the object it already had, it
# leaves out the role ("text") then, and says the selected number after the name.
heard "$task_mark" 10 '^Номер строки \(от 1 до [0-9]+\):( text\.)?$'
quiet 0.5
xdotool type --delay 60 "$target"
quiet 0.5
m=$(mark)
key Return
read_first "$m" 10 "$(sed -n "${target}p" "$listing")" "$listing"
quiet 0.5
report

task "Ctrl+F, a whole line, Enter: the found line is read"
# A line a few lines below the caret, found from there: the first line from the caret's on
# that holds it.
needle=$(sed -n "$((target + 3))p" "$listing")
found=$(awk -v from="$target" -v n="$needle" 'NR >= from && index($0, n) { print; exit }' "$listing")
key ctrl+f
heard "$task_mark" 10 '^Что искать: text\.$'
quiet 0.5
xdotool type --delay 60 "$needle"
quiet 0.5
m=$(mark)
key Return
read_first "$m" 10 "$found" "$listing"
quiet 0.5
report

task "the count field: End, Ctrl+Left says the word, and the window still answers"
# From the listing back to the count field, which holds 5.
m=$(mark)
key shift+Tab
heard "$m" 10 "$(count_field 5)"
quiet 0.5
key End
quiet 0.5
m=$(mark)
key ctrl+Left # Orca asks for the word at the caret, at the end of the text
heard "$m" 10 '^5$'
quiet 0.5
m=$(mark)
key Tab
heard "$m" 10 '^Комбинации'
quiet 0.5
report

task "Ctrl+Right in the listing says each word it passes"
key ctrl+Home Down # "((ab)cde)"
quiet 0.5
key Right Right # before "a"
quiet 0.5
for word in 'ab' '\)|right paren' 'cde'; do
    m=$(mark)
    key ctrl+Right
    heard "$m" 10 "^($word)$"
    quiet 0.3
done
report

task "Shift+F10 opens the listing's context menu"
# Qt's menus, opened by a key as by the mouse, have no item chosen: Down takes the first
# enabled one (with nothing selected, "Выделить всё").
key shift+F10
quiet 0.5
m=$(mark)
key Down
heard "$m" 10 '^Выделить всё'
quiet 0.5
m=$(mark)
key Escape
heard "$m" 10 'Комбинации|cde'
quiet 0.5
report

task "Ctrl+G, 0, Enter: the refusal's reason is heard"
key ctrl+g
heard "$task_mark" 10 '^Номер строки \(от 1 до [0-9]+\):( text\.)?$'
quiet 0.5
xdotool type --delay 60 0
quiet 0.5
m=$(mark)
key Return
heard "$m" 10 'Нет строки «0»: введите номер от 1 до [0-9]+\.'
quiet 0.5
m=$(mark)
key Escape
heard "$m" 10 '^Комбинации read only text\.$'
quiet 0.5
report

task "Ctrl+F for the first line from further down: the wrap is heard"
key ctrl+f
heard "$task_mark" 10 '^Что искать: text\.$'
quiet 0.5
key ctrl+a
xdotool type --delay 60 "$(head -n 1 "$listing")"
quiet 0.5
m=$(mark)
key Return
heard "$m" 10 'Поиск продолжен с начала листинга\.'
quiet 0.5
report

task "Ctrl+C on the found line, then Ctrl+A: both are told"
m=$(mark)
key ctrl+c
heard "$m" 10 '^Copied selection to clipboard\.$'
quiet 0.5
m=$(mark)
key ctrl+a
heard "$m" 10 'entire document selected'
quiet 0.5
report

task "flat review reads the lines in view"
# The keypad's keys are Orca's review keys with Num Lock off, as the X server starts: KP_8 is
# KP_Up then, KP_9 KP_Prior (xdotool would turn Num Lock on to type KP_8 itself).
# Orca reads the review line to speech-dispatcher without a line of its log. The listing's
# scroll bar, as tall as the listing, is a review line of its own after the first line.
# Orca 48 starts the review where the caret is, Orca 43 at the top: the caret goes there.
key ctrl+Home
quiet 0.5
s=$(wc -l <"$spoken")
key KP_Up # KP_8: the line
wait_for 10 "speech-dispatcher to speak a line of the listing after KP_8" spoke_listing_line "$s"
first=$(tail -n +"$((s + 1))" "$spoken" | grep -F -f "$listing" | head -n 1)
echo "   KP_8: $first"
quiet 0.3
next=
for _ in 1 2; do # the line below
    s=$(wc -l <"$spoken")
    key KP_Prior # KP_9
    wait_for 10 "speech-dispatcher to speak after KP_9" spoken_matching "$s" '.'
    quiet 0.3
    next=$(tail -n +"$((s + 1))" "$spoken" | grep -F -f "$listing" | head -n 1 || true)
    [ -n "$next" ] && break
done
[ -n "$next" ] && [ "$next" != "$first" ] || fail "flat review's next line is not a line of the listing"
echo "   KP_9: $next"
report

task "N = 12: Find, then F3: what is unselected is the old match"
listing_of 12
key ctrl+Home
quiet 0.5
m=$(mark)
key ctrl+f
heard "$m" 10 '^Что искать: text\.$'
quiet 0.5
key ctrl+a
xdotool type --delay 60 '((ab)c'
quiet 0.5
m=$(mark)
key Return
heard "$m" 10 '\(\(ab\)c'
quiet 0.5
# Matches far apart: the text window that readers read moves with some of them. (Orca 48
# does not present a selection that changes for a key it does not know, F3 among them.)
for _ in 1 2 3 4; do
    m=$(mark)
    key F3
    if [ "$orca_major" -le 43 ]; then
        heard "$m" 10 '\(\(ab\)c|selected'
    fi
    quiet 0.5
done
# Orca says what was unselected, then "unselected"; or, where the selection went before the
# window moved, "Text unselected."
wrong=$(said_since "$task_mark" | awk 'prev != "" && $0 == "unselected" && prev != "((ab)c" { print prev } { prev = $0 }')
[ -z "$wrong" ] || fail "Orca said other text unselected: $wrong"
report

[ -s "$spoken" ] || fail "speech-dispatcher spoke nothing into $spoken"
grep -q '^Комбинации' "$spoken" || fail "speech-dispatcher's output lacks the listing's name"
echo "speech-dispatcher spoke $(wc -l <"$spoken") lines"
echo "PASS"
