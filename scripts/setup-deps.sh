#!/usr/bin/env bash
# Installs the Debian 12 packages Quiltspan needs to build, test and run, when
# any is missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-svg-dev libgl-dev
    qt6-translations-l10n shared-mime-info
    libgtest-dev libgmock-dev
    adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core
    xvfb x11-apps x11-utils imagemagick xdotool dbus-x11
    gdu ncdu zlib1g-dev bc clang-format clang-tidy
    clang libclang-rt-14-dev
    desktop-file-utils appstream lintian librsvg2-bin man-db file dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
