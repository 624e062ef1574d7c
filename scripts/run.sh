#!/usr/bin/env bash
# Builds the library and runs the sample host. Installs the dependencies first when any is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${KV_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF
ninja -C "$BUILD_DIR" -j"$(nproc)" kv_demo KvTraderApi
"$BUILD_DIR"/kv_demo "$@"
