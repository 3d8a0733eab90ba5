# lib.sh - helpers of the Linux viewer's end-to-end tests (sourced, not run).
#
# The Wine suite's helpers (tests/e2e/lib.sh: checks, waits, screen pixels,
# keys, the pattern's expected colours) are used as they are; this file
# replaces what differs on X11: the session (a private Xvfb with Composite,
# optionally a window manager, no Wine), how programs start, and the
# programs themselves. The viewer and the stand-ins run as processes of
# their own, as they do on a user's desktop.
#
#   source tests/e2e-x11/lib.sh
#   E2EX_WM=openbox e2e_session_start    # or E2EX_WM=none: no window manager
#   e2e_test_begin "the stand-in shows its pattern"
#   e2ex_standin_start "$E2EX_STANDIN" --pattern      # sets E2EX_SIM (X id)
#   e2e_test_end
#   e2e_session_end

E2EX_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$E2EX_DIR/../e2e/lib.sh"

E2EX_WM=${E2EX_WM:-none}
E2EX_CLASS=simulator                 # the stand-ins' WM_CLASS in these tests
E2EX_TITLE="Stand-in simulator"

# The programs: GLINTRA_LINUX_BUILD (a native build with the X11 viewer and
# stand-ins), else the first of build/linux-ci, build/linux and
# build/native-ci that has the stand-in; expect-colours comes from the same
# folder.
e2e_find_programs() {
    local dir build=${GLINTRA_LINUX_BUILD:-}
    if [[ -z "$build" ]]; then
        for dir in linux-ci linux native-ci native; do
            [[ -f "$E2E_ROOT_DIR/build/$dir/tools/standin-sim/standin-sim" ]] && { build=$E2E_ROOT_DIR/build/$dir; break; }
        done
    fi
    build=$(realpath -m "${build:-$E2E_ROOT_DIR/build/linux}")
    GLINTRA_LINUX_BUILD=$build
    E2EX_GLINTRA=$build/app/glintra
    E2EX_STANDIN=$build/tools/standin-sim/standin-sim
    E2EX_STANDIN_WX=$build/tools/standin-wx/standin-wx
    E2E_EXPECT=$build/tools/expect-colours/expect-colours
    E2E_PROBE=""
}

# The build command a missing program names (see e2e_need).
glintra_built() {
    local f missing=()
    for f in "$@"; do [[ -x "$f" ]] || missing+=("$f"); done
    ((${#missing[@]} == 0)) && return 0
    echo "not built: ${missing[*]} (scripts/install-deps.sh core x11-test; cmake --preset linux && cmake --build --preset linux)"
    return 1
}

# e2e_session_start : a private Xvfb with Composite on a free display
# (:85..:99), and the window manager E2EX_WM (none or openbox).
e2e_session_start() {
    e2e_find_programs
    E2E_SESSION_DIR=$(mktemp -d /tmp/e2e-x11-session.XXXXXX)
    E2E_FAIL_DIR=$E2E_SESSION_DIR/failures
    E2E_LOG_DIR=$E2E_SESSION_DIR/logs
    E2E_TOOL_FAILS=$E2E_SESSION_DIR/tool-failures
    mkdir -p "$E2E_SESSION_DIR/tmp" "$E2E_FAIL_DIR" "$E2E_LOG_DIR"
    : >"$E2E_TOOL_FAILS"
    export TMPDIR=$E2E_SESSION_DIR/tmp
    export LC_ALL=C.UTF-8
    # The toolkit's settings stay out of the user's home.
    export HOME=$E2E_SESSION_DIR/home XDG_CONFIG_HOME=$E2E_SESSION_DIR/home/.config
    export NO_AT_BRIDGE=1 GDK_BACKEND=x11
    unset WAYLAND_DISPLAY GTK_CSD
    mkdir -p "$XDG_CONFIG_HOME"

    e2e_start_xvfb e2e-x11 85 99 +extension Composite || return 1
    xdpyinfo -queryExtensions 2>/dev/null | grep -q Composite ||
        { echo "e2e-x11: Xvfb on $DISPLAY has no Composite extension" >&2; return 1; }

    case "$E2EX_WM" in
        none) ;;
        openbox)
            openbox --sm-disable >"$E2E_LOG_DIR/openbox.log" 2>&1 &
            E2E_PIDS+=("$!")
            E2EX_WM_PID=$!
            # The window manager is up once it names itself on the root window.
            for i in $(seq 1 100); do
                xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
                sleep 0.05
            done
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
                { echo "e2e-x11: openbox did not start on $DISPLAY" >&2; return 1; }
            ;;
        *) echo "e2e-x11: unknown window manager '$E2EX_WM' (none, openbox)" >&2; return 1 ;;
    esac
    echo "e2e-x11: session in $E2E_SESSION_DIR, display $DISPLAY, window manager: $E2EX_WM"
}

