#!/usr/bin/env bash
# Starts Tolvane, or says in one line how to get a display when there is none.
set -u
program=$1
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "Tolvane needs a display: start it from a desktop session, or run it headless with 'xvfb-run make run'." >&2
  exit 1
fi
exec "$program"
