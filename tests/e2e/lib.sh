# lib.sh - shared helpers of the end-to-end tests (sourced, not run).
#
# One test session = one private Wine prefix and TMPDIR under a temp folder,
# one persistent wineserver, one private Xvfb on a free display (:70..:79).
# Every test runs in a work folder of its own as the current directory, so
# Glintra.ini lives there. Everything the session starts is recorded and
# stopped by e2e_session_end, also when a test fails half-way.
#
#   source tests/e2e/lib.sh
#   e2e_session_start            # prefix, wineserver, Xvfb
#   e2e_test_begin "start-up covers the simulator"
#   e2e_start "$E2E_TESTHOST" --pattern      # runs in the background, sets E2E_PID
#   id=$(e2e_wait_window "Glintra Light by Quillborne")
#   e2e_check "viewer shown" test -n "$id"
#   e2e_key "$id" Escape
#   e2e_wait_exit "$E2E_PID" 10; e2e_check_eq "exit code" 0 "$E2E_RC"
#   e2e_test_end
#   e2e_session_end              # prints "N passed, M failed"
#
# Waiting: never sleep before a check; wait until it holds instead:
#   e2e_check_until "F1 draws the panel" 5 e2e_viewer_is_not "$before"
# Every wait ends at once when the program last started (E2E_WATCH_PID) ends
# while the test still expects it to run; the failure line then names the
# program, its exit code and the last lines of its log. A tool of the harness
# (win-probe, clip-check, expect-colours, import) that fails is reported as
# such in the failure line. Wine's error channel stays on (fixme off); what it
# says lands in the programs' logs under the session folder, not on the console.

E2E_ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WINE64=${WINE64:-/usr/lib/wine/wine64}
WINESERVER64=${WINESERVER64:-/usr/lib/wine/wineserver64}

E2E_PASSED=${E2E_PASSED:-0}
E2E_FAILED=${E2E_FAILED:-0}
E2E_PIDS=()          # every background process started by the session
E2E_TEST_PIDS=()     # those started by the current test
E2E_TEST_NAME=""
E2E_TEST_FAILED=0
E2E_WATCH_PID=""     # the program the current waits depend on
declare -A E2E_NAME_OF=() E2E_LOG_OF=()  # program name and log of each started pid
declare -A E2E_EXPECTED_END=()           # pids whose end a test waited for

# --- the session ---------------------------------------------------------------

# Finds the built programs: GLINTRA_WIN_BUILD (MinGW build folder) and
# GLINTRA_NATIVE_BUILD (native build folder), or the folders tests/builds.sh
# picks.
source "$E2E_ROOT_DIR/tests/builds.sh"
e2e_find_programs() {
    local win native
    glintra_builds "$E2E_ROOT_DIR" tools/expect-colours/expect-colours
    win=$(realpath -m "$GLINTRA_WIN_BUILD")
    native=$(realpath -m "$GLINTRA_NATIVE_BUILD")
    GLINTRA_WIN_BUILD=$win GLINTRA_NATIVE_BUILD=$native
    E2E_GLINTRA=$win/app/glintra.exe
    E2E_TESTHOST=$win/tools/test-host/glintra-testhost.exe
    E2E_STANDIN=$win/tools/standin-sim/standin-sim.exe
    E2E_PROBE=$win/tools/win-probe/win-probe.exe
    E2E_CLIPCHECK=$win/tools/clip-check/clip-check.exe
    E2E_EXPECT=$native/tools/expect-colours/expect-colours
}

# e2e_start_xvfb NAME FIRST LAST [XVFB_ARG...] : an Xvfb (1280 x 1024, 24-bit)
# on the first free display of :FIRST..:LAST, with the extra arguments;
# sets E2E_XVFB_PID and DISPLAY and adds the server to E2E_PIDS. NAME starts
# the line that says no display could be had.
e2e_start_xvfb() {
    local name=$1 first=$2 last=$3
    shift 3
    # Another run may take the same free display at the same moment: then
    # this Xvfb ends at once, and the next number is tried.
    local display="" n i
    for n in $(seq "$first" "$last"); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 "$@" -nolisten tcp >"$E2E_SESSION_DIR/xvfb.log" 2>&1 &
        E2E_XVFB_PID=$!
        for i in $(seq 1 50); do
            kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
            DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && { display=$n; break; }
            sleep 0.1
        done
        # An Xvfb that found the display taken ends soon after; make sure it is ours.
        sleep 0.2
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || display=""
        [[ -n "$display" ]] && break
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    done
    [[ -n "$display" ]] || { echo "$name: could not start Xvfb on a display in :$first..:$last" >&2; return 1; }
    E2E_PIDS+=("$E2E_XVFB_PID")
    export DISPLAY=":$display"
}

