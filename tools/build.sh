#!/bin/sh
# Configures and builds KELVO in release mode into build/.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# A compiler cache, when installed, makes rebuilds of several checkouts cheap;
# paths below the root are hashed relative to it so checkouts share entries.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$ROOT"
fi
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The progress lines are dropped, but a failed build shows what the
# compiler said.
log=$(mktemp)
if ! ninja -C "$ROOT/build" -j"$(nproc)" >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
