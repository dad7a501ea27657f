#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Quiet and quick when everything is present; runs apt-get update once before
# installing anything. Works as root or through sudo.
set -euo pipefail

packages=(
  g++ cmake make
  qt6-base-dev libgl-dev
  fonts-liberation
  xvfb xauth xdotool imagemagick
  libgtest-dev libbenchmark-dev
  libboost-dev libgeos-dev libpolyclipping-dev
)

# `install-deps.sh fuzz`: also clang with libFuzzer and the sanitizers, for
# `make fuzz` only.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and no root rights or sudo to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