e2e_session_start() {
    e2e_find_programs
    E2E_SESSION_DIR=$(mktemp -d /tmp/e2e-session.XXXXXX)
    E2E_FAIL_DIR=$E2E_SESSION_DIR/failures
    E2E_LOG_DIR=$E2E_SESSION_DIR/logs
    E2E_TOOL_FAILS=$E2E_SESSION_DIR/tool-failures
    mkdir -p "$E2E_SESSION_DIR/prefix" "$E2E_SESSION_DIR/tmp" "$E2E_FAIL_DIR" "$E2E_LOG_DIR"
    : >"$E2E_TOOL_FAILS"
    export WINEPREFIX=$E2E_SESSION_DIR/prefix
    export TMPDIR=$E2E_SESSION_DIR/tmp
    # Errors from Wine stay on, into the programs' logs; fixme lines are noise.
    export WINEDEBUG=${E2E_WINEDEBUG:-err+all,fixme-all}
    export WINEDLLOVERRIDES=winemenubuilder.exe=d
    export LC_ALL=C.UTF-8
    export WINEARCH=win64

    e2e_start_xvfb e2e 70 79 || return 1

    "$WINE64" wineboot -i >"$E2E_SESSION_DIR/wineboot.log" 2>&1 || true
    "$WINESERVER64" -w
    e2e_start_wineserver
    echo "e2e: session in $E2E_SESSION_DIR, display $DISPLAY"
}

# e2e_start_wineserver : a persistent Wine server for the session's prefix;
# returns once it answers (a wineserver -w on a running server returns at
# once, so its socket existing is what is waited for).
e2e_start_wineserver() {
    "$WINESERVER64" -p >>"$E2E_LOG_DIR/wineserver.log" 2>&1 &
    E2E_PIDS+=("$!")
    local i
    for ((i = 0; i < 100; i++)); do
        compgen -G "$TMPDIR/.wine-*/server-*/socket" >/dev/null && return 0
        compgen -G "$TMPDIR/wine-*/server-*/socket" >/dev/null && return 0
        sleep 0.05
    done
    return 0
}

# Stops everything the session started: Wine programs, the wineserver, Xvfb.
e2e_session_end() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        [[ -n "$pid" && "$pid" != "$E2E_XVFB_PID" ]] && kill "$pid" 2>/dev/null
    done
    if [[ -n "${WINEPREFIX:-}" ]]; then
        "$WINESERVER64" -k 2>/dev/null
        timeout 10 "$WINESERVER64" -w 2>/dev/null
    fi
    [[ -n "${E2E_XVFB_PID:-}" ]] && kill "$E2E_XVFB_PID" 2>/dev/null
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    E2E_PIDS=()
}

# --- tests and checks -----------------------------------------------------------

# Starts a test: a fresh work folder as the current directory.
e2e_test_begin() {
    E2E_TEST_NAME=$1
    E2E_TEST_FAILED=0
    E2E_WATCH_PID=""
    E2E_TOOL_FAILS_SEEN=$(wc -l <"$E2E_TOOL_FAILS" 2>/dev/null || echo 0)
    local slug
        slug=$(echo "$1" | tr -c 'A-Za-z0-9\n' '-' | tr -s '-' | cut -c1-60)
    E2E_WORK=$E2E_SESSION_DIR/work/$(printf '%02d' $((E2E_PASSED + E2E_FAILED + 1)))-$slug
    mkdir -p "$E2E_WORK"
    cd "$E2E_WORK" || return 1
    echo "--- $E2E_TEST_NAME"
}

# Ends a test: kills what it left running and counts it.
e2e_test_end() {
    if ((E2E_TEST_FAILED)); then
        E2E_FAILED=$((E2E_FAILED + 1))
        echo "FAIL: $E2E_TEST_NAME"
    else
        E2E_PASSED=$((E2E_PASSED + 1))
        echo "PASS: $E2E_TEST_NAME"
    fi
    e2e_kill_programs
    cd "$E2E_SESSION_DIR" || true
}

# Kills the Wine programs started by the current test (not the server, not Xvfb).
e2e_kill_programs() {
    local pid
    for pid in "${E2E_TEST_PIDS[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    E2E_TEST_PIDS=()
}

# e2e_check DESCRIPTION COMMAND... : passes when the command succeeds.
e2e_check() {
    local what=$1
    shift
    if "$@"; then
        echo "  ok   $what"
    else
        e2e_fail "$what"
        return 1
    fi
}

# e2e_check_until DESCRIPTION SECONDS COMMAND... : passes as soon as the
# command succeeds, trying again until SECONDS have passed.
e2e_check_until() {
    local what=$1
    shift
    e2e_check "$what" e2e_until "$@"
}

# e2e_until SECONDS COMMAND... : runs the command until it succeeds, for up to
# SECONDS (at least one try after the time is up, so a slow machine gets its
# last look). What the command prints is shown from the last try only. Ends
# at once when the watched program has ended.
e2e_until() {
    local seconds=$1 out
    shift
    local deadline=$(($(e2e_now_ms) + seconds * 1000))
    while :; do
        out=$("$@" 2>&1) && { [[ -n "$out" ]] && printf '%s\n' "$out"; return 0; }
        if e2e_watched_ended || (($(e2e_now_ms) > deadline)); then
            [[ -n "$out" ]] && printf '%s\n' "$out"
            return 1
        fi
        sleep 0.05
    done
}

# e2e_watched_ended : the program the test waits on has ended unexpectedly.
e2e_watched_ended() {
    [[ -n "$E2E_WATCH_PID" ]] && ! e2e_alive "$E2E_WATCH_PID"
}

