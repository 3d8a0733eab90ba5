# wine-session.sh - one Wine prefix and one persistent Wine server for a test
# script that runs Windows programs under Wine. Source it after exporting
# WINEPREFIX and TMPDIR:
#
#   . "$root/tests/wine-session.sh"
#   wine_session_start || exit 2
#   trap wine_session_end EXIT
#
# A persistent server cannot start before its prefix exists ("chdir to
# ...prefix: No such file or directory"), and without one every program
# start runs a server of its own that ends with it: each start then costs
# half a second more, and a start can meet the server of the one before on
# its way out. So the prefix is made first (wineboot returns once it is
# whole), the server of that start is waited for until it has gone, and
# only then the persistent server starts. Plain sh, as run.sh is.
wine_session_server=${WINESERVER64:-/usr/lib/wine/wineserver64}

wine_session_start() {
    [ -d "$WINEPREFIX" ] || "${WINE64:-/usr/lib/wine/wine64}" wineboot -i >/dev/null 2>&1 || true
    "$wine_session_server" -w 2>/dev/null || true
    if ! "$wine_session_server" -p 2>/dev/null; then
        echo "wine session: no Wine server could be started for $WINEPREFIX" >&2
        return 1
    fi
}

wine_session_end() {
    "$wine_session_server" -k 2>/dev/null || true
}
