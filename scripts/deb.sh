#!/usr/bin/env bash
# Packs a built tree as a Debian package and checks the package: lintian, pedantic
# tags included, reports nothing at all (any tag fails the check, so warnings,
# missing hardening and unstripped sections cannot creep back), apt-get installs
# it, the installed `quiltspan --version` runs, and apt-get removes it again.
#
#   scripts/deb.sh [BUILD_DIR]      (default build/release, built already)
#
# Runs apt-get as root, or through sudo. Leaves the package in BUILD_DIR/packages.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
[ -f "$build/CPackConfig.cmake" ] || { echo "deb.sh: $build is not a configured build" >&2; exit 1; }
if dpkg-query -W -f='${Status}' quiltspan 2>/dev/null | grep -q "install ok installed"; then
    echo "deb.sh: quiltspan is installed on this machine; this check would replace and remove it" >&2
    exit 1
fi

rm -f "$build"/packages/quiltspan_*.deb
(cd "$build" && cpack -G DEB -B packages >/dev/null)
debs=("$build"/packages/quiltspan_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "deb.sh: cpack made no package" >&2; exit 1; }
deb=$(realpath "${debs[0]}")
echo "== $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends

echo "== lintian --pedantic (any tag fails)"
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" \
    2> >(grep -v "running with root privileges" >&2)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq)
remove() { "${apt[@]}" remove --purge quiltspan >/dev/null; }
echo "== apt-get install ./$(basename "$deb")"
# Without the recommended packages: the dependencies are what must resolve, and
# the check leaves the machine as it found it (set-up installed the libraries).
"${apt[@]}" install --no-install-recommends "$deb" >/dev/null
trap remove EXIT
version=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/quiltspan --version)
echo "installed: $version"
[ "$version" = "quiltspan $(dpkg-deb --field "$deb" Version)" ] ||
    { echo "deb.sh: the installed program says \"$version\"" >&2; exit 1; }
trap - EXIT
remove
! dpkg-query -W -f='${Status}' quiltspan 2>/dev/null | grep -q "install ok installed" ||
    { echo "deb.sh: quiltspan is still installed" >&2; exit 1; }
echo "deb.sh: built, checked, installed, run and removed"
