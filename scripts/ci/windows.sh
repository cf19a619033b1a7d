#!/usr/bin/env bash
# CI: vexel.exe cross-built for Windows with mingw-w64, the whole suite run
# under Wine, then the release zip: its contents, and its vexel.exe rendering
# every example and `explain` byte for byte as the Linux build does.
#
#   scripts/ci/windows.sh [BUILD_DIR] [LINUX_BUILD_DIR]   (default build-windows, build)
#
# Installs what it needs with `scripts/install-deps.sh --windows --package`; the Wine
# prefix lives in BUILD_DIR, and the wineserver is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/install-deps.sh --windows --package

build=${1:-build-windows}
linux=${2:-build}
started=$SECONDS
scripts/windows/build.sh "$build"
built=$SECONDS
scripts/windows/test.sh "$build"
echo "windows: cross-built in $((built - started)) s, tested under Wine in $((SECONDS - built)) s"

scripts/package.sh --build-dir "$linux" --windows-build-dir "$build" windows >/dev/null
version=$("$linux/vexel" --version)
version=${version#vexel }
folder=vexel-$version-x86_64-windows
work=$(mktemp -d)
export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8
# The services a prefix starts keep the output they were given open: they get
# /dev/null, so that the command substitutions below do not wait for them.
wineserver --persistent >/dev/null 2>&1 </dev/null || [ $? -eq 2 ]
trap 'wineserver --kill >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
wine wineboot >/dev/null 2>&1 </dev/null

check="windows check"
. scripts/ci/checks.sh

same "dist/$folder.zip" "$(archive_contents "$folder" vexel.exe)" "$(unzip -Z1 "dist/$folder.zip" | LC_ALL=C sort)"
unzip -q "dist/$folder.zip" -d "$work"

# Neither build finds a starship here, so both show the same passthrough failures.
same_as_linux() { # arguments...
  local linux_out windows_out
  linux_out=$(env -i PATH=/nonexistent HOME="$work/home" "$linux/vexel" "$@" <examples/session.json 2>&1) || true
  windows_out=$(wine "$work/$folder/vexel.exe" "$@" <examples/session.json 2>&1) || true
  [ "$linux_out" = "$windows_out" ] ||
    fail "vexel.exe $* differs from the Linux build:"$'\n'"$(diff <(echo "$linux_out") <(echo "$windows_out"))"
}
for file in examples/*.toml; do same_as_linux --config "$file"; done
same_as_linux explain --config examples/full.toml
echo "windows: dist/$folder.zip renders every example as the Linux build does"
