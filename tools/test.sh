#!/bin/sh
# Sets everything up, builds, and runs the whole test suite: once normally
# and once with the collector in stress mode.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
sh "$ROOT/tools/deps.sh"
sh "$ROOT/tools/build.sh"
cd "$ROOT/build"
ctest --output-on-failure
echo "== again with the collector in stress mode"
KELVO_GC_STRESS=1 ctest --output-on-failure -E "fuzz-|lang-compiled"
