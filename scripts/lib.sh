# Sourced by the set-up scripts: root or sudo, the Debian packages that are missing, and an apt-get
# that waits while another install holds the package manager's locks.

# as_root: the command prefix that runs a command as root (empty when this is root), or exits with a
# message naming what needed it.
as_root=()
need_root() {
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "$1: neither root nor sudo is available${2:+ for $2}" >&2
    exit 1
  fi
}

# missing_packages PKG...: prints, one a line, the packages that are not installed.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# apt ARGS...: apt-get as root, non-interactive. dpkg's frontend lock is waited for by apt-get itself
# (DPkg::Lock::Timeout); the lists lock of "apt-get update" is not, so a run that fails on a lock that
# another process holds is tried again, for up to APT_LOCK_WAIT seconds (600 by default).
apt() {
  local waited=0 limit=${APT_LOCK_WAIT:-600} log status
  log=$(mktemp)
  while :; do
    status=0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout="$limit" "$@" \
      2>"$log" || status=$?
    cat "$log" >&2
    if [ "$status" -eq 0 ] || ! grep -qiE 'could not get lock|unable to acquire|unable to lock' "$log" ||
      [ "$waited" -ge "$limit" ]; then
      rm -f "$log"
      return "$status"
    fi
    echo "apt-get: another install holds the package manager's lock; waiting (${waited}s of ${limit}s)" >&2
    sleep 5
    waited=$((waited + 5))
  done
}
