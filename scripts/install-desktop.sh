#!/usr/bin/env bash
# Registers Quorvales with the user's desktop: a launcher entry for the program and the ".quorvale"
# document type, so a file manager opens a show with it. Installs into the user's own share folder
# ($XDG_DATA_HOME, else ~/.local/share), never system-wide, and refreshes the desktop's caches when their
# tools are there. Usage: install-desktop.sh PROGRAM
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PROGRAM" >&2
  exit 2
fi
program="$(realpath -m "$1")"
resources="$(cd "$(dirname "$0")/../resources/desktop" && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
applications="$data/applications"
mime="$data/mime"
mkdir -p "$applications" "$mime/packages"

# Replaces a file in one step: a half-written entry is never seen by the desktop.
place() {
  local target="$1" tmp
  tmp="$(mktemp "$(dirname "$target")/.$(basename "$target").XXXXXX")"
  cat >"$tmp"
  chmod 644 "$tmp"
  mv -f "$tmp" "$target"
}

# Exec= takes a quoted argument (", `, $ and \ escaped), and every value escapes \ once more.
quoted="$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')"
plain="$(printf '%s' "$program" | sed -e 's/\\/\\\\/g')"
exec_line="$(printf 'Exec="%s" %%f' "$quoted")"
try_line="$(printf 'TryExec=%s' "$plain")"
# Through the environment: awk -v would read the backslashes as escapes.
EXEC_LINE="$exec_line" TRY_LINE="$try_line" awk '
  /^Exec=/ { print ENVIRON["EXEC_LINE"]; next }
  /^TryExec=/ { print ENVIRON["TRY_LINE"]; next }
  { print }
' "$resources/quorvales.desktop.in" | place "$applications/quorvales.desktop"
place "$mime/packages/quorvales-show.xml" <"$resources/quorvales-show.xml"

if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$mime"
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$applications"
fi
echo "install-desktop: registered $program and .quorvale shows in $data"
