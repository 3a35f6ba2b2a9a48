# Sourced by scripts/test.sh and .ci/run: starts a virtual X server (Xvfb) for the window
# tests and the window itself, exports DISPLAY for it and stops it when the shell exits.
#
#   start_virtual_display [NUMBER] [always]
#
# NUMBER is the display to try first (taken: any free one). Without "always", nothing is
# started when DISPLAY is already set. Without Xvfb the window tests skip, saying why.

start_virtual_display() {
  local wanted=${1:-} always=${2:-}
  if [ -n "${DISPLAY:-}" ] && [ "$always" != always ]; then
    return 0
  fi
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "virtual-display.sh: no display and no Xvfb; the window tests will be skipped" >&2
    return 0
  fi
  local ready attempt
  ready=$(mktemp)
  for attempt in "$wanted" ""; do
    # Xvfb writes its display number on descriptor 3 once it accepts connections.
    Xvfb ${attempt:+":$attempt"} -displayfd 3 -screen 0 1280x720x24 -nolisten tcp \
      3>"$ready" >/dev/null 2>&1 </dev/null &
    virtual_display_pid=$!
    for _ in $(seq 100); do
      if [ -s "$ready" ] || ! kill -0 "$virtual_display_pid" 2>/dev/null; then
        break
      fi
      sleep 0.1
    done
    if [ -s "$ready" ]; then
      break
    fi
    kill "$virtual_display_pid" 2>/dev/null || true
    virtual_display_pid=
    if [ -z "$attempt" ]; then
      break
    fi
  done
  if [ -n "${virtual_display_pid:-}" ]; then
    export DISPLAY=":$(head -n 1 "$ready")"
    trap 'kill "$virtual_display_pid" 2>/dev/null || true' EXIT
    echo "virtual-display.sh: Xvfb on $DISPLAY" >&2
  else
    echo "virtual-display.sh: Xvfb did not start; the window tests will be skipped" >&2
  fi
  rm -f "$ready"
}
