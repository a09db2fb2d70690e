#!/usr/bin/env bash
# Runs every test with the test services up: ./scripts/run-tests.sh BUILD_DIR [ctest args...]
set -uo pipefail
build="$1"; shift
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$(cd "$root" && cd "$build" && pwd)"

# shellcheck source=/dev/null
source "$here/test-services.sh"
services_start "$build/test-services" || { echo "run-tests: the test services did not start"; exit 1; }
trap 'services_stop' EXIT

export QT_QPA_PLATFORM=offscreen
export QV_TEST_TMP="$build/test-tmp"
mkdir -p "$QV_TEST_TMP"
cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@"