# e2e_failed : marks the current test failed; the first failure of a test
# keeps a screenshot of that moment.
e2e_failed() {
    e2e_explain_failure
    if ((E2E_TEST_FAILED == 0)); then
        local name
        name=$(basename "$E2E_WORK")
        e2e_screenshot "$E2E_FAIL_DIR/$name.png" >/dev/null 2>&1
        # What ran and which windows stood at the first failure, for the cases
        # a screenshot cannot tell apart (a program ended, a window unmapped).
        {
            echo "# processes of this test"
            local pid
            for pid in "${E2E_TEST_PIDS[@]}"; do
                ps -o pid=,stat=,args= -p "$pid" 2>/dev/null || echo "$pid (ended)"
            done
            echo "# top-level windows"
            e2e_list_windows
        } >"$E2E_FAIL_DIR/$name.txt" 2>&1
    fi
    E2E_TEST_FAILED=1
}

# e2e_list_windows : the top-level windows, for a failure's record.
e2e_list_windows() {
    [[ -x "$E2E_PROBE" || -f "$E2E_PROBE" ]] && e2e_run "$E2E_PROBE" list
}

# e2e_check_eq DESCRIPTION EXPECTED ACTUAL
e2e_check_eq() {
    if [[ "$2" == "$3" ]]; then
        echo "  ok   $1 ($3)"
    else
        e2e_fail "$1: expected '$2', got '$3'"
    fi
}

# e2e_fail MESSAGE : one failure. When a program of the test ended while the
# test still expected it to run, or a tool of the harness failed, that is
# the failure line, and MESSAGE follows as what it led to.
e2e_fail() {
    # In this shell, not a command substitution: it reaps the ended programs
    # and marks what it reported.
    local cause=$E2E_SESSION_DIR/cause
    e2e_failure_cause >"$cause"
    if [[ -s "$cause" ]]; then
        cat "$cause"
        echo "       (so: $*)"
    else
        echo "  FAIL $*"
    fi
    e2e_failed
}

# e2e_failure_cause : prints the failure lines of programs of this test that
# ended unexpectedly and of harness tools that failed since the test began,
# each once; prints nothing when there are none.
e2e_failure_cause() {
    local pid rc
    for pid in "${E2E_TEST_PIDS[@]}"; do
        [[ -n "${E2E_EXPECTED_END[$pid]:-}" ]] && continue
        e2e_alive "$pid" && continue
        wait "$pid" 2>/dev/null
        rc=$?
        E2E_EXPECTED_END[$pid]=reported
        echo "  FAIL ${E2E_NAME_OF[$pid]:-pid $pid} ended with exit code $rc while the test expected it to run"
        e2e_log_tail "${E2E_LOG_OF[$pid]:-}"
    done
    local total
    total=$(wc -l <"$E2E_TOOL_FAILS" 2>/dev/null || echo 0)
    if ((total > ${E2E_TOOL_FAILS_SEEN:-0})); then
        tail -n $((total - E2E_TOOL_FAILS_SEEN)) "$E2E_TOOL_FAILS" | sed 's/^/  FAIL harness tool /'
        E2E_TOOL_FAILS_SEEN=$total
    fi
}

# e2e_explain_failure : nothing to do once e2e_fail printed the cause; for
# failures counted without e2e_fail, prints the causes after the fact.
e2e_explain_failure() { e2e_failure_cause; }

# e2e_log_tail LOG [LINES] : the last lines of a program's log (its output and
# Wine's error channel), indented, without carriage returns.
e2e_log_tail() {
    [[ -n "$1" && -s "$1" ]] || { echo "       (its log is empty)"; return; }
    echo "       last lines of $1:"
    tail -n "${2:-8}" "$1" | tr -d '\r' | cut -c1-200 | sed 's/^/       | /'
}

# e2e_tool_failed TOOL RC DETAIL : records that a tool of the harness failed
# (it works in command substitutions, so the record goes to a file).
e2e_tool_failed() {
    printf '%s failed with exit code %s: %s\n' "$1" "$2" "$3" >>"$E2E_TOOL_FAILS"
}

e2e_note() { echo "  ..   $*"; }

# --- programs -------------------------------------------------------------------

# e2e_start EXE ARGS... : starts a Wine program in the background in the work
# folder; its output and Wine's error lines go to a log in the session's logs
# folder (E2E_LOG). Sets E2E_PID; the waits that follow watch this program
# (E2E_WATCH_PID) and end as soon as it ends.
e2e_start() {
    local exe=$1
    shift
    E2E_LOG=$E2E_LOG_DIR/$(basename "$E2E_WORK")-$(basename "$exe" .exe).log
    "$WINE64" "$exe" "$@" >>"$E2E_LOG" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    E2E_TEST_PIDS+=("$E2E_PID")
    E2E_NAME_OF[$E2E_PID]=$(basename "$exe")
    E2E_LOG_OF[$E2E_PID]=$E2E_LOG
    E2E_WATCH_PID=$E2E_PID
}

# e2e_run EXE ARGS... : runs a Wine program (a tool of the harness) to its end
# and prints its output. Exit codes 0 and 1 (1: "no such window", "no
# picture") are answers; any other code, or no end within 30 s, is recorded
# as a failure of the tool, with the last line it wrote to standard error.
e2e_run() {
    local err=$E2E_LOG_DIR/run-$$-$BASHPID.err rc
    timeout 30 "$WINE64" "$@" 2>"$err" | tr -d '\r'
    rc=${PIPESTATUS[0]}
    if ((rc > 1)); then
        e2e_tool_failed "$(basename "$1")" "$rc" \
            "$( ((rc == 124)) && echo "no end within 30 s; ")$(e2e_own_lines <"$err" | head -n 1)"
    fi
    cat "$err" >>"$E2E_LOG_DIR/tools.log" 2>/dev/null
    rm -f "$err"
    return "$rc"
}

