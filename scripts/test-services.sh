#!/usr/bin/env bash
# Test services for `make test`, sourced by run-tests.sh: services_start DIR, services_stop.
#
# A private PulseAudio server for the `pulse` tests: its own runtime, state and home folders under DIR
# (no user configuration, no autospawn, never the system-wide daemon), anonymous access on its own
# socket, and two null sinks whose monitors the tests record:
#   qv_test_stereo  2 channels, 48 kHz, float (the default sink)
#   qv_test_8ch     8 channels, 48 kHz, float
# Only tests of what plays on the default sink play on qv_test_stereo; other tests that play load sinks
# of their own, so a monitor holds one test's sound.
# Exports PULSE_SERVER and PULSE_CLIENTCONFIG for the tests.
#
# PipeWire's PulseAudio server with the same two null sinks, for the `pulse` tests that run once more
# against it: dbus-daemon, pipewire, wireplumber and pipewire-pulse on a private runtime folder and a
# private session bus, each started once the one it needs answers. Exports QV_PIPEWIRE_PULSE_SERVER.
#
# A private X server (Xvfb) for the tests of the real program in a real window, on a display number it
# picks itself (so runs side by side do not meet), 1600 x 1000 at 96 dpi, local clients only. Exports
# QV_TEST_DISPLAY (":N").
#
# A test that needs a server of its own (to stop and restart it) runs `_qv_pulse_start DIR [SECONDS]` (or
# `_qv_pipewire_start DIR [SECONDS]`), finds its address and process id in DIR/server.address and
# DIR/server.pid, and stops it with `_qv_stop DIR`. A test of windows as a desktop's window manager frames
# and focuses them runs `_qv_xvfb_wm_start DIR [SECONDS]` the same way: an X server of its own with openbox
# on it (the shared one never has a window manager).
#
# Every process a start launches carries QV_TEST_SERVICE=DIR in its environment, and every DIR is listed
# in the registry file QV_TEST_SERVICES_REGISTRY: stopping a DIR ends exactly the processes that carry
# its mark (also those whose id was never recorded, and the daemons that detach), and services_stop ends
# those of every DIR listed, so a server a timed-out test started is stopped with the rest.

QV_TEST_SERVICES_TIMEOUT="${QV_TEST_SERVICES_TIMEOUT:-60}" # seconds a whole start may take
QV_TEST_CLIENT_TIMEOUT=5                                    # seconds one client call may take

services_start() {
  local dir="$1"
  mkdir -p "$dir"
  export QV_TEST_SERVICES_REGISTRY="${QV_TEST_SERVICES_REGISTRY:-$dir/started}"
  services_stop # whatever an interrupted run left behind
  _qv_pulse_start "$dir/pulse" && _qv_pipewire_start "$dir/pipewire" && _qv_xvfb_start "$dir/xvfb"
}

# services_watch DIR: runs until killed. A server of services_start DIR that ends (the PulseAudio server,
# or any process of PipeWire's) is started again in its folder, on the same socket, before the next suite
# is likely to ask for it; each step is said on standard error, which is the run's log.
services_watch() {
  local dir="$1" given_up=""
  while sleep 0.1; do
    _qv_revive "$dir/pulse" "the private PulseAudio server" _qv_pulse_start
    _qv_revive "$dir/pipewire" "PipeWire's PulseAudio server" _qv_pipewire_start
  done
}

