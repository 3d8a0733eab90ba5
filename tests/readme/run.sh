#!/usr/bin/env bash
# run.sh - runs the commands of the README's marked code blocks as a new user
# would type them, and remakes the pictures the README shows from them.
#
#   tests/readme/run.sh                     README.md, building and installing first
#   tests/readme/run.sh --program DIR       glintra-render from DIR; the build block is skipped
#   tests/readme/run.sh --readme FILE ...   another copy of the README (to check this test)
#   tests/readme/run.sh --self-check --program DIR
#                                           breaks a copy of the README three ways (an
#                                           option, an output, a picture) and expects
#                                           each to fail
# A block is marked by the line before its fence:
#   <!-- readme-test -->            runs in a scratch folder holding a copy of docs/ and
#                                   the inputs the examples take as the user's own
#                                   (face.png, shots/, recorded frames)
#   <!-- readme-test: checkout -->  runs in the checkout, before the others (the
#                                   build); whatever it installs lands under a scratch
#                                   root (DESTDIR), whose bin/ is on PATH for the others
# Each block runs as one bash script (set -e, a pattern matching nothing is an
# error). After it, every file its lines name (.png, .json, .ini, after >)
# must be there and not empty, every --out-dir must hold files, every pattern
# must match. The README's pictures (docs/*.png) that a block rewrote must
# equal the checkout's byte for byte. Prints ok/FAIL lines; exit 0 only when
# none failed. Needs ImageMagick's convert for the frames it makes and for
# docs/aod-example.sh (scripts/install-deps.sh package).
set -u
cd "$(dirname "$0")/../.." || exit 2
root=$PWD
readme=$root/README.md
program_dir=""
self_check=0
while (($#)); do
    case $1 in
        --program) program_dir=$(realpath "$2") || exit 2; shift 2 ;;
        --readme) readme=$(realpath "$2") || exit 2; shift 2 ;;
        --self-check) self_check=1; shift ;;
        *) echo "readme test: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

if ((self_check)); then
    [[ -n "$program_dir" ]] || { echo "readme test: --self-check needs --program DIR" >&2; exit 2; }
    scratch=$(mktemp -d /tmp/glintra-readme-check.XXXXXX)
    trap 'rm -rf "$scratch"' EXIT
    failed=0
    # A wrong option value, a command that writes nothing, a picture made differently.
    for change in 's/--light dawn --display amoled --scale 180/--light dusk --display amoled --scale 180/' \
                  's/^glintra-render --sheet --labels face.png sheet.png$/true --sheet --labels face.png sheet.png/' \
                  's/--filters-off --clip --scale 105/--filters-off --clip --scale 104/'; do
        sed -e "$change" "$readme" >"$scratch/README.md"
        if cmp -s "$readme" "$scratch/README.md"; then
            echo "FAIL the change '$change' matches nothing in the README"; failed=1; continue
        fi
        if "$0" --program "$program_dir" --readme "$scratch/README.md" >"$scratch/out.txt" 2>&1; then
            echo "FAIL the README test passed with '$change'"; failed=1
        else
            echo "ok   the README test fails with '$change': $(grep -m1 FAIL "$scratch/out.txt")"
        fi
    done
    exit $failed
fi

