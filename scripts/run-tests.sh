#!/usr/bin/env bash
# Runs every test with the test services up: ./scripts/run-tests.sh BUILD_DIR [ctest args...]
# QV_TEST_JOBS tests run at once (default: one per processor).
# The services are stopped however the run ends (also on Ctrl+C or a TERM to this script), together with
# any server a test started for itself and could not stop.
set -uo pipefail
build="$1"; shift
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$(cd "$root" && cd "$build" && pwd)"

# shellcheck source=/dev/null
source "$here/test-services.sh"

ctest_pid=""
watch_pid=""
# shellcheck disable=SC2317 # run by the trap
finish() {
  # First the watch, so that nothing stopped below is started again.
  if [ -n "$watch_pid" ]; then
    kill "$watch_pid" 2>/dev/null
    wait "$watch_pid" 2>/dev/null
  fi
  # CTest runs in a process group of its own: ending the group ends the tests it had running.
  if [ -n "$ctest_pid" ] && _qv_running "$ctest_pid"; then
    kill -TERM -- "-$ctest_pid" 2>/dev/null
    wait "$ctest_pid" 2>/dev/null
  fi
  services_stop
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

services_start "$build/test-services" || { echo "run-tests: the test services did not start"; exit 1; }
# A server that dies mid-run (a crash is not the suites' fault) is replaced before the next suites.
services_watch "$build/test-services" &
watch_pid=$!

export QT_QPA_PLATFORM=offscreen
# Exactly the program's own fonts, whatever else this machine has installed: the same texts, the same
# measures and the same pixels on any machine.
export FONTCONFIG_FILE="$root/tests/fonts/program-fonts.conf"
export QV_TEST_TMP="$build/test-tmp"
# A test that needs a service of its own (a server it stops and starts, a desktop of a given size) starts it
# with the same script.
export QV_TEST_SERVICES_SCRIPT="$here/test-services.sh"
# Read by sanitized builds only. GCC 12's sanitizer runtime takes a dynamic thread-local block that happens to
# start 16 bytes into a page for one with an old glibc header and reads before it, and its leak check then dies
# at exit ("Tracer caught signal 11") with nothing leaked; the interception is what misreads, so it is off.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:intercept_tls_get_addr=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# A report of undefined behaviour names the calls that led to it.
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
mkdir -p "$QV_TEST_TMP"
cd "$build" || exit 1
# In the background so that a signal reaches the traps at once rather than after CTest ends.
setsid ctest --output-on-failure -j "${QV_TEST_JOBS:-$(nproc)}" "$@" &
ctest_pid=$!
wait "$ctest_pid"
status=$?
ctest_pid=""
exit "$status"
