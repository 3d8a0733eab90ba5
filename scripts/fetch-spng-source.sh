#!/usr/bin/env bash
# Fetches the source of libspng, the PNG decoder glintra-render uses, from
# Debian's source package (see fetch-debian-source.sh) into build/deps/libspng.
#   scripts/fetch-spng-source.sh [DEST]
exec "$(dirname "$0")/fetch-debian-source.sh" libspng libspng-dev spng/spng.c "${1:-build/deps/libspng}"
