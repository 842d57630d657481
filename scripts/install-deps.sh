#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, with
# one apt-get update only when something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-wayland libgl-dev libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  binutils-mingw-w64
  libxcb1-dev
  xvfb openbox xdotool x11-apps x11-utils imagemagick
  fonts-ipafont-mincho fonts-ipafont-gothic
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# Another package manager (a desktop's automatic updates) may hold apt's
# locks: every call waits for them up to this many seconds instead of failing.
lock_wait=600
apt_get() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C \
    apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@"
}

# DPkg::Lock::Timeout covers dpkg's locks, not the lock of the package lists
# that "update" takes (apt 2.6 gives up at once there), so the update is
# tried again while that lock is what stops it.
update_lists() {
  local deadline=$((SECONDS + lock_wait)) errors
  errors=$(mktemp)
  until apt_get update -qq 2>"$errors"; do
    if ! grep -q '^E: Could not get lock' "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    sleep 2
  done
  cat "$errors" >&2
  rm -f "$errors"
}

echo "Installing: ${missing[*]}"
update_lists
apt_get install -y -qq --no-install-recommends "${missing[@]}"
