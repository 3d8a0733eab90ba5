# builds.sh - the build folders the test scripts take (sourced by sh and bash).
#
# GLINTRA_WIN_BUILD (the MinGW-w64 build) and GLINTRA_NATIVE_BUILD (the
# native one) name them when set. Otherwise each is the folder whose program
# was built last, of those scripts/test.sh builds (build/windows-ci,
# build/native-ci) and those the README's commands build (build/windows,
# build/native); with none built yet, the -ci folders. A script that misses a
# program says in one line which command builds it.
#   . "$root/tests/builds.sh"
#   glintra_builds "$root" [PROGRAM]    sets and exports both; PROGRAM is the
#                                       native one the script needs (default
#                                       tools/glintra-render/glintra-render)
#   glintra_built FILE... || exit 2     "not built: FILE (build it with: ...)" for a missing one

# glintra_pick PROGRAM DIR... : the DIR whose PROGRAM is newest; the first
# DIR when none holds it.
glintra_pick() {
    _glintra_program=$1
    shift
    _glintra_pick=$1
    for _glintra_dir in "$@"; do
        if [ -f "$_glintra_dir/$_glintra_program" ] &&
            { [ ! -f "$_glintra_pick/$_glintra_program" ] ||
                [ "$_glintra_dir/$_glintra_program" -nt "$_glintra_pick/$_glintra_program" ]; }; then
            _glintra_pick=$_glintra_dir
        fi
    done
    echo "$_glintra_pick"
}

glintra_builds() {
    if [ -z "${GLINTRA_WIN_BUILD:-}" ]; then
        GLINTRA_WIN_BUILD=$(glintra_pick app/glintra.exe "$1/build/windows-ci" "$1/build/windows")
    fi
    if [ -z "${GLINTRA_NATIVE_BUILD:-}" ]; then
        GLINTRA_NATIVE_BUILD=$(glintra_pick "${2:-tools/glintra-render/glintra-render}" \
            "$1/build/native-ci" "$1/build/native")
    fi
    export GLINTRA_WIN_BUILD GLINTRA_NATIVE_BUILD
}

# glintra_build_command DIR : the command that builds everything of DIR.
glintra_build_command() {
    case ${1%/} in
        */build/native | */build/native-ci | */build/native-asan | */build/windows | */build/windows-ci)
            _glintra_preset=${1%/}
            _glintra_preset=${_glintra_preset##*/}
            echo "cmake --preset $_glintra_preset && cmake --build --preset $_glintra_preset" ;;
        *) echo "cmake --build $1" ;;
    esac
}

glintra_built() {
    for _glintra_file in "$@"; do
        [ -f "$_glintra_file" ] && continue
        case $_glintra_file in
            "$GLINTRA_WIN_BUILD"/*) _glintra_dir=$GLINTRA_WIN_BUILD ;;
            "$GLINTRA_NATIVE_BUILD"/*) _glintra_dir=$GLINTRA_NATIVE_BUILD ;;
            *) _glintra_dir=$(dirname "$_glintra_file") ;;
        esac
        echo "not built: $_glintra_file (build it with: $(glintra_build_command "$_glintra_dir"))"
        return 1
    done
}
