#!/usr/bin/env bash
# docs-shots.sh - the README's picture of the Linux viewer: the viewer over
# the wxWidgets stand-in's watch face, under openbox on a private Xvfb.
#
#   tests/e2e-x11/docs-shots.sh [OUTDIR]      (default docs/; writes viewer-linux.png)
set -u
cd "$(dirname "$0")/../.." || exit 2
out=$(realpath -m "${1:-docs}")
source tests/e2e-x11/lib.sh
trap 'e2e_session_end; rm -rf "${E2E_SESSION_DIR:-/nonexistent}"' EXIT
E2EX_WM=openbox e2e_session_start >/dev/null || exit 1
e2e_test_begin "the README's picture of the Linux viewer" >/dev/null
if e2ex_standin_start "$E2EX_STANDIN_WX" --pos 60,60 --title "Fenix 7 stand-in"; then
    E2EX_TITLE="Fenix 7 stand-in" e2ex_ini Glintra.ini 0,0,1,128,255,0,0,0 "$E2EX_CLASS" "Fenix 7"
    if e2ex_viewer_start; then
        # The stand-in's frame from openbox and the viewer over its client area.
        read -r fx fy fw fh <<<"$(e2e_geometry "$E2EX_SIM")"
        shot=$(e2e_snap)
        mkdir -p "$out"
        convert "$shot" -crop "$((fw + 40))x$((fh + 70))+$((fx - 20))+$((fy - 50))" +repage "$out/viewer-linux.png"
        echo "docs-shots: $out/viewer-linux.png"
        e2e_key "$E2E_VIEWER" Escape
    fi
fi
rc=$E2E_TEST_FAILED
exit "$rc"
