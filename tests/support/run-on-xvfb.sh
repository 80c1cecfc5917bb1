#!/usr/bin/env bash
# Runs one test command on a virtual X display of its own (the xcb platform), so that X11's own
# key bindings and focus meet the programs as on a desktop. A display per process: two test
# programs on one server would take the keyboard focus from each other.
set -uo pipefail
fifo=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-fd.XXXXXX")
mkfifo "$fifo"
# The offscreen platform's screen size, so that both runs lay windows out alike.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xpid=$!
read -r -t 20 num <"$fifo"
rm -f "$fifo"
if [ -z "${num:-}" ]; then
  echo "run-xvfb: Xvfb did not start" >&2
  kill "$xpid" 2>/dev/null
  exit 1
fi
trap 'kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null' EXIT
DISPLAY=":$num" QT_QPA_PLATFORM=xcb "$@"
