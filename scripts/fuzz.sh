#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# starting from the seed corpora that fuzz/make_seeds.cpp writes (valid frames
# with every compression code and CRC mode, several frames per input, RPC
# replies and pushes, records in each encoding, compressed streams).
#
# Usage: scripts/fuzz.sh [seconds-per-target] [target-name-pattern]
#   default 30 seconds, every target; e.g. scripts/fuzz.sh 300 netpackage
# Environment: KV_BUILD_DIR (default build/fuzz), KV_JOBS (compile jobs,
# default the number of processors), KV_FUZZ_PARALLEL (targets run at once,
# default 1; each is one process).
# New inputs the fuzzers find go to $KV_BUILD_DIR/corpus/<target>; a crash
# leaves its input in $KV_BUILD_DIR/artifacts/<target>/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if ! command -v clang++ >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -q --no-install-recommends clang
fi
SECONDS_EACH=${1:-30}
PATTERN=${2:-}
BUILD_DIR=${KV_BUILD_DIR:-build/fuzz}
JOBS=${KV_JOBS:-$(nproc)}
PARALLEL=${KV_FUZZ_PARALLEL:-1}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_BUILD_FUZZ=ON -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF
# Only the fuzz targets and what they link (fuzz/CMakeLists.txt), not the whole library.
ninja -C "$BUILD_DIR" -j"$JOBS" kv_fuzz

SEEDS="$BUILD_DIR/seeds"
"$BUILD_DIR/fuzz/make_seeds" "$SEEDS"

run_one() {
  local target=$1 name
  name=$(basename "$target")
  local corpus="$BUILD_DIR/corpus/$name" artifacts="$BUILD_DIR/artifacts/$name"
  mkdir -p "$corpus" "$artifacts" "$SEEDS/$name"
  echo "== $name for ${SECONDS_EACH}s"
  # The first directory receives what the run finds; the seeds stay as written.
  local rc=0
  "$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$SEEDS/$name" \
    > "$BUILD_DIR/$name.log" 2>&1 || rc=$?
  tail -n 12 "$BUILD_DIR/$name.log"
  echo "== $name exit $rc"
  return $rc
}

failed=0
pids=()
for target in "$BUILD_DIR"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  case "$(basename "$target")" in *"$PATTERN"*) ;; *) continue ;; esac
  run_one "$target" &
  pids+=($!)
  if [ "${#pids[@]}" -ge "$PARALLEL" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit $failed
