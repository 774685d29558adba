# What the end-to-end scripts share; sourced, not run.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Running, and not a zombie waiting to be reaped. One read of its state: a process reaped
# between two looks must not count as alive.
alive() { [ -n "$1" ] && grep -q '^State:[[:space:]]*[^Z[:space:]]' "/proc/$1/status" 2>/dev/null; }

now_ms() { date +%s%3N; }
