#!/usr/bin/env bash
# The program as a screen reader meets it: on its own D-Bus session with the
# AT-SPI registry, on a virtual X display (Qt's AT-SPI bridge needs the xcb
# platform; offscreen has none), read from a second process with pyatspi.
#   run_atspi_test.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${VETTREL_ATSPI_INNER:-} ]]; then
  export VETTREL_ATSPI_INNER=1
  exec dbus-run-session -- bash "$0" "$program"
fi

work=$(mktemp -d)
app=""; xvfb=""
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display, chosen by Xvfb itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 & xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# The registry first, so the program finds the accessibility bus at start.
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0)'

# Under the sanitizers: libxkbcommon-x11 hands strndup a name that is not
# NUL-terminated within its bound, which strndup allows and the strict
# string checks refuse; the program's own code keeps every other check.
[[ -n ${ASAN_OPTIONS:-} ]] && export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}

mkdir -p "$work/home" "$work/run" "$work/data"
chmod 700 "$work/run"
HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/home \
  QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$program" >"$work/program.log" 2>&1 & app=$!

status=0
/usr/bin/python3 "$here/atspi_tree.py" "$app" || status=$?
if [[ $status != 0 ]]; then
  echo "--- program output"; cat "$work/program.log"
fi
exit $status
