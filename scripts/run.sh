#!/usr/bin/env bash
# Builds everything (Release, no tests), starts the simulated trading server on a free
# loopback port, runs the sample host kv_demo against it and stops the server afterwards,
# whatever happens. Installs the dependencies first when any is missing.
#
#   scripts/run.sh [account id]
#
# KV_BUILD_DIR (default build/release) and KV_JOBS (default: all processors) steer the
# build; the exit status is kv_demo's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${KV_BUILD_DIR:-build/release}
JOBS=${KV_JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF \
  -DKV_BUILD_BENCH=OFF >/dev/null
ninja -C "$BUILD_DIR" -j"$JOBS"

SERVER=$(find "$BUILD_DIR" -type f -name kv_simserver -perm -u+x | head -n 1)
DEMO="$(cd "$BUILD_DIR" && pwd)/kv_demo"
if [ -z "$SERVER" ] || [ ! -x "$DEMO" ]; then
  echo "run.sh: kv_simserver or kv_demo was not built under $BUILD_DIR" >&2
  exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kv_run.XXXXXX")
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -TERM "$SERVER_PID" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$SERVER_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$SERVER" --data samples/sim_default.json >"$WORK/server.out" 2>"$WORK/server.err" &
SERVER_PID=$!

# The server prints its port as the first line once it accepts connections.
PORT=""
for _ in $(seq 100); do
  PORT=$(head -n 1 "$WORK/server.out" 2>/dev/null || true)
  [ -n "$PORT" ] && break
  if ! kill -0 "$SERVER_PID" 2>/dev/null; then
    echo "run.sh: the simulated server ended at start:" >&2
    cat "$WORK/server.err" >&2
    exit 1
  fi
  sleep 0.1
done
if ! [[ "$PORT" =~ ^[0-9]+$ ]]; then
  echo "run.sh: the simulated server gave no port within 10 seconds" >&2
  cat "$WORK/server.err" >&2
  exit 1
fi
echo "simulated server on 127.0.0.1:$PORT"

# The sample settings with the server's address, plus any thread pool the API object needs
# that the sample does not list. The settings live in a directory of their own: the CSV order
# log goes beside it and is removed with it.
mkdir -p "$WORK/config"
awk -v port="$PORT" -v logprops="$PWD/samples/log4cxx.properties" '
  function addPools() {
    if (!added) {
      split("pushdata pushquotedata KvTraderApi kvjoin", need, " ")
      for (i = 1; i <= 4; i++) if (!(tolower(need[i]) in pools)) print need[i] " = 1"
      added = 1
    }
  }
  {
    line = $0; sub(/#.*/, "", line); gsub(/^[ \t]+|[ \t]+$/, "", line)
    if (line ~ /^\[/) {
      if (section == "threadpools") addPools()
      section = tolower(line); gsub(/^\[[ \t]*|[ \t]*\]$/, "", section)
    } else if (section == "threadpools" && line ~ /=/) {
      key = line; sub(/[ \t]*=.*/, "", key); pools[tolower(key)] = 1
    } else if (section == "client_trade" && tolower(line) ~ /^address[ \t]*=/) {
      print "address = 127.0.0.1:" port; next
    } else if (section == "app" && tolower(line) ~ /^logpath[ \t]*=/) {
      print "logPath = " logprops; next
    } else if (section == "app" && tolower(line) ~ /^logwatch[ \t]*=/) {
      print "logWatch = 0"; next
    }
    print
  }
  END {
    if (section == "threadpools") addPools()
    else if (!added) { print "[threadPools]"; addPools() }
  }' samples/traderApi.ini >"$WORK/config/traderApi.ini"

# Without arguments the demo orders on the simulator's first account.
if [ $# -eq 0 ]; then
  ACCOUNT=$(grep -o '"accountId": *"[^"]*"' samples/sim_default.json | head -n 1 |
    sed 's/.*"\([^"]*\)"$/\1/' || true)
  if [ -n "$ACCOUNT" ]; then set -- "$ACCOUNT"; fi
fi

rc=0
(cd "$WORK" && "$DEMO" "$WORK/config/traderApi.ini" "$@") || rc=$?
if [ "$rc" -ne 0 ] && [ -s "$WORK/kv_demo.log" ]; then
  echo "run.sh: kv_demo ended with status $rc; the end of its log:" >&2
  tail -n 20 "$WORK/kv_demo.log" >&2
fi
exit "$rc"
