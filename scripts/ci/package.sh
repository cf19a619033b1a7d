#!/usr/bin/env bash
# CI: builds the x86-64 Linux packages and checks them as a user meets them: their
# contents, lintian on the .deb, the unpacked executable (static, no program
# interpreter, running in an empty root), and `vexel init` from the package in
# an empty home followed by a render. Nothing is installed into this machine's
# own /usr: the .deb goes into a throw-away root.
#
#   scripts/ci/package.sh [BUILD_DIR]     (default build: the README's release build)
#
# Installs what it needs with `scripts/install-deps.sh --package`.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/install-deps.sh --package
build=${1:-build}

scripts/package.sh --build-dir "$build" linux
version=$("$build/vexel" --version)
version=${version#vexel }
tarball=dist/vexel-$version-$(uname -m)-linux.tar.gz
deb=dist/vexel_${version}_$(dpkg --print-architecture).deb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check="package check"
. scripts/ci/checks.sh

# Contents.
folder=vexel-$version-$(uname -m)-linux
same "$tarball" "$(archive_contents "$folder" vexel)" "$(tar -tzf "$tarball" | LC_ALL=C sort)"
check_deb "$deb" "$version" "$(dpkg --print-architecture)"

# The unpacked executable: static, and it runs with nothing else around it.
tar -C "$work" -xzf "$tarball"
vexel=$work/$folder/vexel
same "version" "vexel $version" "$("$vexel" --version)"
check_static "$vexel" "Advanced Micro Devices X86-64"
render=$("$vexel" --config examples/everyday.toml <examples/session.json)
[ -n "$render" ] || fail "the unpacked executable renders nothing"

# In a root holding only the executable: it writes a preset there and renders it.
chroot=$(command -v chroot)
in_empty_root() {
  if [ "$(id -u)" -eq 0 ]; then
    env -i "$chroot" "$@"
  else
    env -i "$(command -v unshare)" --map-root-user "$chroot" "$@"
  fi
}
if [ "$(id -u)" -eq 0 ] || unshare --map-root-user true 2>/dev/null; then
  mkdir "$work/empty-root"
  cp "$vexel" "$work/empty-root/vexel"
  same "version in an empty root" "vexel $version" "$(in_empty_root "$work/empty-root" /vexel --version)"
  in_empty_root "$work/empty-root" /vexel preset everyday -o /vexel.toml >/dev/null
  same "render in an empty root" "$render" \
    "$(in_empty_root "$work/empty-root" /vexel --config /vexel.toml <examples/session.json)"
  echo "the executable runs in an empty root"
else
  echo "no chroot here (neither root nor user namespaces): the empty-root run is skipped"
fi

# The .deb installed into a throw-away root: the command init writes is the
# installed path, and the status line renders through it. Without root the
# package is only unpacked, and run where it lies.
system=$work/system
mkdir -p "$system/var/lib/dpkg/info" "$system/var/lib/dpkg/updates" "$system/home/user"
touch "$system/var/lib/dpkg/status"
if [ "$(id -u)" -eq 0 ]; then
  dpkg --root="$system" --log=/dev/null -i "$deb" >/dev/null
  installed=/usr/bin/vexel
  home=/home/user
  run_installed() { env -i HOME=$home "$chroot" "$system" $installed "$@"; }
else
  dpkg-deb -x "$deb" "$system"
  installed=$system/usr/bin/vexel
  home=$system/home/user
  run_installed() { (cd "$home" && env -i HOME="$home" "$installed" "$@"); }
fi
host_home=$system/home/user
same "init in an empty home" "Created $home/.claude/settings.json with \"statusLine\" running $installed
Wrote the everyday preset to $home/.config/vexel.toml" "$(run_installed init)"
command=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["statusLine"]["command"])' \
  "$host_home/.claude/settings.json")
same "the statusLine command" "$installed" "$command"
same "the starter configuration" "$(cat examples/everyday.toml)" "$(cat "$host_home/.config/vexel.toml")"
session=$(python3 -c 'import json, sys
session = json.load(open(sys.argv[1]))
session["cwd"] = session["workspace"]["current_dir"] = session["workspace"]["project_dir"] = sys.argv[2]
print(json.dumps(session))' examples/session.json "$home")
# The command is a plain path, so a shell would run just this.
same "the status line after init" "$render" "$(run_installed <<<"$session")"
run_installed uninstall >/dev/null
same "settings.json after uninstall" "{}" "$(cat "$host_home/.claude/settings.json")"
echo "init from the package wires a status line that renders"

ls -l dist/ | sed 's/^/  /'
