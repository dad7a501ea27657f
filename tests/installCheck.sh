#!/usr/bin/env bash
# The build installed into a staging folder, as `cmake --install` installs it
# for a user, and checked as a desktop expects it: both programs, the desktop
# entry and the AppStream metainfo passing their validators, the icon as SVG
# and in every PNG size at that size, the manual page without groff warnings.
#
#   installCheck.sh BUILD_DIR
set -euo pipefail
build=$1
id=org.areolith.Areolith
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=$stage/usr
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/areolith bin/areolith-calc; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
for f in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man1/areolith-calc.1; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done

# The validators: no error, no warning, no hint.
out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli validate: $out"
# The metainfo, the desktop entry and the icons as one installed tree.
out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"

# The entry starts the installed program and names the installed icon.
grep -qx "Exec=areolith" "$prefix/share/applications/$id.desktop" || fail "Exec is not areolith"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "Icon is not $id"

# Every PNG size is a PNG of that size (width and height from its header).
for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ ! -s "$png" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  read -r -a head <<<"$(od -An -tu1 -N24 -w24 "$png")"
  [ "${head[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || fail "${size}x${size} icon is not a PNG"
  w=$(( head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19] ))
  h=$(( head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23] ))
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}x${size} icon is ${w}x${h}"
done

out=$(groff -man -ww -z "$prefix/share/man/man1/areolith-calc.1" 2>&1) || fail "groff: $out"
[ -z "$out" ] || fail "groff warns: $out"

out=$("$prefix/bin/areolith-calc" --version 2>&1) || fail "the installed areolith-calc does not run: $out"
[ "$out" = "areolith-calc 1.1" ] || fail "the installed areolith-calc says '$out'"

[ "$failures" -eq 0 ] && echo "install check: all files in place and valid"
exit "$failures"
