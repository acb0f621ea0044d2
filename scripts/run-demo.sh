#!/usr/bin/env bash
# Writes a fresh demo log into a scratch folder under the build tree and starts
# the viewer there, so that nothing of the user's is touched.
set -euo pipefail
build=${1:-build}
demo="$build/demo"
if [ ! -x "$build/tools/make-demo-log" ] || [ ! -x "$build/src/app/registro-viewer" ]; then
  echo "run-demo: the viewer's windows are not built yet" >&2
  exit 1
fi
viewer="$(cd "$build" && pwd)/src/app/registro-viewer"
mkdir -p "$demo"
"$build/tools/make-demo-log" "$demo/Registro.dat"
echo "run-demo: starting the viewer in $demo"
cd "$demo"
exec "$viewer"
