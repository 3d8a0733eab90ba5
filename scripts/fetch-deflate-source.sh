#!/usr/bin/env bash
# Fetches the source of libdeflate, which inflates and deflates glintra-render's
# PNG image data, from Debian's source package (see fetch-debian-source.sh) into
# build/deps/libdeflate.
#   scripts/fetch-deflate-source.sh [DEST]
exec "$(dirname "$0")/fetch-debian-source.sh" libdeflate libdeflate-dev libdeflate.h "${1:-build/deps/libdeflate}"