# Only once a start is complete (its server.pid written) does a process of it that is gone count as dead.
# A server that will not start again is given up on, said once.
_qv_revive() {
  local dir="$1" what="$2" start="$3" file pid dead="" address
  [ -f "$dir/server.pid" ] || return 0
  case " $given_up " in *" $dir "*) return 0 ;; esac
  for file in "$dir"/*.pid; do
    pid="$(cat "$file" 2>/dev/null)" || continue
    [ -n "$pid" ] && ! _qv_running "$pid" && dead="$dead ${file##*/}=$pid"
  done
  [ -n "$dead" ] || return 0
  address="$(cat "$dir/server.address" 2>/dev/null)"
  echo "test-services: $what at $address has died (${dead# }); starting a new one" >&2
  if ! "$start" "$dir" 2>&1 | sed 's/^/test-services:   /' >&2 || [ ! -f "$dir/server.pid" ]; then
    echo "test-services: $what did not start again; the suites that need it will fail" >&2
    given_up="$given_up $dir"
  elif [ "$(cat "$dir/server.address")" != "$address" ]; then
    echo "test-services: the new $what listens on $(cat "$dir/server.address"), not $address: the suites cannot reach it" >&2
    given_up="$given_up $dir"
  else
    echo "test-services: $what is back at $address" >&2
  fi
}

services_stop() {
  local dir
  [ -n "${QV_TEST_SERVICES_REGISTRY:-}" ] && [ -f "$QV_TEST_SERVICES_REGISTRY" ] || return 0
  while IFS= read -r dir; do
    _qv_stop "$dir"
    case "$dir" in /tmp/qv-*) rm -rf "$dir" ;; esac # a test's own, left by a test that was killed
  done < <(sort -u "$QV_TEST_SERVICES_REGISTRY")
  rm -f "$QV_TEST_SERVICES_REGISTRY"
  return 0
}

