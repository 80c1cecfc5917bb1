#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# Quick when everything is already there.
set -euo pipefail
PKGS=(
  build-essential clang cmake ninja-build pkg-config ccache lld python3
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  qt6-base-private-dev  # a test program's stand-in input method is a platform input context
  libgl-dev
  libsqlite3-dev sqlite3 libxml2-dev libxml2-utils libexiv2-dev libtiff-dev libpng-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-ipafont-gothic fonts-ipafont-mincho poppler-utils qt6-translations-l10n
  unrtf eatmydata xvfb openbox libfaketime libsm-dev libice-dev acl
  cups cups-client cups-bsd printer-driver-cups-pdf libcups2-dev
  ibus ibus-mozc xdotool dbus-daemon  # the road typed through the desktop's own input method
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