# e2e_own_lines : the lines of a program's output that are its own, not
# Wine's channel lines ("0024:err:...") nor empty ones.
e2e_own_lines() { tr -d '\r' | grep -avE '^([0-9a-f]{4}:)?(err|fixme|warn|trace):|^$'; }

# e2e_wait_exit PID SECONDS : waits for the process, whose end is now
# expected; sets E2E_RC to its exit code, or to "running" when it did not
# end in time.
e2e_wait_exit() {
    local pid=$1 deadline=$(($(e2e_now_ms) + $2 * 1000))
    E2E_EXPECTED_END[$pid]=waited
    [[ "$E2E_WATCH_PID" == "$pid" ]] && E2E_WATCH_PID=""
    while e2e_alive "$pid" && (($(e2e_now_ms) < deadline)); do sleep 0.05; done
    if e2e_alive "$pid"; then
        E2E_RC=running
        return 1
    fi
    wait "$pid"
    E2E_RC=$?
    # The harness never sends SIGKILL; a 137 means the program's own exit
    # code is lost (under Wine, the server kills a process whose exit takes
    # too long).
    ((E2E_RC == 137)) && e2e_note "${E2E_NAME_OF[$pid]:-pid $pid} was killed by SIGKILL from outside the harness; its own exit code is lost"
    return 0
}

# e2e_expect_end PID : the program may end from now on without that being a
# failure (the test killed it, or it ends by design).
e2e_expect_end() {
    E2E_EXPECTED_END[$1]=expected
    [[ "$E2E_WATCH_PID" == "$1" ]] && E2E_WATCH_PID=""
}

# e2e_alive PID : the process is still running (a zombie counts as ended).
e2e_alive() {
    local stat
    kill -0 "$1" 2>/dev/null || return 1
    read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
    stat=${stat##*) }
    [[ "${stat:0:1}" != Z ]]
}

# --- windows, keys and the mouse ------------------------------------------------

# e2e_wait_window NAME [SECONDS] : prints the X id of the first visible window
# whose name is exactly NAME, waiting for it up to SECONDS (default 30).
e2e_wait_window() {
    local name=$1 deadline=$((SECONDS + ${2:-30})) id
    while :; do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        e2e_watched_ended && return 1
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# e2e_window_gone NAME [SECONDS] : waits until no visible window has that name.
e2e_window_gone() {
    local name=$1 deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# e2e_geometry ID : prints "X Y W H" of the window on the screen.
e2e_geometry() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    echo "$X $Y $WIDTH $HEIGHT"
}

# e2e_key ID KEY... : focuses the window and types the keys (xdotool names,
# e.g. Escape, ctrl+shift+f, F1).
e2e_key() {
    local id=$1
    shift
    # Keys typed while another window has the focus are lost to the test. A
    # window that stopped answering (a hung stand-in) can take the focus back
    # for a moment, so the focus is asked for again until it holds; if it
    # never does, say so, so that a check failing after the keys explains itself.
    local focus try
    for try in 1 2 3 4 5; do
        timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null
        focus=$(xdotool getwindowfocus 2>/dev/null)
        [[ "$focus" == "$id" ]] && break
        sleep 0.2
    done
    [[ -n "$focus" && "$focus" != "$id" ]] &&
        e2e_note "the keyboard focus is on X window $focus, not on $id, as keys $* go out"
    xdotool key --delay 60 "$@"
}

# e2e_click X Y [MODIFIER] : a left click at screen position X,Y, with an
# optional modifier (shift, ctrl) held.
e2e_click() {
    local x=$1 y=$2 mod=${3:-}
    timeout 5 xdotool mousemove --sync "$x" "$y"
    [[ -n "$mod" ]] && xdotool keydown "$mod"
    xdotool mousedown 1
    sleep 0.05
    xdotool mouseup 1
    [[ -n "$mod" ]] && xdotool keyup "$mod"
    sleep 0.05
}

# e2e_drag X1 Y1 X2 Y2 [STEPS] : presses at X1,Y1, moves to X2,Y2 in steps, releases.
e2e_drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4 steps=${5:-8} i
    timeout 5 xdotool mousemove --sync "$x1" "$y1"
    xdotool mousedown 1
    for ((i = 1; i <= steps; i++)); do
        timeout 5 xdotool mousemove --sync $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
        sleep 0.03
    done
    sleep 0.05
    xdotool mouseup 1
}

# --- pictures -------------------------------------------------------------------

# e2e_screenshot FILE : the whole virtual screen as a PNG; prints FILE.
e2e_screenshot() {
    local rc
    timeout 20 import -window root "$1" 2>/dev/null
    rc=$?
    ((rc == 0)) || { e2e_tool_failed import "$rc" "no screenshot $1"; return "$rc"; }
    echo "$1"
}

# e2e_snap : a screenshot under a new name in the work folder; prints its
# path. (It runs in command substitutions, so the name cannot come from a
# counter of the calling shell.)
e2e_snap() {
    e2e_screenshot "$(mktemp -p "$E2E_WORK" "shot-$(date +%H%M%S)-XXXX.png")"
}

# e2e_pixel FILE X Y : prints the pixel as a colour value in hexadecimal,
# red in the low byte (0xBBGGRR), as the core writes colours.
e2e_pixel() {
    local rgb
    rgb=$(convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info: 2>/dev/null)
    local r g b
    read -r r g b <<<"$rgb"
    printf '0x%06X\n' $(((b << 16) | (g << 8) | r))
}

# e2e_pixels FILE "X Y" ... : prints one colour value per point, in order (one
# ImageMagick run for all of them).
e2e_pixels() {
    local file=$1
    shift
    local fmt="" p x y
    for p in "$@"; do
        read -r x y <<<"$p"
        fmt+="%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]\n"
    done
    convert "$file" -format "$fmt" info: 2>/dev/null | while read -r r g b; do
        printf '0x%06X\n' $(((b << 16) | (g << 8) | r))
    done
}

# e2e_region_hash FILE X Y W H : a hash of the pixels of a rectangle.
e2e_region_hash() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# e2e_crop FILE X Y W H OUT : saves a rectangle of a screenshot.
e2e_crop() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage "$6"
}