# Ends every process started for DIR: asks them to end, gives them three seconds, then kills those left
# (each time only processes that still carry the mark); returns once all are gone. Also removes what
# the start made under /tmp.
_qv_stop() {
  local dir="$1" pids deadline _
  for _ in 1 2; do # a second sweep for anything started while the first ended
    mapfile -t pids < <(_qv_marked "$dir")
    [ ${#pids[@]} -gt 0 ] || break
    kill "${pids[@]}" 2>/dev/null
    deadline=$(($(_qv_now) + 3000000))
    while [ -n "$(_qv_alive "${pids[@]}")" ] && [ "$(_qv_now)" -lt "$deadline" ]; do
      sleep 0.02
    done
    mapfile -t pids < <(_qv_marked "$dir")
    [ ${#pids[@]} -gt 0 ] || continue
    kill -KILL "${pids[@]}" 2>/dev/null
    deadline=$(($(_qv_now) + 2000000))
    while [ -n "$(_qv_alive "${pids[@]}")" ] && [ "$(_qv_now)" -lt "$deadline" ]; do
      sleep 0.02
    done
  done
  [ -z "$(_qv_marked "$dir")" ] || echo "test-services: processes of $dir would not end: $(_qv_marked "$dir")" >&2
  local made
  for made in runtime.path socket.path; do
    if [ -f "$dir/$made" ]; then
      case "$(cat "$dir/$made")" in /tmp/qv-pipewire.* | /tmp/qv-pulse.*) rm -rf "$(cat "$dir/$made")" ;; esac
      rm -f "$dir/$made"
    fi
  done
  rm -f "$dir/server.pid"
}

_qv_alive() {
  local pid
  for pid in "$@"; do
    _qv_running "$pid" && echo "$pid"
  done
}

# The live processes (not zombies) that carry DIR's mark.
_qv_marked() {
  local file pid
  grep -lzxF "QV_TEST_SERVICE=$1" /proc/[0-9]*/environ 2>/dev/null | while IFS= read -r file; do
    pid="${file#/proc/}"
    pid="${pid%/environ}"
    _qv_running "$pid" && echo "$pid"
  done
}

_qv_running() {
  local state
  state="$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" || return 1
  [ -n "$state" ] && [ "$state" != "Z" ] && [ "$state" != "X" ]
}

_qv_register() {
  [ -n "${QV_TEST_SERVICES_REGISTRY:-}" ] && echo "$1" >> "$QV_TEST_SERVICES_REGISTRY"
  return 0
}

_qv_need() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "test-services: $tool is missing (run scripts/install-deps.sh)" >&2
      return 1
    fi
  done
}

# _qv_now: microseconds since the epoch.
_qv_now() { echo "${EPOCHREALTIME/./}"; }

# A client call that cannot hang: a server that accepts but never answers costs a few seconds.
_qv_client() { timeout -k 1 "$QV_TEST_CLIENT_TIMEOUT" "$@"; }

# _qv_await DEADLINE WHAT PID COMMAND...: runs COMMAND until it succeeds. Fails with a message when
# process PID (if given) ends first or when DEADLINE (in _qv_now's unit) passes; the message names the
# calling start's budget (its local `seconds`).
_qv_await() {
  local deadline="$1" what="$2" pid="$3"
  shift 3
  until "$@" >/dev/null 2>&1; do
    if [ -n "$pid" ] && ! _qv_running "$pid"; then
      echo "test-services: $what: its process ended before it answered" >&2
      return 1
    fi
    if [ "$(_qv_now)" -ge "$deadline" ]; then
      echo "test-services: $what did not answer within the ${seconds:-?} s a start may take" >&2
      return 1
    fi
    sleep 0.02
  done
}

# The null sinks every test server carries, loaded once it answers; the default sink is the stereo one
# once the server says so (on PipeWire the session manager sets it). pactl talks to PULSE_SERVER.
_qv_null_sinks() {
  local deadline="$1" pactl=(_qv_client pactl)
  if ! { "${pactl[@]}" load-module module-null-sink sink_name=qv_test_stereo channels=2 rate=48000 \
    format=float32le sink_properties=device.description=QV-Test-Stereo >/dev/null &&
    "${pactl[@]}" load-module module-null-sink sink_name=qv_test_8ch channels=8 rate=48000 format=float32le \
      sink_properties=device.description=QV-Test-8ch >/dev/null &&
    "${pactl[@]}" set-default-sink qv_test_stereo; }; then
    echo "test-services: the server answered but took no null sinks" >&2
    return 1
  fi
  _qv_await "$deadline" "the default sink" "" _qv_default_sink_is qv_test_stereo
}

_qv_default_sink_is() { _qv_client pactl info 2>/dev/null | grep -qxF "Default Sink: $1"; }

_qv_fail_start() {
  local dir="$1" log
  shift
  echo "test-services: $*; the logs of $dir:" >&2
  for log in "$dir"/*.log; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 10 "$log" >&2; }
  done
  _qv_stop "$dir"
  return 1
}

# _qv_pipewire_start DIR [SECONDS]
_qv_pipewire_start() {
  local dir="$1" seconds="${2:-$QV_TEST_SERVICES_TIMEOUT}"
  _qv_need pipewire wireplumber pipewire-pulse dbus-daemon pw-cli pw-metadata pactl timeout || return 1
  local deadline=$(($(_qv_now) + seconds * 1000000))
  _qv_stop "$dir"
  rm -rf "${dir:?}"
  mkdir -p "$dir/home" "$dir/state"
  _qv_register "$dir"
  # The server's socket lies under the runtime folder; a deep checkout gets that folder under /tmp.
  local runtime="$dir/runtime"
  if [ ${#runtime} -gt 80 ]; then
    runtime="$(mktemp -d /tmp/qv-pipewire.XXXXXX)"
    echo "$runtime" > "$dir/runtime.path"
  fi
  mkdir -p "$runtime"
  chmod 700 "$runtime"

  # wireplumber will not run without a session bus: a private one, never the desktop's.
  local address="unix:$runtime/pulse/native"
  local env=(env QV_TEST_SERVICE="$dir" HOME="$dir/home" XDG_RUNTIME_DIR="$runtime" XDG_STATE_HOME="$dir/state"
    XDG_CONFIG_HOME="$dir/home/.config" DBUS_SYSTEM_BUS_ADDRESS="disabled:"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" PULSE_SERVER="$address")
  # With --fork it returns once the bus listens.
  "${env[@]}" timeout -k 1 "$seconds" dbus-daemon --session --fork --address="unix:path=$runtime/bus" \
    --print-pid=3 3>"$dir/dbus.pid" >/dev/null 2>"$dir/dbus.log" ||
    { _qv_fail_start "$dir" "the private session bus did not start"; return 1; }

  "${env[@]}" pipewire >"$dir/pipewire.log" 2>&1 &
  echo $! > "$dir/pipewire.pid"
  _qv_await "$deadline" "PipeWire's core" "$!" _qv_client "${env[@]}" pw-cli info 0 ||
    { _qv_fail_start "$dir" "PipeWire did not start"; return 1; }

  # The session manager is up once it has published the default-device metadata.
  "${env[@]}" wireplumber >"$dir/wireplumber.log" 2>&1 &
  echo $! > "$dir/wireplumber.pid"
  _qv_await "$deadline" "the session manager (wireplumber)" "$!" _qv_has_default_metadata "${env[@]}" ||
    { _qv_fail_start "$dir" "the session manager did not start"; return 1; }

  "${env[@]}" pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
  echo $! > "$dir/pipewire-pulse.pid"
  _qv_await "$deadline" "PipeWire's PulseAudio server" "$!" _qv_client "${env[@]}" pactl info ||
    { _qv_fail_start "$dir" "PipeWire's PulseAudio server did not start"; return 1; }
  PULSE_SERVER="$address" _qv_null_sinks "$deadline" ||
    { _qv_fail_start "$dir" "PipeWire's PulseAudio server is not ready for the tests"; return 1; }

  cp "$dir/pipewire-pulse.pid" "$dir/server.pid"
  echo "$address" > "$dir/server.address"
  export QV_PIPEWIRE_PULSE_SERVER="$address"
}

_qv_has_default_metadata() { _qv_client "$@" pw-metadata -n default 2>/dev/null | grep -q 'Found "default" metadata'; }

# _qv_pulse_start DIR [SECONDS]
_qv_pulse_start() {
  local dir="$1" seconds="${2:-$QV_TEST_SERVICES_TIMEOUT}"
  _qv_need pulseaudio pactl timeout || return 1
  local deadline=$(($(_qv_now) + seconds * 1000000))
  _qv_stop "$dir"
  rm -rf "${dir:?}/runtime" "${dir:?}/state" "${dir:?}/home" "${dir:?}"/*.log
  mkdir -p "$dir/runtime" "$dir/state" "$dir/home"
  chmod 700 "$dir/runtime" "$dir/state" "$dir/home"
  _qv_register "$dir"

  # A unix socket path may not exceed 107 bytes; a deep checkout gets its socket under /tmp instead.
  local socket="$dir/runtime/native"
  if [ ${#socket} -gt 100 ]; then
    socket="$(mktemp -d /tmp/qv-pulse.XXXXXX)"
    echo "$socket" > "$dir/socket.path"
    socket="$socket/native"
  fi

  # No shared memory between server and clients, either kind: every block is copied over the socket.
  # PulseAudio 16 can abort on a block reference it sends with a memfd id the client never registered
  # (an assertion on its count of imported blocks); with shared memory off no block is ever referenced
  # or imported, so that path cannot run. The client side too, so the tests' programs never ask for it.
  printf 'autospawn = no\nenable-shm = no\nenable-memfd = no\n' > "$dir/client.conf"
  cat > "$dir/server.pa" <<EOF
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
EOF

  # Root (as in CI) may run a per-user server; it only warns. D-Bus is kept out of reach on purpose.
  QV_TEST_SERVICE="$dir" HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home/.config" \
  PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state" PULSE_CLIENTCONFIG="$dir/client.conf" \
  DBUS_SESSION_BUS_ADDRESS="disabled:" DBUS_SYSTEM_BUS_ADDRESS="disabled:" \
    pulseaudio -n -F "$dir/server.pa" --daemonize=no --system=no --use-pid-file=no \
      --exit-idle-time=-1 --realtime=yes --high-priority=yes --disable-shm=yes --enable-memfd=no \
      --log-target="file:$dir/server.log" --log-level=notice >"$dir/server-output.log" 2>&1 &
  local pid=$!

  export PULSE_SERVER="unix:$socket"
  export PULSE_CLIENTCONFIG="$dir/client.conf"
  _qv_await "$deadline" "the private PulseAudio server" "$pid" _qv_client pactl info ||
    { _qv_fail_start "$dir" "the private PulseAudio server did not start"; return 1; }
  _qv_null_sinks "$deadline" ||
    { _qv_fail_start "$dir" "the private PulseAudio server is not ready for the tests"; return 1; }
  echo "$pid" > "$dir/server.pid"
  echo "unix:$socket" > "$dir/server.address"
}

# _qv_xvfb_start DIR [SECONDS] [WIDTHxHEIGHT]
_qv_xvfb_start() {
  local dir="$1" seconds="${2:-$QV_TEST_SERVICES_TIMEOUT}" size="${3:-1600x1000}"
  _qv_need Xvfb xdotool timeout || return 1
  local deadline=$(($(_qv_now) + seconds * 1000000))
  _qv_stop "$dir"
  rm -rf "${dir:?}"
  mkdir -p "$dir"
  _qv_register "$dir"

  # With -displayfd the server takes the first free display number and writes it once it takes clients.
  QV_TEST_SERVICE="$dir" Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi 96 -nolisten tcp -noreset \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  local pid=$!
  _qv_await "$deadline" "the private X server (Xvfb)" "$pid" grep -qx '[0-9][0-9]*' "$dir/display" ||
    { _qv_fail_start "$dir" "the private X server did not start"; return 1; }
  local display
  display=":$(cat "$dir/display")"
  _qv_await "$deadline" "the private X server's display $display" "$pid" _qv_client env DISPLAY="$display" \
    xdotool getdisplaygeometry ||
    { _qv_fail_start "$dir" "the private X server did not answer"; return 1; }
  echo "$pid" > "$dir/server.pid"
  echo "$display" > "$dir/server.address"
  export QV_TEST_DISPLAY="$display"
}

# _qv_desktop_start DIR WIDTHxHEIGHT PANEL [SECONDS]: a desktop of a test's own, as an operator's laptop has
# it: an X server with one screen of that size and a window manager that gives every window a title bar and
# a frame (openbox, with its own configuration and home, never the user's) and keeps PANEL pixels along the
# bottom edge for a panel, out of the work area it announces. DIR/server.address holds the display once the
# window manager has announced that work area.
_qv_desktop_start() {
  local dir="$1" size="$2" panel="$3" seconds="${4:-$QV_TEST_SERVICES_TIMEOUT}"
  _qv_need openbox xprop || return 1
  local deadline=$(($(_qv_now) + seconds * 1000000))
  _qv_xvfb_start "$dir" "$seconds" "$size" || return 1
  local display
  display="$(cat "$dir/server.address")"
  rm -f "$dir/server.pid" # the desktop is up once the window manager is
  mkdir -p "$dir/home"
  cat > "$dir/rc.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <margins><top>0</top><bottom>$panel</bottom><left>0</left><right>0</right></margins>
  <desktops><number>1</number></desktops>
</openbox_config>
EOF
  QV_TEST_SERVICE="$dir" HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" DISPLAY="$display" \
    DBUS_SESSION_BUS_ADDRESS="disabled:" openbox --config-file "$dir/rc.xml" >"$dir/openbox.log" 2>&1 &
  echo $! > "$dir/openbox.pid"
  local width="${size%x*}" height="${size#*x}"
  _qv_await "$deadline" "the window manager (openbox) on $display" "$!" \
    _qv_work_area_is "$display" "0, 0, $width, $((height - panel))" ||
    { _qv_fail_start "$dir" "the window manager did not start"; return 1; }
  cp "$dir/openbox.pid" "$dir/server.pid"
}

_qv_work_area_is() { _qv_client env DISPLAY="$1" xprop -root _NET_WORKAREA 2>/dev/null | grep -qE "= $2(,|$)"; }