e2e_session_end() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        [[ -n "$pid" && "$pid" != "$E2E_XVFB_PID" ]] && kill "$pid" 2>/dev/null
    done
    [[ -n "${E2E_XVFB_PID:-}" ]] && kill "$E2E_XVFB_PID" 2>/dev/null
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    E2E_PIDS=()
}

# e2e_start PROGRAM ARGS... : starts a native program in the background in
# the work folder, its output to a log (E2E_LOG). Sets E2E_PID and watches it.
e2e_start() {
    local exe=$1
    shift
    E2E_LOG=$E2E_LOG_DIR/$(basename "$E2E_WORK")-$(basename "$exe").log
    "$exe" "$@" >>"$E2E_LOG" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    E2E_TEST_PIDS+=("$E2E_PID")
    E2E_NAME_OF[$E2E_PID]=$(basename "$exe")
    E2E_LOG_OF[$E2E_PID]=$E2E_LOG
    E2E_WATCH_PID=$E2E_PID
}

# e2e_run PROGRAM ARGS... : a tool of the harness run to its end (exit codes
# 0 and 1 are answers; others, or no end within 30 s, fail the tool).
e2e_run() {
    local err=$E2E_LOG_DIR/run-$$-$BASHPID.err rc
    timeout 30 "$@" 2>"$err"
    rc=$?
    if ((rc > 1)); then
        e2e_tool_failed "$(basename "$1")" "$rc" "$( ((rc == 124)) && echo "no end within 30 s; ")$(head -n 1 "$err")"
    fi
    cat "$err" >>"$E2E_LOG_DIR/tools.log" 2>/dev/null
    rm -f "$err"
    return "$rc"
}

