#!/usr/bin/env bash
# Usage: run-on-openbox.sh WIDTHxHEIGHT command...
# Runs one test command on a virtual X display of its own of that size with a reparenting window
# manager (openbox) framing its windows, as on a user's desktop: title bars and borders that the
# window manager adds, and tells the program about, only after a window is mapped.
set -uo pipefail
size=$1
shift
if ! command -v openbox >/dev/null; then
  echo "run-openbox: openbox is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/openbox-run.XXXXXX")
mkfifo "$dir/display" "$dir/ready"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/display" >/dev/null 2>&1 &
xpid=$!
wmpid=
trap 'kill $wmpid "$xpid" 2>/dev/null; wait $wmpid "$xpid" 2>/dev/null; rm -rf "$dir"' EXIT
read -r -t 20 num <"$dir/display"
if [ -z "${num:-}" ]; then
  echo "run-openbox: Xvfb did not start" >&2
  exit 1
fi
# Its own configuration and no session: nothing of the user's desktop; --startup tells when the
# window manager has taken the display.
export DISPLAY=":$num"
XDG_CONFIG_HOME="$dir" openbox --sm-disable --startup "sh -c 'echo ready > $dir/ready'" >"$dir/openbox.log" 2>&1 &
wmpid=$!
# Opened for reading and writing: the wait ends after its time even when nothing ever writes.
exec 4<>"$dir/ready"
if ! read -r -t 20 _ <&4; then
  echo "run-openbox: openbox did not start" >&2
  cat "$dir/openbox.log" >&2
  exit 1
fi
RZ_TEST_WINDOW_MANAGER=openbox QT_QPA_PLATFORM=xcb "$@"
