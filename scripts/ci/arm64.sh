#!/usr/bin/env bash
# CI: vexel cross-built for 64-bit ARM Linux, the whole suite run under
# qemu-user-static, then the ARM tarball and .deb: their contents and fields,
# lintian, the executable (static, for aarch64; the same file in both), and
# that executable rendering every example and `explain` byte for byte as the
# x86-64 build does, under qemu.
#
#   scripts/ci/arm64.sh [BUILD_DIR] [LINUX_BUILD_DIR]   (default build-arm64, build)
#
# Installs what it needs with `scripts/install-deps.sh --arm64 --package`.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/install-deps.sh --arm64 --package

build=${1:-build-arm64}
linux=${2:-build}
started=$SECONDS
scripts/arm64/build.sh "$build"
built=$SECONDS
scripts/arm64/test.sh "$build"
echo "arm64: cross-built in $((built - started)) s, tested under qemu in $((SECONDS - built)) s"

scripts/package.sh --build-dir "$linux" --arm64-build-dir "$build" arm64 >/dev/null
version=$("$linux/vexel" --version)
version=${version#vexel }
folder=vexel-$version-aarch64-linux
tarball=dist/$folder.tar.gz
deb=dist/vexel_${version}_arm64.deb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check="arm64 check"
. scripts/ci/checks.sh

same "$tarball" "$(archive_contents "$folder" vexel)" "$(tar -tzf "$tarball" | LC_ALL=C sort)"
check_deb "$deb" "$version" arm64

tar -C "$work" -xzf "$tarball"
dpkg-deb -x "$deb" "$work/deb"
vexel=$work/$folder/vexel
check_static "$vexel" AArch64
cmp -s "$vexel" "$work/deb/usr/bin/vexel" || fail "the tarball's and the .deb's executables differ"

# Static: qemu needs no ARM libraries for it. Neither build finds a starship
# here, so both show the same passthrough failures.
qemu=$(command -v qemu-aarch64-static)
same "version" "vexel $version" "$("$qemu" "$vexel" --version)"
same_as_linux() { # arguments...
  local linux_out arm_out
  linux_out=$(env -i PATH=/nonexistent HOME="$work/home" "$linux/vexel" "$@" <examples/session.json 2>&1) || true
  arm_out=$(env -i PATH=/nonexistent HOME="$work/home" "$qemu" "$vexel" "$@" <examples/session.json 2>&1) || true
  same "vexel $* on ARM" "$linux_out" "$arm_out"
}
for file in examples/*.toml; do same_as_linux --config "$file"; done
same_as_linux explain --config examples/full.toml
echo "arm64: $tarball and $deb render every example as the x86-64 build does"