# e2e_wait_window NAME [SECONDS] : the X id of the first mapped window named
# exactly NAME (a window manager's frame has no name, so this is the
# program's own window).
e2e_wait_window() {
    local name=$1 deadline=$((SECONDS + ${2:-30})) id
    while :; do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        e2e_watched_ended && return 1
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# e2e_list_windows : the top-level windows with their names, classes and
# places, for a failure's record.
e2e_list_windows() { xwininfo -root -children 2>/dev/null; }

# e2ex_class_of ID : "INSTANCE CLASS" of a window's WM_CLASS.
e2ex_class_of() {
    xprop -id "$1" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = "\(.*\)", "\(.*\)"$/\1 \2/p'
}

# e2ex_title_of ID : the window's _NET_WM_NAME.
e2ex_title_of() {
    xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# --- the stand-ins ----------------------------------------------------------------

# e2ex_standin_start PROGRAM ARGS... : a stand-in simulator (standin-sim or
# standin-wx) with class E2EX_CLASS and title E2EX_TITLE unless ARGS say
# otherwise; waits for its window and its first paint. Sets E2EX_SIM_PID,
# E2EX_SIM_LOG and E2EX_SIM (X id).
e2ex_standin_start() {
    local exe=$1 title=$E2EX_TITLE a prev=""
    shift
    for a in "$@"; do [[ "$prev" == --title ]] && title=$a; prev=$a; done
    e2e_need "$exe" || return 1
    e2e_start "$exe" --class "$E2EX_CLASS" --title "$E2EX_TITLE" "$@"
    E2EX_SIM_PID=$E2E_PID E2EX_SIM_LOG=$E2E_LOG
    E2EX_SIM=$(e2e_wait_window "$title" 30) || { e2e_fail "the stand-in's window \"$title\" did not show within 30 s"; return 1; }
    e2e_until 10 e2e_log_has "standin: window shown" "$E2EX_SIM_LOG" ||
        { e2e_fail "the stand-in did not log its first paint within 10 s"; return 1; }
}

# e2ex_find_pattern W H : where a W x H pattern lies on the screen now, from
# its red block (block 1, the only pure red of the pattern and the desktop):
# prints "X Y W H"; fails when no red block of the right size shows.
e2ex_find_pattern() {
    local w=$1 h=$2 shot box bw bh bx by
    shot=$(e2e_snap) || return 1
    box=$(convert "$shot" -fill black +opaque '#FF0000' -format '%@' info: 2>/dev/null)
    rm -f "$shot"
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { echo "  no red block on the screen"; return 1; }
    bw=${BASH_REMATCH[1]} bh=${BASH_REMATCH[2]} bx=${BASH_REMATCH[3]} by=${BASH_REMATCH[4]}
    ((bw == 2 * w / 4 - w / 4 && bh == h / 4)) || { echo "  the red block is ${bw}x${bh}, not $((2 * w / 4 - w / 4))x$((h / 4))"; return 1; }
    echo "$((bx - w / 4)) $by $w $h"
}

# e2ex_shows_source_pattern X Y W H [--flipped] : the screen shows the
# stand-in's own pattern (the source colours, exactly) at X,Y, W x H: one
# point inside each block. Prints the blocks that differ.
e2ex_shows_source_pattern() {
    local x0=$1 y0=$2 w=$3 h=$4 flip=${5:-} expect points=() want=() i bx by src got bad=0 n
    # The sample points of a full-size picture (size 255) are the source's.
    e2e_ini "$E2E_WORK/full-size.ini" 0,0,0,128,255,0,0,0
    expect=$(e2e_expect --size "${w}x${h}" --ini "$E2E_WORK/full-size.ini") || return 1
    while read -r kind i bx by src _; do
        [[ "$kind" == block ]] || continue
        points+=("$((x0 + bx)) $((y0 + by))")
        want+=("$i $src")
    done <<<"$expect"
    if [[ "$flip" == --flipped ]]; then
        # Flipped, block i shows block 15 - i's colour (test_pattern.h).
        local -A src_of=()
        local k
        for k in "${want[@]}"; do read -r i src <<<"$k"; src_of[$i]=$src; done
        for k in "${!want[@]}"; do
            read -r i _ <<<"${want[$k]}"
            want[$k]="$i ${src_of[$((15 - i))]}"
        done
    fi
    local shot got_all=()
    shot=$(e2e_snap) || return 1
    mapfile -t got_all < <(e2e_pixels "$shot" "${points[@]}")
    rm -f "$shot"
    for n in "${!want[@]}"; do
        read -r i src <<<"${want[$n]}"
        got=${got_all[$n]:-none}
        if [[ "$(printf '0x%06X' $((src)))" != "$got" ]]; then
            echo "  block $i at (${points[$n]}): the stand-in draws $src, the screen shows $got"
            bad=1
        fi
    done
    return $bad
}

# e2e_geometry ID : "X Y W H" of the window's own area on the screen. (xdotool
# adds a window manager's frame offsets once more under a reparenting window
# manager; xwininfo's absolute corner is the window's own.)
e2e_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ {x = $NF} /Absolute upper-left Y:/ {y = $NF}
        /^  Width:/ {w = $NF} /^  Height:/ {h = $NF}
        END { if (w != "") print x, y, w, h }'
}

# --- the viewer -------------------------------------------------------------------

# e2ex_ini FILE DEFAULT [CLASS [TITLE]] : the Windows viewer's preset file
# (e2e_ini) with a [Simulator] group naming the stand-in after it.
e2ex_ini() {
    e2e_ini "$1" "$2"
    e2ex_simulator_group "${3-$E2EX_CLASS}" "${4-$E2EX_TITLE}" >>"$1"
}

# e2ex_simulator_group CLASS TITLE : the [Simulator] group as the file holds it.
e2ex_simulator_group() {
    printf '\r\n[Simulator]\r\nClass = %s\r\nTitle = %s\r\n' "$1" "$2"
}

# e2ex_viewer_start ARGS... : the Linux viewer (over a stand-in already
# running) in the work folder; waits for its window and first frame. Sets
# E2E_PID, E2E_VIEWER and E2E_VX E2E_VY E2E_VW E2E_VH, as the Wine suite's
# e2e_viewer_start does, so its checks apply unchanged.
e2ex_viewer_start() {
    E2E_VIEWER=""
    e2e_need "$E2EX_GLINTRA" || return 1
    e2e_start "$E2EX_GLINTRA" "$@"
    e2e_viewer_wait
}

# e2ex_over_picture : the viewer's window lies exactly on the stand-in's
# picture (the pattern found on the screen before the viewer covered it, in
# E2EX_SX..E2EX_SH); prints what differs.
e2ex_over_picture() {
    local now
    now=$(e2e_geometry "$E2E_VIEWER")
    [[ "$now" == "$E2EX_SX $E2EX_SY $E2EX_SW $E2EX_SH" ]] ||
        { echo "  the viewer is at $now, the stand-in's picture at $E2EX_SX $E2EX_SY $E2EX_SW $E2EX_SH"; return 1; }
}

# e2ex_picture_from_window DX DY : E2EX_SX..E2EX_SH from the stand-in's own
# window now, its picture DX,DY inside it and as large as the window less
# DX at the sides and DY at the top (0 0 for standin-sim).
e2ex_picture_from_window() {
    local x y w h
    read -r x y w h <<<"$(e2e_geometry "$E2EX_SIM")"
    E2EX_SX=$((x + $1)) E2EX_SY=$((y + $2)) E2EX_SW=$((w - 2 * $1)) E2EX_SH=$((h - $2 - $1))
}

# e2ex_not COMMAND... : succeeds when the command fails (for e2e_until).
e2ex_not() { ! "$@" >/dev/null 2>&1; }

# e2ex_moved_from ID "X Y" : the window's corner is no longer at X Y.
e2ex_moved_from() { [[ "$(e2e_geometry "$1" | cut -d' ' -f1,2)" != "$2" ]]; }

# e2ex_width_is ID W : the window is W pixels wide.
e2ex_width_is() { [[ "$(e2e_geometry "$1" | cut -d' ' -f3)" == "$2" ]]; }
