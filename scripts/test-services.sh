#!/usr/bin/env bash
# Test services for `make test`, sourced by run-tests.sh: services_start DIR, services_stop.
#
# A private PulseAudio server for the `pulse` tests: its own runtime, state and home folders under DIR
# (no user configuration, no autospawn, never the system-wide daemon), anonymous access on its own
# socket, and two null sinks whose monitors the tests record:
#   qv_test_stereo  2 channels, 48 kHz, float (the default sink)
#   qv_test_8ch     8 channels, 48 kHz, float
# Exports PULSE_SERVER and PULSE_CLIENTCONFIG for the tests; stopped by its process id. A test that needs
# a server of its own (to stop and restart it) runs `_qv_pulse_start DIR` (or `_qv_pipewire_start DIR`),
# finds its address and process id in DIR/server.address and DIR/server.pid, and stops it with
# `_qv_pulse_stop_stale DIR` (or `_qv_pipewire_stop_stale DIR`).
#
# PipeWire's PulseAudio server with the same two null sinks, for the `pulse` tests that run once more
# against it: pipewire, wireplumber and pipewire-pulse on a private runtime folder and a private session
# bus, every process stopped by its id. Exports QV_PIPEWIRE_PULSE_SERVER.

QV_PULSE_PID=""
QV_PULSE_DIR=""
QV_PULSE_SOCKET_DIR=""
QV_PIPEWIRE_PIDS=""
QV_PIPEWIRE_RUNTIME=""

services_start() {
  local dir="$1"
  mkdir -p "$dir"
  _qv_pulse_start "$dir/pulse" && _qv_pipewire_start "$dir/pipewire"
}

services_stop() {
  _qv_pipewire_stop
  _qv_pulse_stop
  return 0
}

# The null sinks every test server carries, loaded once it answers; pactl talks to PULSE_SERVER.
_qv_null_sinks() {
  pactl load-module module-null-sink sink_name=qv_test_stereo channels=2 rate=48000 format=float32le \
    sink_properties=device.description=QV-Test-Stereo >/dev/null &&
  pactl load-module module-null-sink sink_name=qv_test_8ch channels=8 rate=48000 format=float32le \
    sink_properties=device.description=QV-Test-8ch >/dev/null &&
  pactl set-default-sink qv_test_stereo
}

