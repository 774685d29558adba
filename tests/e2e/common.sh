# What the end-to-end scripts share; sourced, not run.

# A failure names the step it happened in (`current_step`, set by the script's `step`).
fail() {
    echo "FAIL${current_step:+ in \"$current_step\"}: $*" >&2
    exit 1
}

# Running, and not a zombie waiting to be reaped. One read of its state: a process reaped
# between two looks must not count as alive.
alive() { [ -n "$1" ] && grep -q '^State:[[:space:]]*[^Z[:space:]]' "/proc/$1/status" 2>/dev/null; }

now_ms() { date +%s%3N; }

# What a wait saw when it timed out, as "; ..." to end its message; a script that knows what
# to show (its windows, say) defines it anew.
seen() { :; }

# What a wait cannot go on without, once it has ended, as a message; nothing while it runs.
# The program ($app_pid) here; a script that waits on another process defines it anew.
ended() {
    if [ -n "${app_pid:-}" ] && ! alive "$app_pid"; then
        echo "the program ended"
    fi
}

# wait_for SECONDS WHAT COMMAND...: polls COMMAND every 50 ms until it succeeds; fails with
# "timed out waiting for WHAT" and what was seen after SECONDS, or at once when what it
# watches has `ended`.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(($(now_ms) + seconds * 1000)) why
    until "$@"; do
        why=$(ended)
        if [ -n "$why" ]; then
            "$@" && return 0 # it came true as that ended
            fail "$why while waiting for $what$(seen)"
        fi
        if [ "$(now_ms)" -ge "$deadline" ]; then
            fail "timed out after ${seconds}s waiting for $what$(seen)"
        fi
        sleep 0.05
    done
}

# --- Windows: only the running program's ($app_pid) ----------------------------------------

title_of() { xdotool getwindowname "$1" 2>/dev/null; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# The program's visible windows whose title matches the bash pattern $1, one id a line. Found
# by the process id they carry (_NET_WM_PID), never by title alone: the windows of a program
# that has just ended can still be listed for a moment. Titles are matched here, never with
# `xdotool search --name`: that reads WM_NAME, which a program in the POSIX locale can only set
# with its Cyrillic lost, while the title the window manager shows is _NET_WM_NAME (UTF-8), what
# `xdotool getwindowname` reads.
windows_titled() {
    local id
    [ -n "${app_pid:-}" ] || return 0
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        [[ "$(title_of "$id")" =~ $1 ]] && echo "$id"
    done
    return 0
}

# The visible windows of the display and the one with the focus, for a failure's message.
visible_windows() {
    local id list=
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        local title
        title=$(title_of "$id")
        [ -n "$title" ] && list+="${list:+, }$id '$title'"
    done
    echo "visible windows: ${list:-none}; the focus on: $(xdotool getactivewindow 2>/dev/null || echo none)"
}
