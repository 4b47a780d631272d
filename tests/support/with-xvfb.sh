#!/usr/bin/env bash
# Runs a command on a virtual X server of its own: with -displayfd Xvfb takes the first free
# display number itself, so any number of these can start at the same moment (xvfb-run -a
# picks the number before the server starts and two started together can choose the same).
#   with-xvfb.sh COMMAND [ARGS...]
set -u

fifo=$(mktemp -u "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
display=""
read -r display <"$fifo" || true
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not start" >&2
  exit 1
fi

DISPLAY=":$display" "$@"
