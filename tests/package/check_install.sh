#!/bin/sh
# Installs the built library into a temporary prefix and builds the sample host outside
# the tree against that prefix, once with find_package and once with pkg-config; each
# host must start (the loader finds the library and the libraries beside it). Nothing
# of the library is rebuilt: `cmake --install` only copies what the build made.
#
#   check_install.sh <build dir> <source dir> <C++ compiler>
set -eu
build=$1
source=$2
cxx=$3
base=${KV_TEST_TMP:-/tmp}
mkdir -p "$base"
work=$(mktemp -d "$base/package_XXXXXX")
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"
  exit 1
}

# The headers a host sees: the public header and what it includes, nothing else.
headers=$(cd "$prefix/include" && find . -type f | sort | tr '\n' ' ')
expected="./kvi/KvEnums.h ./kvi/KvError.h ./kvi/KvStructs.h ./kvi/KvTraderApi.h "
if [ "$headers" != "$expected" ]; then
  echo "installed headers: $headers (expected $expected)"
  exit 1
fi

# The sample host's sources alone, in a tree of their own.
src=$work/src
mkdir -p "$src/samples"
cp "$source/samples/kv_demo.cpp" "$src/"
cp "$source/samples/kv_demo.h" "$src/samples/"
cp "$source/tests/package/host/CMakeLists.txt" "$src/"

# find_package
cmake -S "$src" -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/cmake.log" 2>&1 || {
  cat "$work/cmake.log"
  exit 1
}
cmake --build "$work/cmake" >"$work/cmake-build.log" 2>&1 || {
  cat "$work/cmake-build.log"
  exit 1
}
"$work/cmake/kv_demo" --help 2>"$work/cmake-run.log" || {
  cat "$work/cmake-run.log"
  exit 1
}
grep -q "usage: kv_demo" "$work/cmake-run.log"

# pkg-config
pc=$(find "$prefix" -name KvTraderApi.pc)
export PKG_CONFIG_PATH="${pc%/*}"
libdir=$(pkg-config --variable=libdir KvTraderApi)
# shellcheck disable=SC2046
"$cxx" -std=c++17 -O1 $(pkg-config --cflags KvTraderApi) "$src/kv_demo.cpp" \
  -o "$work/kv_demo_pc" $(pkg-config --libs KvTraderApi) -Wl,-rpath,"$libdir" -pthread \
  >"$work/pc-build.log" 2>&1 || {
  cat "$work/pc-build.log"
  exit 1
}
"$work/kv_demo_pc" --help 2>"$work/pc-run.log" || {
  cat "$work/pc-run.log"
  exit 1
}
grep -q "usage: kv_demo" "$work/pc-run.log"
echo "installed into $prefix; the sample host built with find_package and with pkg-config"
