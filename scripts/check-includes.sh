#!/usr/bin/env bash
# check-includes.sh - every project include runs from a folder to itself or to
# a folder before it in cmake/folder-order.txt, never to one after it: the
# folders stay layers, with no cycle between them.
#   scripts/check-includes.sh
# Prints each include that runs the wrong way (file:line, the include, and the
# two folders); exit 0 only when there is none. Files outside the listed
# folders (tests/) are not checked.
# Within a folder too the files stay in an order: no cycle of includes
# between its modules (a module is x.h with x.cpp; a stage's vector code in
# x_simd.* belongs to x). A cycle is printed as the chain of modules.
set -u
cd "$(dirname "$0")/.." || exit 2
order=cmake/folder-order.txt

git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.c' '*.in' | xargs -0 grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
awk -v order="$order" '
    BEGIN {
        while ((getline dir < order) > 0) if (dir ~ /^[a-z]/) folder[n++] = dir
    }
    # The index of the longest listed folder that holds the path, or -1.
    function rank(path,    i, best, len) {
        best = -1; len = 0
        for (i = 0; i < n; i++)
            if (index(path, folder[i] "/") == 1 && length(folder[i]) > len) { best = i; len = length(folder[i]) }
        return best
    }
    {
        split($0, part, ":")
        file = part[1]; line = part[2]
        target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
        from = rank(file); to = rank(target)
        if (from >= 0 && to > from) {
            printf "%s:%s: includes \"%s\" (%s/ may not include %s/)\n", file, line, target, folder[from], folder[to]
            bad = 1
        }
    }
    END {
        if (!bad) {
            chain = folder[0]
            for (i = 1; i < n; i++) chain = chain " -> " folder[i]
            print "ok   includes follow " chain
        }
        exit bad
    }'
layers=$?

git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.c' | grep -zv '^tests/' | xargs -0 grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
awk '
    function module(path) { sub(/\.(h|hpp|cpp|c)$/, "", path); sub(/_simd$/, "", path); return path }
    {
        split($0, part, ":")
        from = module(part[1])
        target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
        to = module(target)
        if (from != to && !((from, to) in edge)) { edge[from, to] = 1; out[from] = out[from] " " to }
    }
    # Depth first; a module met again while on the path closes a cycle.
    function visit(m,    next_, list, i, k) {
        state[m] = 1; path[depth++] = m
        k = split(out[m], list, " ")
        for (i = 1; i <= k; i++) {
            next_ = list[i]
            if (state[next_] == 1) { report(next_); continue }
            if (state[next_] == 0) visit(next_)
        }
        depth--; state[m] = 2
    }
    function report(m,    i, chain) {
        for (i = 0; i < depth && path[i] != m; i++) ;
        chain = path[i]
        for (i++; i < depth; i++) chain = chain " -> " path[i]
        print "include cycle: " chain " -> " m
        bad = 1
    }
    END {
        for (m in out) if (state[m] == 0) visit(m)
        if (!bad) print "ok   no include cycle between the modules of a folder"
        exit bad
    }'
cycles=$?
[ "$layers" -eq 0 ] && [ "$cycles" -eq 0 ]