command -v convert >/dev/null || { echo "FAIL ImageMagick's convert is missing: run scripts/install-deps.sh package"; exit 1; }
scratch=$(mktemp -d /tmp/glintra-readme.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
ok() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

# The blocks: block-N.sh holds the text, block-N.where "scratch|checkout LINE".
awk -v out="$scratch" '
    /^<!-- readme-test(: checkout)? -->$/ { marked = ($0 ~ /checkout/) ? "checkout" : "scratch"; next }
    marked != "" && !inside && /^```/ { inside = 1; n++; print marked, NR + 1 > (out "/block-" n ".where"); next }
    inside && /^```/ { inside = 0; marked = ""; next }
    inside { print > (out "/block-" n ".sh"); next }
    { marked = "" }
' "$readme"
blocks=$(ls "$scratch"/block-*.where 2>/dev/null | wc -l)
((blocks > 0)) || { echo "FAIL no marked code block in $readme"; exit 1; }

# The user's own files that the examples name: a screenshot, a folder of
# them, and always-on frames of a recording that keep to the rules.
work=$scratch/work
mkdir -p "$work/shots" "$work/recordings/face" "$work/Glintra shots/REC"
cp -r "$root/docs" "$work/docs"
cp "$root/docs/face.png" "$work/face.png"
cp "$root/docs/face.png" "$root/docs/vision-face.png" "$work/shots/"
for frame in 0 1; do
    convert -size 120x120 xc:black -fill white -draw "circle $((40 + 40 * frame)),60 $((44 + 40 * frame)),60" \
        "$work/recordings/face/$(printf '%09d' $((frame * 60000))).png"
done
cp "$work/recordings/face/"*.png "$work/Glintra shots/REC/"
touch -d '-1 minute' "$scratch/start"
find "$work" -exec touch -h -d '-2 minutes' {} +

destdir=$scratch/root
if [[ -n "$program_dir" ]]; then
    path=$program_dir:$PATH
else
    path=$destdir/usr/local/bin:$PATH
fi

# file_words LINE... : the words of the command lines, one a line, quotes
# removed, comments left out.
file_words() {
    sed -e 's/^[[:space:]]*#.*//' -e 's/[[:space:]]#[^"]*$//' "$1" |
        sed -e ':a' -e '/\\$/N; s/\\\n//; ta' | tr -d "'" | xargs -n1 printf '%s\n' 2>/dev/null
}

# check_outputs BLOCK DIR LINE : what the block's lines name is there.
check_outputs() {
    local block=$1 dir=$2 line=$3 word previous="" bad=0 matches
    while IFS= read -r word; do
        case $previous in
            ">")
                [[ -s "$dir/$word" ]] || { fail "README line $line: '$word' (after >) is missing or empty"; bad=1; } ;;
            --out-dir)
                [[ -n "$(ls -A "$dir/$word" 2>/dev/null)" ]] ||
                    { fail "README line $line: --out-dir '$word' holds no file"; bad=1; } ;;
        esac
        if [[ "$word" == --out-dir=* ]]; then
            [[ -n "$(ls -A "$dir/${word#--out-dir=}" 2>/dev/null)" ]] ||
                { fail "README line $line: '$word' holds no file"; bad=1; }
        elif [[ "$word" == *[*?]* && "$word" == *.* ]]; then
            matches=$(cd "$dir" && shopt -s nullglob && IFS= && set -- $word && echo $#)
            ((matches > 0)) || { fail "README line $line: '$word' matches no file"; bad=1; }
        elif [[ "$word" =~ ^[^-].*\.(png|json|ini)$ ]]; then
            [[ -s "$dir/$word" ]] || { fail "README line $line: '$word' is missing or empty"; bad=1; }
        fi
        previous=$word
    done < <(file_words "$block")
    return $bad
}

# The build first (the top of the README shows an example before it), then
# the rest in order.
ordered=$(grep -l '^checkout ' "$scratch"/block-*.where | sort -V; grep -L '^checkout ' "$scratch"/block-*.where | sort -V)
for where in $ordered; do
    block=${where%.where}.sh
    read -r kind line <"$where"
    first=$(grep -m1 -v '^[[:space:]]*\(#.*\)\?$' "$block")
    if [[ "$kind" == checkout ]]; then
        if [[ -n "$program_dir" ]]; then
            echo "..   README line $line: the build block is skipped (--program $program_dir)"
            continue
        fi
        dir=$root
    else
        dir=$work
    fi
    # Errors name the README's line of the failing command.
    script=$(printf 'set -eE\nshopt -s failglob\ntrap '\''echo "failed at README line $((LINENO - 4 + %d)): $BASH_COMMAND" >&2'\'' ERR\n' "$line"
             cat "$block")
    if (cd "$dir" && PATH=$path DESTDIR=$destdir bash -c "$script") >"$where.log" 2>&1; then
        check_outputs "$block" "$dir" "$line" && ok "README line $line: $first"
    else
        fail "README line $line: $first: $(grep -m1 '^failed at' "$where.log" || tail -n 1 "$where.log")"
        sed 's/^/     /' "$where.log" | tail -n 5
    fi
done

# The pictures the README shows, as its commands remade them.
for picture in $(grep -o '](docs/[^)]*\.png)' "$readme" | sed 's/^](//; s/)$//' | sort -u); do
    if [[ "$work/$picture" -nt "$scratch/start" ]]; then
        if cmp -s "$work/$picture" "$root/$picture"; then
            ok "$picture remade by the README's commands, byte for byte"
        else
            fail "$picture as the README's commands make it differs from the checkout's"
        fi
    else
        echo "..   $picture is not made by a README command"
    fi
done

echo "$passed passed, $failed failed"
((failed == 0))
