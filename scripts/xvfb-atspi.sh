#!/usr/bin/env bash
# Runs the real program under Xvfb on a private session bus with the
# accessibility bus, and reads its accessible tree through AT-SPI on every
# page, as a screen reader does (scripts/atspi-tree.py).
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb-lib.sh"

start_x
dbus-run-session -- bash -c '
  set -euo pipefail
  program=$1; here=$2; work=$3
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
  /usr/libexec/at-spi-bus-launcher --launch-immediately & bus=$!
  trap "kill $bus 2>/dev/null || true" EXIT
  /usr/bin/python3 "$here/atspi-tree.py" "$program" "$work/run.tst"
' atspi "$program" "$here" "$x_work" 2> >(grep -v -e "^dbus-daemon\[" -e "^SpiRegistry" -e XDG_RUNTIME_DIR -e "^X connection to" >&2)
