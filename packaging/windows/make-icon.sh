#!/usr/bin/env bash
# Renders registro-viewer-icon.svg into the Windows icon (16 to 256 pixels) beside it.
set -euo pipefail
cd "$(dirname "$0")"
convert -background none registro-viewer-icon.svg -define icon:auto-resize=256,64,48,32,16 registro-viewer.ico
