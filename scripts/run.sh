#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Marovista and starts it.
# Without a display it starts under Xvfb (nothing is visible then; use it for screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target Marovista

app=build/src/Marovista_artefacts/RelWithDebInfo/Marovista
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: starting under Xvfb (xvfb-run). Set DISPLAY to see the window." >&2
  exec xvfb-run -a -s "-screen 0 1920x1200x24" "$app" "$@"
fi
exec "$app" "$@"