_qv_pipewire_start() {
  local dir="$1" tool
  for tool in pipewire wireplumber pipewire-pulse dbus-daemon pactl; do
    if ! command -v "$tool" >/dev/null; then
      echo "test-services: $tool is missing (run scripts/install-deps.sh)" >&2
      return 1
    fi
  done
  _qv_pipewire_stop_stale "$dir"
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/state"
  # The server's socket lies under the runtime folder; a deep checkout gets that folder under /tmp.
  QV_PIPEWIRE_RUNTIME="$dir/runtime"
  if [ ${#QV_PIPEWIRE_RUNTIME} -gt 80 ]; then
    QV_PIPEWIRE_RUNTIME="$(mktemp -d /tmp/qv-pipewire.XXXXXX)"
    echo "$QV_PIPEWIRE_RUNTIME" > "$dir/runtime.path"
  fi
  mkdir -p "$QV_PIPEWIRE_RUNTIME"
  chmod 700 "$QV_PIPEWIRE_RUNTIME"

  local address="unix:$QV_PIPEWIRE_RUNTIME/pulse/native" pid
  (
    export HOME="$dir/home" XDG_RUNTIME_DIR="$QV_PIPEWIRE_RUNTIME" XDG_STATE_HOME="$dir/state" \
      XDG_CONFIG_HOME="$dir/home/.config" DBUS_SYSTEM_BUS_ADDRESS="disabled:"
    # wireplumber will not run without a session bus: a private one, never the desktop's.
    dbus-daemon --session --fork --address="unix:path=$QV_PIPEWIRE_RUNTIME/bus" --print-pid=3 \
      3>"$dir/dbus.pid" >/dev/null 2>"$dir/dbus.log" || exit 1
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$QV_PIPEWIRE_RUNTIME/bus"
    pipewire >"$dir/pipewire.log" 2>&1 &
    echo $! > "$dir/pipewire.pid"
    wireplumber >"$dir/wireplumber.log" 2>&1 &
    echo $! > "$dir/wireplumber.pid"
    pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
    echo $! > "$dir/pipewire-pulse.pid"
  ) || { echo "test-services: the private session bus did not start" >&2; return 1; }
  QV_PIPEWIRE_PIDS=""
  for pid in dbus pipewire wireplumber pipewire-pulse; do
    QV_PIPEWIRE_PIDS="$QV_PIPEWIRE_PIDS $(cat "$dir/$pid.pid" 2>/dev/null)"
  done
  cp "$dir/pipewire-pulse.pid" "$dir/server.pid"
  echo "$address" > "$dir/server.address"
  export QV_PIPEWIRE_PULSE_SERVER="$address"

  local i
  for i in $(seq 1 250); do
    if PULSE_SERVER="$address" pactl info >/dev/null 2>&1; then
      # The default sink is the session manager's to set: it has to be up as well.
      if PULSE_SERVER="$address" _qv_null_sinks 2>/dev/null; then
        return 0
      fi
      PULSE_SERVER="$address" pactl unload-module module-null-sink >/dev/null 2>&1
    fi
    sleep 0.02
  done
  echo "test-services: PipeWire's PulseAudio server did not answer; its logs:" >&2
  tail -n 10 "$dir"/*.log >&2 2>/dev/null
  _qv_pipewire_stop
  return 1
}

# Processes left by an interrupted run in the same folder are stopped by their recorded ids, and only
# when an id still belongs to a process started on that run's runtime folder.
_qv_pipewire_stop_stale() {
  local dir="$1" runtime="$1/runtime" name pid
  [ -f "$dir/runtime.path" ] && runtime="$(cat "$dir/runtime.path")"
  for name in pipewire-pulse wireplumber pipewire dbus; do
    [ -f "$dir/$name.pid" ] || continue
    pid="$(cat "$dir/$name.pid")"
    if [ -n "$pid" ] && { tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$runtime" ||
      tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF "unix:path=$runtime/bus"; }; then
      _qv_terminate "$pid"
    fi
  done
  case "$runtime" in /tmp/qv-pipewire.*) rm -rf "$runtime" ;; esac
}

_qv_pipewire_stop() {
  local pid
  for pid in $QV_PIPEWIRE_PIDS; do
    _qv_terminate "$pid"
  done
  QV_PIPEWIRE_PIDS=""
  case "$QV_PIPEWIRE_RUNTIME" in /tmp/qv-pipewire.*) rm -rf "$QV_PIPEWIRE_RUNTIME" ;; esac
  QV_PIPEWIRE_RUNTIME=""
}

_qv_pulse_start() {
  local dir="$1"
  if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
    echo "test-services: pulseaudio or pactl is missing (run scripts/install-deps.sh)" >&2
    return 1
  fi
  QV_PULSE_DIR="$dir"
  _qv_pulse_stop_stale "$dir"
  rm -rf "$dir/runtime" "$dir/state" "$dir/home"
  mkdir -p "$dir/runtime" "$dir/state" "$dir/home"
  chmod 700 "$dir/runtime" "$dir/state" "$dir/home"

  # A unix socket path may not exceed 107 bytes; a deep checkout gets its socket under /tmp instead.
  local socket="$dir/runtime/native"
  if [ ${#socket} -gt 100 ]; then
    QV_PULSE_SOCKET_DIR="$(mktemp -d /tmp/qv-pulse.XXXXXX)"
    socket="$QV_PULSE_SOCKET_DIR/native"
  fi

  printf 'autospawn = no\n' > "$dir/client.conf"
  cat > "$dir/server.pa" <<EOF
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
EOF

  # Root (as in CI) may run a per-user server; it only warns. D-Bus is kept out of reach on purpose.
  HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home/.config" \
  PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state" PULSE_CLIENTCONFIG="$dir/client.conf" \
  DBUS_SESSION_BUS_ADDRESS="disabled:" DBUS_SYSTEM_BUS_ADDRESS="disabled:" \
    pulseaudio -n -F "$dir/server.pa" --daemonize=no --system=no --use-pid-file=no \
      --exit-idle-time=-1 --realtime=yes --high-priority=yes \
      --log-target="file:$dir/server.log" --log-level=notice >"$dir/server.out" 2>&1 &
  QV_PULSE_PID=$!
  echo "$QV_PULSE_PID" > "$dir/server.pid"

  echo "unix:$socket" > "$dir/server.address"
  export PULSE_SERVER="unix:$socket"
  export PULSE_CLIENTCONFIG="$dir/client.conf"

  local i
  for i in $(seq 1 250); do
    if pactl info >/dev/null 2>&1; then
      _qv_null_sinks && return 0
      break
    fi
    if ! _qv_running "$QV_PULSE_PID"; then
      break
    fi
    sleep 0.02
  done
  echo "test-services: the private PulseAudio server did not answer or took no null sinks; its log:" >&2
  tail -n 20 "$dir/server.log" >&2 2>/dev/null
  _qv_pulse_stop
  return 1
}

# A server left by an interrupted run in the same folder is stopped by its recorded id, and only when
# that id still belongs to a pulseaudio started with this folder's script.
_qv_pulse_stop_stale() {
  local dir="$1" pid
  [ -f "$dir/server.pid" ] || return 0
  pid="$(cat "$dir/server.pid")"
  if [ -n "$pid" ] && tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF "pulseaudio -n -F $dir/server.pa"; then
    _qv_terminate "$pid"
  fi
  rm -f "$dir/server.pid"
}

# Asks the process to end, waits up to two seconds, then kills it. An exited process that its parent
# has not reaped yet counts as gone.
_qv_terminate() {
  local pid="$1" i
  kill "$pid" 2>/dev/null
  for i in $(seq 1 100); do
    _qv_running "$pid" || return 0
    sleep 0.02
  done
  kill -KILL "$pid" 2>/dev/null
}

_qv_running() {
  local state
  state="$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" || return 1
  [ -n "$state" ] && [ "$state" != "Z" ] && [ "$state" != "X" ]
}

_qv_pulse_stop() {
  if [ -n "$QV_PULSE_PID" ]; then
    _qv_terminate "$QV_PULSE_PID"
    wait "$QV_PULSE_PID" 2>/dev/null
    rm -f "$QV_PULSE_DIR/server.pid"
    QV_PULSE_PID=""
  fi
  if [ -n "$QV_PULSE_SOCKET_DIR" ]; then
    rm -rf "$QV_PULSE_SOCKET_DIR"
    QV_PULSE_SOCKET_DIR=""
  fi
}
