#!/usr/bin/env bash
# Builds the benchmark programs in Release, runs them and prints one table: each
# per-message cost beside its floor (the same work done by hand or by the bare
# library on the same machine, in the same run), their ratio and the goal.
#
#   scripts/bench.sh            build, run, print the table
#   scripts/bench.sh --no-build run what is already built
#
# KV_BENCH_DIR (default build/rel) is the build directory; KV_JOBS (default 2) the
# compile jobs; KV_BENCH_OUT keeps the programs' JSON results in that directory.
# The machine (processors, CPU model, load) is printed with the table: figures
# taken on a loaded machine are not comparable.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KV_BENCH_DIR:-build/rel}
JOBS=${KV_JOBS:-2}
PROGRAMS=(frame_cost_bench transport_bench rpc_bench order_bench datamodel_bench)

if [ "${1:-}" != "--no-build" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF \
    -DKV_BUILD_BENCH=ON >/dev/null
  ninja -C "$BUILD_DIR" -j"$JOBS" "${PROGRAMS[@]}"
fi

OUT=${KV_BENCH_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/kv_bench.XXXXXX")}
mkdir -p "$OUT"
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

run() {
  local name=$1
  shift
  echo "running $name" >&2
  "$BUILD_DIR/bench/$name" --benchmark_out="$OUT/$name.json" --benchmark_out_format=json "$@" \
    >/dev/null
}

run frame_cost_bench
run transport_bench --benchmark_filter='BM_Transport/size:200/code:0/'
run rpc_bench --benchmark_filter='BM_TcpPingPong|BM_RpcRoundTrip'
run order_bench --benchmark_filter='BM_OrderCall|BM_OrderByHand|BM_OrderRoundTrip|BM_PushDispatch'
run datamodel_bench

LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
CPU=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
MHZ=$(grep -m1 'cpu MHz' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//; s/\..*//')
echo
echo "machine: $(nproc) processors, ${CPU:-unknown CPU} ${MHZ:+at $MHZ MHz}; load average ${LOAD_BEFORE} before, ${LOAD_AFTER} after"
echo

python3 - "$OUT" <<'EOF'
import json
import os
import sys

out = sys.argv[1]
runs = {}
for name in os.listdir(out):
    if name.endswith(".json"):
        with open(os.path.join(out, name)) as f:
            for b in json.load(f).get("benchmarks", []):
                if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                    continue
                key = b["name"]
                # Single-threaded work is timed by its CPU time, which a busy machine
                # disturbs less; exchanges between threads by the clock on the wall.
                b["wall"] = "/real_time" in key or "/manual_time" in key
                for suffix in ("/real_time", "/manual_time"):
                    key = key.replace(suffix, "")
                key = "/".join(p for p in key.split("/") if not p.startswith("iterations:"))
                runs[key] = b

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def ns(name):
    """Time per iteration in nanoseconds: wall time for exchanges, CPU time otherwise."""
    b = runs.get(name)
    if b is None:
        return None
    return b["real_time" if b["wall"] else "cpu_time"] * SCALE[b.get("time_unit", "ns")]


def counter(name, key):
    b = runs.get(name)
    return None if b is None or key not in b else float(b[key])


def per_item_ns(name):
    rate = counter(name, "items_per_second")
    return None if not rate else 1e9 / rate


def fmt_time(v):
    if v is None:
        return "n/a"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if v >= scale:
            return "%.3g %s" % (v / scale, unit)
    return "%.3g ns" % v


rows = []


def ratio_row(item, value, floor, goal, shown=fmt_time):
    """goal None: shown for explanation only, no verdict."""
    goal_text = "" if goal is None else "<= %gx" % goal
    if value is None or floor is None or floor == 0:
        rows.append((item, shown(value), shown(floor), "n/a", goal_text, "not measured"))
        return
    r = value / floor
    verdict = "" if goal is None else ("ok" if r <= goal else "MISSED")
    rows.append((item, shown(value), shown(floor), "%.2fx" % r, goal_text, verdict))


def floor_row(item, value, goal, unit, scale):
    if value is None:
        rows.append((item, "n/a", "", "", ">= %g %s" % (goal, unit), "not measured"))
        return
    v = value / scale
    rows.append((item, "%.3g %s" % (v, unit), "", "", ">= %g %s" % (goal, unit),
                 "ok" if v >= goal else "MISSED"))


sizes = ((200, "200 B"), (1 << 20, "1 MiB"))
for code, label in ((1, "zlib"), (3, "LZMA"), (5, "zstd")):
    for size, slabel in sizes:
        floor = ns("BM_LibraryReused/code:%d/size:%d" % (code, size))
        for reuse, rlabel in ((0, "defaults and sample ini"), (1, "isCompressReuse = 1")):
            ratio_row("compress %s frame %s (%s) vs reused library context" % (label, slabel, rlabel),
                      ns("BM_FrameCompress/code:%d/size:%d/reuse:%d" % (code, size, reuse)), floor, 2)
for size, slabel in sizes:
    ratio_row("compress Brotli %s front-end vs BrotliEncoderCompress" % slabel,
              ns("BM_BrotliFront/size:%d" % size), ns("BM_LibraryReused/code:8/size:%d" % size), 2)

floor_row("CRC-32 over 1 MiB", counter("BM_Crc32/size:%d" % (1 << 20), "bytes_per_second"),
          1, "GB/s", 1e9)
ratio_row("transport frame 200 B with CRC trailer vs without",
          per_item_ns("BM_Transport/size:200/code:0/crc:1"),
          per_item_ns("BM_Transport/size:200/code:0/crc:0"), 1.2)
ratio_row("  (frame writer + reader alone, 200 B, trailer vs none)",
          ns("BM_FrameCrc/size:200/crc:1"), ns("BM_FrameCrc/size:200/crc:0"), None)

us = lambda v: None if v is None else v * 1e3
for size, slabel in ((200, "200 B"), (20480, "20 KiB")):
    ratio_row("RPC round trip %s (median) vs bare TCP ping-pong" % slabel,
              us(counter("BM_RpcRoundTrip/size:%d" % size, "median_us")),
              us(counter("BM_TcpPingPong/size:%d" % size, "median_us")), 2)

# ns_per_call is an inverted rate: seconds per call.
sec = lambda v: None if v is None else v * 1e9
ratio_row("order() to bytes vs command encoded, framed, written by hand",
          sec(counter("BM_OrderCall", "ns_per_call")),
          sec(counter("BM_OrderByHand", "ns_per_call")), 3)
ratio_row("order() to onOrder (median) vs RPC round trip 200 B (median)",
          us(counter("BM_OrderRoundTrip", "median_us")),
          us(counter("BM_RpcRoundTrip/size:200", "median_us")), 1.5)

for enc in (1, 2, 3):
    ratio_row("record encoding %d encode, one record, vs hand-built" % enc,
              ns("BM_Encode/%d" % enc), ns("BM_RawEncode"), 1.5)
    ratio_row("record encoding %d decode, one record, vs hand-read" % enc,
              ns("BM_Decode/%d" % enc), ns("BM_RawDecode"), 2)
    ratio_row("record encoding %d encode, 10,000-record list, vs hand-built" % enc,
              ns("BM_EncodeList/%d" % enc), ns("BM_RawEncodeList"), 1.5)
    ratio_row("record encoding %d decode, 10,000-record list, vs hand-read" % enc,
              ns("BM_DecodeList/%d" % enc), ns("BM_RawDecodeList"), 2)

floor_row("order-detail pushes through one dispatch strand",
          counter("BM_PushDispatch", "items_per_second"), 200, "k/s", 1e3)

head = ("item", "measured", "floor", "ratio", "goal", "")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
line = lambda r: "  ".join(str(c).ljust(w) if i == 0 else str(c).rjust(w)
                           for i, (c, w) in enumerate(zip(r, widths))).rstrip()
print(line(head))
print("  ".join("-" * w for w in widths))
for r in rows:
    print(line(r))
EOF
echo
echo "results: $OUT"