# e2e_colour_near A B TOLERANCE : the two colour values differ by at most
# TOLERANCE in every channel.
e2e_colour_near() {
    local a=$(($1)) b=$(($2)) t=$3 s d
    for s in 0 8 16; do
        d=$((((a >> s) & 255) - ((b >> s) & 255)))
        ((d < 0)) && d=$((-d))
        ((d > t)) && return 1
    done
    return 0
}

# --- files ----------------------------------------------------------------------

# e2e_first_run_ini FILE : writes the exact file a first run leaves behind.
e2e_first_run_ini() {
    {
        printf '\xEF\xBB\xBF\r\n[Light]\r\nDefault = 0,0,0,128,0,0,0,0\r\n'
        local n
        for n in 1 2 3 4 5 6 7 8 9; do printf 'Preset%d = 0,0,0,0,0,0,0,0\r\n' "$n"; done
    } >"$1"
}

# e2e_wait_file FILE SECONDS : waits until the file exists.
e2e_wait_file() {
    local deadline=$((SECONDS + $2))
    while [[ ! -e "$1" ]] && ((SECONDS < deadline)); do sleep 0.1; done
    [[ -e "$1" ]]
}

# --- the viewer -----------------------------------------------------------------

E2E_VIEWER_TITLE="Glintra Light by Quillborne"
E2E_BOX_TITLE="Fennimoros Simulator Coloring"
E2E_BOX_TEXT="No active Garmin IQ simulator window found."

# e2e_need FILE... : fails the current test when a program was not built.
e2e_need() {
    local missing
    if ! missing=$(glintra_built "$@"); then
        e2e_fail "$missing"
        return 1
    fi
}

# e2e_viewer_start ARGS... : the test host (viewer + stand-in in one process)
# with the stand-in options ARGS; waits for the viewer to show. Sets E2E_PID,
# E2E_VIEWER (X id) and E2E_VX E2E_VY E2E_VW E2E_VH (its client area on screen).
e2e_viewer_start() {
    E2E_VIEWER=""
    e2e_need "$E2E_TESTHOST" || return 1
    e2e_start "$E2E_TESTHOST" "$@"
    if ! E2E_VIEWER=$(e2e_wait_window "$E2E_VIEWER_TITLE" 30) && e2e_wine_refused_start "$E2E_PID"; then
        e2e_note "Wine could not lay out the new process's memory before it ran; started once more"
        e2e_start "$E2E_TESTHOST" "$@"
    fi
    e2e_viewer_wait
}

# e2e_wine_refused_start PID : the program ended because Wine could not map
# its shared user data at the fixed address (now and then something else of
# the new process lies there), before any code of the program ran; such an
# end is Wine's, not the program's, and is not reported.
e2e_wine_refused_start() {
    local pid=$1
    local log=${E2E_LOG_OF[$pid]:-}
    e2e_alive "$pid" && return 1
    [[ -n "$log" ]] && grep -q "failed to map the shared user data" "$log" 2>/dev/null || return 1
    wait "$pid" 2>/dev/null
    E2E_EXPECTED_END[$pid]=restarted
}

# e2e_viewer_wait : waits for the viewer window of the running program and
# its first frame on the screen.
e2e_viewer_wait() {
    E2E_VIEWER=$(e2e_wait_window "$E2E_VIEWER_TITLE" 30) || {
        e2e_fail "the viewer window did not show within 30 s"
        return 1
    }
    read -r E2E_VX E2E_VY E2E_VW E2E_VH <<<"$(e2e_geometry "$E2E_VIEWER")"
    e2e_until 10 e2e_viewer_painted || {
        e2e_fail "the viewer showed no frame within 10 s"
        return 1
    }
}

