#!/usr/bin/env bash
# Starts the program on a virtual X server, waits until its window shows,
# saves a screenshot of the whole screen and ends the program.
#   look.sh PROGRAM OUT.png
set -euo pipefail
program=$1 out=$2
inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat > "$inner" <<INNER
"$program" & pid=\$!
for i in \$(seq 1 80); do
  [ -n "\$(xdotool search --onlyvisible --pid \$pid 2>/dev/null)" ] && break
  sleep 0.25
done
sleep 1
import -window root "$out"
kill \$pid
INNER
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$inner"
echo "look: saved $out"
