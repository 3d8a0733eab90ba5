#!/usr/bin/env bash
# docs-shots.sh - takes the README's screenshots from a real run under Wine:
# the viewer over the moving stand-in watch face (viewer.png), the bar with a
# status line (status-line.png), the shortcut panel (panel.png) and the
# always-on meter's line above the bar (aod-meter.png).
#
#   tests/e2e/docs-shots.sh [OUTDIR]          (default docs/)
# Uses the same builds and private session as tests/e2e/run.sh.
set -u
cd "$(dirname "$0")/../.." || exit 2
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
source tests/e2e/lib.sh
trap 'e2e_session_end; [[ -n "${E2E_SESSION_DIR:-}" ]] && rm -rf "$E2E_SESSION_DIR"' EXIT
e2e_session_start >/dev/null || exit 1

# e2e_shot_viewer FILE : the viewer with a 20-pixel margin of the screen around it.
e2e_shot_viewer() {
    local shot
    shot=$(e2e_snap)
    e2e_crop "$shot" $((E2E_VX - 20)) $((E2E_VY - 20)) $((E2E_VW + 40)) $((E2E_VH + 40)) "$1"
    echo "saved $1"
}

# e2e_pixel_changed X Y COLOUR : the screen pixel is no longer COLOUR.
e2e_pixel_changed() { [[ "$(e2e_screen_pixel "$1" "$2")" != "$3" ]]; }

e2e_test_begin "README screenshots"
e2e_ini Glintra.ini 0,0,1,128,255,0,0,0
e2e_viewer_start --pos 60,40 || exit 1
# A moment of the moving face: its seconds hand has gone round a little.
sleep 1.5
e2e_shot_viewer "$out/viewer.png"
# The status strip darkens the corner of the bar's top edge; the shortcut
# panel covers a point at the left of the face.
read -r sx sy <<<"$(e2e_status_point)"
px=$((E2E_VX + 60)) py=$((E2E_VY + 100))
corner=$(e2e_screen_pixel "$sx" "$sy")
e2e_key "$E2E_VIEWER" l
e2e_until 5 e2e_pixel_changed "$sx" "$sy" "$corner"
shown=$(e2e_now_ms)
e2e_shot_viewer "$out/status-line.png"
e2e_sleep_until $((shown + 1600))  # the status line has gone after six ticks
face=$(e2e_screen_pixel "$px" "$py")
e2e_key "$E2E_VIEWER" F1
e2e_until 5 e2e_pixel_changed "$px" "$py" "$face"
e2e_shot_viewer "$out/panel.png"
e2e_key "$E2E_VIEWER" F1 l
# The meter's strip darkens the bar's top edge at the left; a moment after its
# status line has gone, the line alone.
mx=$((E2E_VX + 2)) my=$((E2E_VY + E2E_VH - 60))
edge=$(e2e_screen_pixel "$mx" "$my")
e2e_key "$E2E_VIEWER" o
e2e_until 5 e2e_pixel_changed "$mx" "$my" "$edge"
e2e_sleep_until $(($(e2e_now_ms) + 2500))
e2e_shot_viewer "$out/aod-meter.png"
e2e_key "$E2E_VIEWER" o Escape
e2e_wait_exit "$E2E_PID" 10
