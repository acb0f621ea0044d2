#!/usr/bin/env bash
# Renders the project's icon (packaging/registro-viewer.svg) into the Windows icon beside this
# script, at 16 to 256 pixels. Run it again when the icon changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
svg=${1:-$here/../registro-viewer.svg}
[ -f "$svg" ] || { echo "make-icon: no icon at $svg" >&2; exit 1; }
convert -background none -density 384 "$svg" -define icon:auto-resize=256,64,48,32,24,16 "$here/registro-viewer.ico"
