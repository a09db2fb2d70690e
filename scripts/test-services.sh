#!/usr/bin/env bash
# Test services for `make test`, sourced by run-tests.sh: services_start DIR, services_stop.
#
# A private PulseAudio server for the `pulse` tests: its own runtime, state and home folders under DIR
# (no user configuration, no autospawn, never the system-wide daemon), anonymous access on its own
# socket, and two null sinks whose monitors the tests record:
#   qv_test_stereo  2 channels, 48 kHz, float (the default sink)
#   qv_test_8ch     8 channels, 48 kHz, float
# Exports PULSE_SERVER and PULSE_CLIENTCONFIG for the tests; stopped by its process id. A test that needs
# a server of its own (to stop and restart it) runs `_qv_pulse_start DIR` and finds its address and
# process id in DIR/server.address and DIR/server.pid.

QV_PULSE_PID=""
QV_PULSE_DIR=""
QV_PULSE_SOCKET_DIR=""

services_start() {
  local dir="$1"
  mkdir -p "$dir"
  _qv_pulse_start "$dir/pulse"
}

services_stop() {
  _qv_pulse_stop
  return 0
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
load-module module-null-sink sink_name=qv_test_stereo channels=2 rate=48000 format=float32le sink_properties=device.description=QV-Test-Stereo
load-module module-null-sink sink_name=qv_test_8ch channels=8 rate=48000 format=float32le sink_properties=device.description=QV-Test-8ch
set-default-sink qv_test_stereo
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
      return 0
    fi
    if ! _qv_running "$QV_PULSE_PID"; then
      break
    fi
    sleep 0.02
  done
  echo "test-services: the private PulseAudio server did not answer; its log:" >&2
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
