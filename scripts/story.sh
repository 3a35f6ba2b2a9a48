#!/usr/bin/env bash
# The story strip (docs/story/): a whole bake played in the window with a screenshot at every
# step, and a contact sheet of them. Starts Xvfb when no display is set; installs
# python3-pil when it is missing. A docs tool, not a CI step: it plays on the real clock.
#
#   scripts/story.sh [BUILD_DIR]     (default build/debug, which must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
if ! /usr/bin/python3 -c "import PIL" 2>/dev/null; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y python3-pil; else sudo apt-get install -y python3-pil; fi
fi
source scripts/virtual-display.sh
start_virtual_display 97
/usr/bin/python3 scripts/story.py "$@"
