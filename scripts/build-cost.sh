#!/usr/bin/env bash
# The CPU cost of the build of `make test` on a fresh clone: clones this repository's HEAD into a temporary
# folder, builds it as `make test` does (the Makefile's own configure and build, without ccache) and prints
#   figure build_cpu_minutes X min target <=45
# X is user + system CPU time of the whole build, which a loaded machine does not change the way it does
# wall time. The build's dependencies must be installed (make deps). Not part of `make bench` or CI.
#
#   scripts/build-cost.sh [-j JOBS] [--by-target] [--keep]
#     -j JOBS      parallel build jobs (default 4)
#     --by-target  also list the CPU seconds of each target's compiles and link, most costly first
#     --keep       leave the temporary clone and its build in place (its path is printed)
set -euo pipefail

jobs=4
by_target=0
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --by-target) by_target=1; shift ;;
    --keep) keep=1; shift ;;
    *) echo "build-cost: unknown argument $1" >&2; exit 2 ;;
  esac
done

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
commit="$(git -C "$root" rev-parse HEAD)"
work="$(mktemp -d "${TMPDIR:-/tmp}/qv-build-cost.XXXXXX")"
if [ "$keep" = 0 ]; then
  trap 'rm -rf "$work"' EXIT
fi

git clone -q --no-checkout "$root" "$work/src"
git -C "$work/src" checkout -q --detach "$commit"

# The steps' own times, for --by-target: each compile through ccache's prefix hook (ccache itself only
# passes the command on), each link through CMake's linker launcher.
make_args=()
if [ "$by_target" = 1 ]; then
  cat >"$work/timed" <<EOF
#!/bin/sh
exec /usr/bin/time -a -o "$work/steps.log" -f "%U %S %C" "\$@"
EOF
  chmod +x "$work/timed"
  export CCACHE_PREFIX="$work/timed"
  make_args+=("CMAKE_ARGS=-DCMAKE_CXX_LINKER_LAUNCHER=$work/timed")
fi

export CCACHE_DISABLE=1
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
echo "build-cost: commit ${commit:0:12}, -j$jobs, load average $load_before, in $work" >&2
if ! /usr/bin/time -o "$work/time" -f "%U %S %e" \
    make -C "$work/src" build JOBS="$jobs" WERROR=1 "${make_args[@]}" >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  echo "build-cost: the build failed (log: $work/build.log)" >&2
  exit 1
fi
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"
read -r user sys wall <"$work/time"
echo "build-cost: user ${user} s, system ${sys} s, wall ${wall} s; load average at the end $load_after" >&2

if [ "$by_target" = 1 ]; then
  # An object file lies in CMakeFiles/<target>.dir; a link names its output after -o.
  awk '
    { cpu = $1 + $2; name = "" }
    / -c / && match($0, /CMakeFiles\/[^\/ ]+\.dir\//) { name = substr($0, RSTART + 11, RLENGTH - 16); kind = "compile" }
    name == "" && match($0, / -o [^ ]+/) { n = split(substr($0, RSTART + 4, RLENGTH - 4), p, "/"); name = p[n]; kind = "link" }
    name != "" { t[name] += cpu; if (kind == "compile") { c[name] += cpu; files[name]++ } else l[name] += cpu; all += cpu }
    END {
      for (n in t) printf "%8.1f s  %-32s %4d files %8.1f s compile %6.1f s link\n", t[n], n, files[n], c[n], l[n]
      printf "%8.1f s  in the steps listed\n", all > "/dev/stderr"
    }' "$work/steps.log" | sort -rn >&2
fi

awk -v u="$user" -v s="$sys" 'BEGIN { printf "figure build_cpu_minutes %.1f min target <=45\n", (u + s) / 60 }'