# e2e_viewer_painted : the viewer's client area on the screen holds a frame
# (more than one colour: every frame has its bottom bar).
e2e_viewer_painted() {
    local shot colours
    shot=$(e2e_snap) || return 1
    colours=$(convert "$shot" -crop "${E2E_VW}x${E2E_VH}+${E2E_VX}+${E2E_VY}" +repage -format %k info: 2>/dev/null)
    rm -f "$shot"
    ((${colours:-0} > 1))
}

# e2e_leave_with_escape : Escape to the viewer; checks it ends with exit code 0.
e2e_leave_with_escape() {
    e2e_key "$E2E_VIEWER" Escape
    e2e_wait_exit "$E2E_PID" 15
    e2e_check_eq "Escape ends the viewer with exit code 0" 0 "$E2E_RC"
}

# e2e_probe_field TITLE FIELD : one field (window, client, style, exstyle...)
# of win-probe's line for the window with that title.
e2e_probe_field() {
    e2e_run "$E2E_PROBE" find "$1" | tr ' ' '\n' | sed -n "s/^$2=//p" | head -n1
}

# e2e_check_pattern SHOT TOLERANCE [expect-colours options] : compares every
# block of the stand-in's pattern on the screenshot, at the viewer's client
# origin, with the core's own mapping; also the background of a reduced
# picture. Sample points closer than E2E_MIN_MARGIN (default 0) to their
# block's edge are left out. Prints the mismatches; returns 1 if any.
e2e_check_pattern() {
    local shot=$1 tol=$2
    shift 2
    local expect
    expect=$(e2e_expect --size "${E2E_VW}x${E2E_VH}" "$@") || return 1
    local points=() lines=() kind i x y src want margin
    while read -r kind i x y src want margin; do
        [[ "$kind" == block ]] || continue
        # With the blur on, points near a block's edge see its neighbours.
        ((margin >= ${E2E_MIN_MARGIN:-0})) || continue
        points+=("$((E2E_VX + x)) $((E2E_VY + y))")
        lines+=("$i $x $y $src $want")
    done <<<"$expect"
    local sx sy sw sh bg
    read -r _ sx sy sw sh <<<"$(grep '^shown' <<<"$expect")"
    bg=$(awk '/^background/ {print $2}' <<<"$expect")
    if ((sw < E2E_VW)); then
        # A point left of the reduced picture, above the bar.
        points+=("$((E2E_VX + sx / 2)) $((E2E_VY + E2E_VH / 3))")
        lines+=("background $((sx / 2)) $((E2E_VH / 3)) - $bg")
    fi
    local got=() bad=0 n
    mapfile -t got < <(e2e_pixels "$shot" "${points[@]}")
    for n in "${!lines[@]}"; do
        read -r i x y src want <<<"${lines[$n]}"
        if ! e2e_colour_near "${got[$n]:-0x1000000}" "$want" "$tol"; then
            echo "  block $i at ($x,$y): source $src, core maps to $want, screen shows ${got[$n]:-nothing}"
            bad=1
        fi
    done
    return $bad
}

# e2e_expect OPTIONS... : runs expect-colours; a failure of it is a failure of
# a harness tool, with its message.
e2e_expect() {
    local out rc
    out=$("$E2E_EXPECT" "$@" 2>&1)
    rc=$?
    if ((rc != 0)); then
        e2e_tool_failed expect-colours "$rc" "$(tail -n 1 <<<"$out")"
        return "$rc"
    fi
    printf '%s\n' "$out"
}

# e2e_expected_block I [expect-colours options] : the core's colour for block I.
e2e_expected_block() {
    local i=$1
    shift
    e2e_expect --size "${E2E_VW}x${E2E_VH}" "$@" | awk -v i="$i" '$1 == "block" && $2 == i {print $6; exit}'
}

# e2e_block_point I [expect-colours options] : the screen point "X Y" of block I's sample.
e2e_block_point() {
    local i=$1
    shift
    e2e_expect --size "${E2E_VW}x${E2E_VH}" "$@" |
        awk -v i="$i" -v ox="$E2E_VX" -v oy="$E2E_VY" '$1 == "block" && $2 == i {print ox + $3, oy + $4; exit}'
}

# e2e_ini FILE DEFAULT : a preset file whose slot 0 is DEFAULT (eight values),
# all presets 0, in the form the viewer writes.
e2e_ini() {
    {
        printf '\xEF\xBB\xBF\r\n[Light]\r\nDefault = %s\r\n' "$2"
        local n
        for n in 1 2 3 4 5 6 7 8 9; do printf 'Preset%d = 0,0,0,0,0,0,0,0\r\n' "$n"; done
    } >"$1"
}

# e2e_screen_pixel X Y : one pixel of the screen right now, as 0xBBGGRR.
# Without a point (a step before printed none) it prints "none", which matches
# no colour: given "1x1++", import would read the whole screen for minutes.
e2e_screen_pixel() {
    local r g b
    if [[ ! "$1" =~ ^[0-9]+$ || ! "$2" =~ ^[0-9]+$ ]]; then
        echo none
        return 1
    fi
    local bytes
    bytes=$(timeout 10 import -window root -crop "1x1+$1+$2" -depth 8 rgb:- 2>/dev/null | od -An -tu1)
    if [[ -z "$bytes" ]]; then
        e2e_tool_failed import "${PIPESTATUS[0]:-?}" "no pixel at $1,$2"
        echo none
        return 1
    fi
    read -r r g b <<<"$bytes"
    printf '0x%06X\n' $((((${b:-0}) << 16) | ((${g:-0}) << 8) | ${r:-0}))
}

