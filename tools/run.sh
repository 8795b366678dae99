#!/bin/sh
# Sets everything up on a fresh Debian machine, builds, and starts KELVO
# (the console, or the script and options given as arguments).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
sh "$ROOT/tools/deps.sh"
sh "$ROOT/tools/build.sh"
exec "$ROOT/build/kelvo-view" "$@"
