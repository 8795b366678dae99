#!/bin/sh
# Configures and builds KELVO in release mode into build/.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$ROOT/build" -j"$(nproc)" >/dev/null