# e2e_now_ms : wall-clock milliseconds.
e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# e2e_wait_pixel_span X Y COLOUR[|COLOUR...] SECONDS : waits until the screen
# pixel is COLOUR (or one of them). A screen read takes its time (tens of ms on
# an idle machine, most of a second on two busy cores), and the pixel is taken
# at some moment within it; so the change happened after the start of the
# last read that missed it and before the end of the read that saw it. Prints
# these two moments "EARLIEST LATEST" (wall-clock ms), or "timeout". With
# nothing on screen but the harness's reads, a timing check that compares
# EARLIEST with its limit measures the program, not the reads.
e2e_wait_pixel_span() {
    local start before after wanted="" c earliest
    for c in ${3//|/ }; do wanted+="|$(printf '0x%06X' $((c)))"; done
    start=$(e2e_now_ms)
    earliest=$start
    while :; do
        before=$(e2e_now_ms)
        if [[ "$wanted|" == *"|$(e2e_screen_pixel "$1" "$2")|"* ]]; then
            after=$(e2e_now_ms)
            echo "$earliest $after"
            return 0
        fi
        earliest=$before
        if e2e_watched_ended || (($(e2e_now_ms) - start > $4 * 1000)); then
            echo timeout
            return 1
        fi
    done
}

# e2e_wait_pixel X Y COLOUR[|COLOUR...] SECONDS : waits as e2e_wait_pixel_span;
# prints the milliseconds from the call to the earliest moment the change can
# have reached the screen (0 when the first read saw it), or "timeout".
e2e_wait_pixel() {
    local start span
    start=$(e2e_now_ms)
    span=$(e2e_wait_pixel_span "$@") || { echo timeout; return 1; }
    echo $((${span% *} - start))
}

# e2e_folder_state : the names, sizes and times of the work folder's files.
e2e_folder_state() {
    find . -mindepth 1 -printf '%p %s %T@\n' | sort | md5sum
}

# e2e_status_point : the screen point "X Y" inside the status strip, right of
# any text, where block 15 of a full-size pattern lies under it.
e2e_status_point() { echo "$((E2E_VX + E2E_VW - 8)) $((E2E_VY + E2E_VH - 53))"; }

# e2e_under_strip COLOUR : COLOUR as the status strip shows it: black blended
# at alpha 0xB8, each channel v * 71 / 255.
e2e_under_strip() {
    local c=$(($1))
    printf '0x%06X\n' $(((((c >> 16) & 255) * 71 / 255) << 16 | (((c >> 8) & 255) * 71 / 255) << 8 | ((c & 255) * 71 / 255)))
}

# e2e_viewer_hash SHOT : a hash of the viewer's client area on a screenshot.
e2e_viewer_hash() { e2e_region_hash "$1" "$E2E_VX" "$E2E_VY" "$E2E_VW" "$E2E_VH"; }

# --- checks to wait on (for e2e_until and e2e_check_until) ------------------------
# Each looks at the screen or the windows afresh; on a mismatch it says what
# it saw (e2e_until shows that from the last try only).

# e2e_shows_pattern TOLERANCE [expect-colours options] : a fresh screenshot
# shows the core's mapping of the pattern (see e2e_check_pattern).
e2e_shows_pattern() {
    local shot tol=$1
    shift
    shot=$(e2e_snap) || return 1
    e2e_check_pattern "$shot" "$tol" "$@"
}

# e2e_viewer_hash_now : a hash of the viewer's client area on the screen now.
e2e_viewer_hash_now() {
    local shot
    shot=$(e2e_snap) || return 1
    e2e_viewer_hash "$shot"
    rm -f "$shot"
}

# e2e_viewer_is HASH : the viewer's client area shows that picture.
e2e_viewer_is() {
    local now
    now=$(e2e_viewer_hash_now) || return 1
    [[ "$now" == "$1" ]] || { echo "  the viewer shows another picture ($now, not $1)"; return 1; }
}

# e2e_viewer_changed_from HASH : prints the hash of the viewer's picture when
# it is another than HASH; fails (printing nothing) while it is the same.
e2e_viewer_changed_from() {
    local now
    now=$(e2e_viewer_hash_now) || return 1
    [[ "$now" != "$1" ]] && echo "$now"
}

# e2e_pixel_is X Y COLOUR : the screen pixel is COLOUR.
e2e_pixel_is() {
    local got
    got=$(e2e_screen_pixel "$1" "$2")
    [[ "$got" == "$(printf '0x%06X' $(($3)))" ]] || { echo "  pixel $1,$2 is $got, not $3"; return 1; }
}

# e2e_field_is TITLE FIELD VALUE : win-probe's FIELD of that window is VALUE.
e2e_field_is() {
    local got
    got=$(e2e_probe_field "$1" "$2")
    [[ "$got" == "$3" ]] || { echo "  $2 of \"$1\" is '$got', expected '$3'"; return 1; }
}

# e2e_log_has PATTERN [LOG] : the log (default: of the program last started)
# holds a line matching the extended regular expression.
e2e_log_has() { grep -qE "$1" "${2:-$E2E_LOG}" 2>/dev/null; }

# e2e_log_time PATTERN [LOG] : the time stamp "at N ms" (wall-clock ms) of the
# last log line matching PATTERN, as the stand-in writes them.
e2e_log_time() {
    grep -E "$1" "${2:-$E2E_LOG}" 2>/dev/null | tr -d '\r' | tail -n 1 | sed -n 's/.* at \([0-9]*\) ms.*/\1/p'
}

# e2e_sleep_until MS : sleeps until the wall clock reaches MS; a time that
# lies in the past returns at once. For checks that are about time having
# passed since an event the program logged.
e2e_sleep_until() {
    local left=$(($1 - $(e2e_now_ms)))
    ((left > 0)) && sleep "$((left / 1000)).$(printf '%03d' $((left % 1000)))"
    return 0
}

# --- the test host's frame log ------------------------------------------------------
# Started with --watch X,Y (canvas pixels, repeatable), glintra-testhost.exe
# logs every frame the viewer presents: "testhost: frame N at T ms: X,Y=0x..".
# Its times are the program's own, so timing checks taken from them do not
# depend on how long the harness takes to read the screen.

# e2e_frame_seen X Y COLOUR AFTER_MS [LOG] : prints the time of the first
# frame logged at or after AFTER_MS whose pixel X,Y is COLOUR; fails when
# there is none (yet).
e2e_frame_seen() {
    local want
    want=$(printf '0x%06X' $(($3)))
    tr -d '\r' <"${5:-$E2E_LOG}" 2>/dev/null | awk -v point="$1,$2=$want" -v after="$4" '
        $1 == "testhost:" && $2 == "frame" && $5 >= after {
            for (i = 7; i <= NF; i++) if ($i == point) { print $5; found = 1; exit }
        }
        END { exit !found }'
}

# e2e_canvas_block_point I W H [expect-colours options] : "X Y" of block I's
# sample point on a W x H canvas (for --watch, before the viewer exists).
e2e_canvas_block_point() {
    local i=$1 w=$2 h=$3
    shift 3
    e2e_expect --size "${w}x${h}" "$@" | awk -v i="$i" '$1 == "block" && $2 == i {print $3, $4; exit}'
}

# --- the shared shortcut table -------------------------------------------------------

# e2e_shortcut_cases : the rows of tests/e2e/shortcut-cases.txt ("keys|after"),
# one a line, without the comments; E2E_SHORTCUT_START is set to the start row's
# settings. The Windows and the Linux suites both run this one table.
e2e_shortcut_cases() {
    local table=$E2E_ROOT_DIR/tests/e2e/shortcut-cases.txt line
    E2E_SHORTCUT_ROWS=()
    while IFS= read -r line; do
        [[ -z "$line" || "$line" == \#* ]] && continue
        if [[ "$line" == start\|* ]]; then
            E2E_SHORTCUT_START=${line#start|}
        else
            E2E_SHORTCUT_ROWS+=("$line")
        fi
    done <"$table"
}

# e2e_check_shortcut_cases SX SY : types the shared table's keys into the
# viewer (E2E_VIEWER, its client area E2E_VX..E2E_VH, started from the start
# row's settings over the pattern) and checks after each row that the screen
# shows the core's mapping of the settings the row names; for a "same" row,
# that nothing changed. SX SY is the status point (e2e_status_point). Leaves
# the last settings in E2E_SHORTCUT_SETTINGS.
e2e_check_shortcut_cases() {
    local row keys after settings=$E2E_SHORTCUT_START before panel blur
    for row in "${E2E_SHORTCUT_ROWS[@]}"; do
        keys=${row%%|*}
        after=${row#*|}
        if [[ "$after" == same ]]; then
            # Once any status line has gone, the shortcut panel over the
            # picture is the reference; the keys go before an F1, so once
            # the panel shows they have been handled: it must show over the
            # same picture, and closing it must give the same frame again.
            e2e_ini expected.ini "$settings"
            e2e_check_until "no status line before $keys" 5 \
                e2e_pixel_is "$1" "$2" "$(e2e_expected_block 15 --ini expected.ini)"
            before=$(e2e_viewer_hash_now)
            e2e_key "$E2E_VIEWER" F1
            panel=$(e2e_until 5 e2e_viewer_changed_from "$before")
            e2e_key "$E2E_VIEWER" F1
            e2e_check_until "the panel closes before $keys" 5 e2e_viewer_is "$before"
            # shellcheck disable=SC2086
            e2e_key "$E2E_VIEWER" $keys F1
            e2e_check_until "$keys changes nothing on screen (the panel after it shows over the same picture)" \
                5 e2e_viewer_is "$panel"
            e2e_key "$E2E_VIEWER" F1
            e2e_check_until "and closing the panel gives the frame from before $keys" 5 e2e_viewer_is "$before"
            continue
        fi
        # shellcheck disable=SC2086
        e2e_key "$E2E_VIEWER" $keys
        settings=$after
        e2e_ini expected.ini "$settings"
        blur=$(cut -d, -f6 <<<"$settings")
        E2E_MIN_MARGIN=$((blur ? 14 : 0)) e2e_check_until "$keys: the screen shows slot 0 = $settings" 5 \
            e2e_shows_pattern 0 --ini expected.ini
    done
    E2E_SHORTCUT_SETTINGS=$settings
}
