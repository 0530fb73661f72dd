#!/usr/bin/env bash
# Runs one test program (the command line given) on an X display of its own.
# Test programs run side by side; on one shared display a window of one
# program can appear under the pointer while another drags a slider, and the
# pointer moves Wine then reports land in the wrong test. With a display
# each, a program only ever meets its own windows (and its children's).
set -u
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
number=
for _ in $(seq 100); do
  number=$(head -n1 "$fdfile" 2>/dev/null)
  [ -n "$number" ] && break
  sleep 0.05
done
rm -f "$fdfile"
if [ -z "$number" ]; then
  echo "on-own-display: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
export DISPLAY=":$number"
# The pointer in the far corner, away from every window.
xdotool mousemove 1279 1023 >/dev/null 2>&1 || true
# A test program that is ended from outside (a wineserver that went away)
# can exit with 0: it has passed only when GoogleTest said so at its end.
log=$(mktemp)
"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
if [ "$rc" -eq 0 ] && ! grep -q '^\[  PASSED  \] [0-9]* test' "$log"; then
  echo "on-own-display: the program ended before its tests finished" >&2
  rc=1
fi
rm -f "$log"
exit $rc
