#!/usr/bin/env bash
# Installs every build and test dependency from Debian packages.
# Safe to run again: it only calls apt-get when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libboost-all-dev liblog4cxx-dev libmongoclient-dev
  libssl-dev zlib1g-dev libzstd-dev libbrotli-dev libfmt-dev rapidjson-dev lzma-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openssl
  # Third-party peers of the transport tests (each skips cleanly without them):
  # SOCKS5 (microsocks), SOCKS4/5 with rules (dante), HTTP CONNECT (tinyproxy),
  # a TLS terminator (socat).
  microsocks dante-server tinyproxy-bin socat
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
