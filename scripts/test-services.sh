#!/usr/bin/env bash
# Test services for `make test`, sourced by run-tests.sh: services_start DIR, services_stop.
services_start() {
  local dir="$1"
  mkdir -p "$dir"
  return 0
}

services_stop() {
  return 0
}
