#!/usr/bin/env bash
# Installs the Debian packages the project needs. Quiet and quick when
# everything is present; runs apt-get update once before installing anything.
# Works as root or through sudo.
#
#   install-deps.sh           what building, testing and benchmarking need
#   install-deps.sh look      also what `make look` needs to show the program
#                             under a virtual X server and take a screenshot
#   install-deps.sh fuzz      also clang with libFuzzer and the sanitizers,
#                             for `make fuzz`
set -euo pipefail

packages=(
  # Compiler and build.
  g++ cmake make
  # Qt 6 (its CMake package needs the OpenGL headers) and the fonts the
  # program draws with: Liberation Sans has Arial's metrics.
  qt6-base-dev libgl-dev fonts-liberation
  # Tests and benchmarks; pdftoppm and pdftotext read the printed report's
  # PDF pages back.
  libgtest-dev libbenchmark-dev poppler-utils
  # The engine's exact integers (Boost.Multiprecision), and the geometry
  # libraries the tests and benchmarks compare the engine with.
  libboost-dev libgeos-dev libpolyclipping-dev
  # areolith-calc: Qt's SVG module writes the plot as SVG and renders the
  # icon's PNG sizes at build time; the tests validate the desktop entry,
  # the AppStream metainfo and the man page with these tools.
  qt6-svg-dev desktop-file-utils appstream groff-base
)

for group in "$@"; do
  case "$group" in
    look) packages+=(xvfb xauth xdotool imagemagick) ;;
    fuzz) packages+=(clang libclang-rt-dev) ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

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
