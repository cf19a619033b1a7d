#!/usr/bin/env bash
# CI: the npm packages as users meet them, from a registry of their own on
# 127.0.0.1. Packs them from the three builds and checks what each holds (the
# win32-x64 vexel.exe runs once under Wine), starts verdaccio with scratch
# storage and no uplink, publishes them there, and then:
# - in an empty home with an empty global prefix: `npm i -g <name>`,
#   `vexel init`, and a render through the exact command it wrote to
#   settings.json, which starts the copy init made and no Node (strace lists
#   every program started), also once the global prefix is gone;
# - the `vexel` launcher: arguments, standard streams, exit status, a signal,
#   a platform without an executable, a platform package left out;
# - `npx -y <name>@<version> init` in a second empty home;
# - `vexel uninstall` removing the copy and the wiring.
# The registry is stopped at the end, whatever happens.
#
#   scripts/ci/npm.sh [BUILD_DIR] [ARM64_BUILD_DIR] [WINDOWS_BUILD_DIR]
#                                      (default build, build-arm64, build-windows)
#
# The three builds are the other CI steps'. Installs what it needs with
# `scripts/install-deps.sh --npm --package --arm64 --windows`, and verdaccio
# from npm into build-npm/, once.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/install-deps.sh --npm --package --arm64 --windows

build=${1:-build}
arm64=${2:-build-arm64}
windows=${3:-build-windows}
# The last verdaccio that runs on Node 20; later ones need Node 22.
verdaccio_version=6.1.6
verdaccio=$PWD/build-npm/verdaccio-$verdaccio_version
started=$SECONDS
phase_started=$SECONDS
phase() { # what just ended
  echo "npm: $1 in $((SECONDS - phase_started)) s"
  phase_started=$SECONDS
}

work=$(mktemp -d)
registry_pid=
wine_prefix=
stop() {
  if [ -n "$registry_pid" ]; then
    kill "$registry_pid" 2>/dev/null || true
    wait "$registry_pid" 2>/dev/null || true
  fi
  [ -z "$wine_prefix" ] || WINEPREFIX=$wine_prefix wineserver --kill >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT
check="npm check"
. scripts/ci/checks.sh

scripts/package.sh --build-dir "$build" --arm64-build-dir "$arm64" --windows-build-dir "$windows" npm >/dev/null
version=$("$build/vexel" --version)
version=${version#vexel }
name=$(node -p 'require(process.argv[1]).name' "$PWD/$build/npm/vexel/package.json")
# npm pack names @scope/name's tarball scope-name-<version>.tgz.
packed=${name#@}
packed=dist/npm/${packed//\//-}
platforms=(linux-x64 linux-arm64 win32-x64)
phase "packed"

# What each package holds.
listing() { tar -tvzf "$1" | awk '{print $1, $6}' | LC_ALL=C sort -k2; }
field() { tar -xzOf "$1" package/package.json | node -e "
  const manifest = JSON.parse(require('fs').readFileSync(0, 'utf8'));
  console.log(JSON.stringify(manifest[process.argv[1]]));" "$2"; }
same "$packed-$version.tgz" "-rw-r--r-- package/LICENSE
-rw-r--r-- package/README.md
-rwxr-xr-x package/bin/vexel.js
-rw-r--r-- package/package.json" "$(listing "$packed-$version.tgz")"
same "$name's version" "\"$version\"" "$(field "$packed-$version.tgz" version)"
same "$name's command" '{"vexel":"bin/vexel.js"}' "$(field "$packed-$version.tgz" bin)"
same "$name's platform packages" \
  "{\"$name-linux-x64\":\"$version\",\"$name-linux-arm64\":\"$version\",\"$name-win32-x64\":\"$version\"}" \
  "$(field "$packed-$version.tgz" optionalDependencies)"
for platform in "${platforms[@]}"; do
  tgz=$packed-$platform-$version.tgz
  executable=vexel
  [ "$platform" != win32-x64 ] || executable=vexel.exe
  same "$tgz" "-rw-r--r-- package/package.json
-rwxr-xr-x package/$executable" "$(listing "$tgz")"
  same "$tgz's os and cpu" "[\"${platform%-*}\"] [\"${platform#*-}\"] \"$version\"" \
    "$(field "$tgz" os) $(field "$tgz" cpu) $(field "$tgz" version)"
  mkdir -p "$work/$platform"
  tar -C "$work/$platform" -xzf "$tgz"
done
check_static "$work/linux-x64/package/vexel" "Advanced Micro Devices X86-64"
check_static "$work/linux-arm64/package/vexel" AArch64
same "linux-x64's vexel --version" "vexel $version" "$("$work/linux-x64/package/vexel" --version)"
same "linux-arm64's vexel --version" "vexel $version" \
  "$("$(command -v qemu-aarch64-static)" "$work/linux-arm64/package/vexel" --version)"
# Wine in the Windows build's prefix, as scripts/ci/windows.sh runs it.
wine_prefix=$PWD/$windows/wineprefix
export WINEDEBUG=-all
WINEPREFIX=$wine_prefix wineserver --persistent >/dev/null 2>&1 </dev/null || [ $? -eq 2 ]
WINEPREFIX=$wine_prefix LC_ALL=C.UTF-8 wine wineboot >/dev/null 2>&1 </dev/null
same "win32-x64's vexel.exe --version" "vexel $version" \
  "$(WINEPREFIX=$wine_prefix LC_ALL=C.UTF-8 wine "$work/win32-x64/package/vexel.exe" --version </dev/null | tr -d '\r')"
WINEPREFIX=$wine_prefix wineserver --kill >/dev/null 2>&1 || true
wine_prefix=
phase "checked the packages' contents"

# The registry: verdaccio, on a free port, with nothing but what is published here.
if [ ! -f "$verdaccio/node_modules/verdaccio/bin/verdaccio" ]; then
  npm install --prefix "$verdaccio" "verdaccio@$verdaccio_version" --omit=dev --no-fund --no-audit \
    --no-update-notifier --loglevel=error >/dev/null
  phase "installed verdaccio $verdaccio_version"
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
registry=http://127.0.0.1:$port/
mkdir -p "$work/registry"
cat >"$work/registry/config.yaml" <<EOF
storage: $work/registry/storage
auth:
  htpasswd:
    file: $work/registry/htpasswd
    max_users: 1
packages:
  '**':
    access: \$all
    publish: \$authenticated
web:
  enable: false
log: { type: stdout, format: pretty, level: warn }
EOF
node "$verdaccio/node_modules/verdaccio/bin/verdaccio" --config "$work/registry/config.yaml" \
  --listen "127.0.0.1:$port" >"$work/registry/log" 2>&1 &
registry_pid=$!
for _ in $(seq 600); do
  curl -sf "${registry}-/ping" >/dev/null && break
  kill -0 "$registry_pid" 2>/dev/null || fail "verdaccio stopped:"$'\n'"$(cat "$work/registry/log")"
  sleep 0.1
done
curl -sf "${registry}-/ping" >/dev/null || fail "verdaccio does not answer on $registry"
token=$(curl -sf -X PUT -H 'content-type: application/json' -d '{"name": "ci", "password": "ci-password"}' \
  "${registry}-/user/org.couchdb.user:ci" | node -p 'JSON.parse(require("fs").readFileSync(0, "utf8")).token')
printf '//127.0.0.1:%s/:_authToken=%s\n' "$port" "$token" >"$work/publish.npmrc"
for tgz in "$packed"-{linux-x64,linux-arm64,win32-x64}-"$version".tgz "$packed-$version.tgz"; do
  npm publish "$tgz" --registry "$registry" --userconfig "$work/publish.npmrc" --access public \
    --no-update-notifier --loglevel=error >/dev/null
done
phase "started verdaccio on $registry and published the packages"

# A user with an empty home and an empty global prefix, who reaches this
# registry alone. Runs in the home folder.
as_user() { # HOME PREFIX COMMAND...
  local home=$1 prefix=$2
  shift 2
  (cd "$home" && env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" LANG=C.UTF-8 npm_config_registry="$registry" \
    npm_config_prefix="$prefix" npm_config_update_notifier=false npm_config_fund=false npm_config_audit=false \
    npm_config_loglevel=error "$@")
}
settings_command() { # HOME
  node -p 'JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).statusLine.command' \
    "$1/.claude/settings.json"
}
# The example session, its folders moved into HOME.
session_in() { # HOME
  node -e 'const session = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    session.cwd = session.workspace.current_dir = session.workspace.project_dir = process.argv[2];
    console.log(JSON.stringify(session));' "$PWD/examples/session.json" "$1"
}
render=$("$build/vexel" --config examples/everyday.toml <examples/session.json)

home=$work/home
prefix=$work/prefix
mkdir -p "$home" "$prefix"
as_user "$home" "$prefix" npm install --global "$name" --loglevel=error >/dev/null
installed=$prefix/lib/node_modules/$name
packaged=$installed/node_modules/$name-linux-x64/vexel
[ -x "$packaged" ] || fail "npm i -g $name installed no $packaged"
for platform in linux-arm64 win32-x64; do
  [ ! -e "$installed/node_modules/$name-$platform" ] || fail "npm i -g $name installed $name-$platform here"
done
phase "npm i -g $name"

copy=$home/.local/bin/vexel
settings=$home/.claude/settings.json
same "vexel --version" "vexel $version" "$(as_user "$home" "$prefix" vexel --version)"
same "vexel init" "Copied vexel $version to $copy
Created $settings with \"statusLine\" running $copy
Wrote the everyday preset to $home/.config/vexel.toml" "$(as_user "$home" "$prefix" vexel init)"
same "the statusLine command" "$copy" "$(settings_command "$home")"
cmp -s "$copy" "$packaged" || fail "$copy is not the package's executable"

# Claude Code runs the command through a shell; strace sees every program a
# refresh starts: the shell and the copy, no Node.
session=$(session_in "$home")
same "the status line after init" "$render" \
  "$(as_user "$home" "$prefix" strace -f -qq -e trace=execve -e signal=none -o "$work/trace" \
    sh -c "$(settings_command "$home")" <<<"$session")"
same "the programs a refresh starts" "$(printf '%s\n' /usr/bin/sh "$copy" | LC_ALL=C sort)" \
  "$(sed -n 's/^[0-9]* *execve("\([^"]*\)".* = 0$/\1/p' "$work/trace" | LC_ALL=C sort -u)"
# A Node version switch takes the global prefix away; the status line stays.
mv "$prefix" "$prefix.away"
same "the status line without the npm prefix" "$render" \
  "$(as_user "$home" "$prefix" sh -c "$(settings_command "$home")" <<<"$session")"
mv "$prefix.away" "$prefix"
same "vexel init again" "$copy is this vexel $version already — nothing to copy.
\"statusLine\" in $settings already runs this vexel ($copy) — nothing to change.
Configuration found at $home/.config/vexel.toml — left as it is." "$(as_user "$home" "$prefix" vexel init)"
phase "vexel init from npm, and a render through settings.json"

# The launcher hands on arguments, standard streams and the exit status...
direct_status=0
direct=$(as_user "$home" "$prefix" "$copy" --no-such-option 2>&1) || direct_status=$?
launched_status=0
launched=$(as_user "$home" "$prefix" vexel --no-such-option 2>&1) || launched_status=$?
same "vexel --no-such-option through the launcher" "$direct_status $direct" "$launched_status $launched"
same "a render through the launcher" "$render" "$(as_user "$home" "$prefix" vexel <<<"$session")"
# ... and a signal: the executable waits for its input, gets the launcher's
# SIGTERM, and the launcher ends as it did.
mkfifo "$work/input"
exec 3<>"$work/input"
(cd "$home" && exec env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" vexel <"$work/input") &
launcher=$!
child=
for _ in $(seq 200); do
  child=$(pgrep -P "$launcher" || true)
  [ -z "$child" ] || break
  sleep 0.01
done
[ -n "$child" ] || fail "the launcher started no executable"
kill -TERM "$launcher"
launcher_status=0
wait "$launcher" || launcher_status=$?
exec 3>&-
same "the launcher's status after SIGTERM" 143 "$launcher_status"
! kill -0 "$child" 2>/dev/null || fail "the executable outlived the launcher"
# A platform without an executable, and a platform package left out.
for platform in darwin-arm64 win32-arm64; do
  printf "Object.defineProperty(process, 'platform', { value: '%s' });
Object.defineProperty(process, 'arch', { value: '%s' });\n" "${platform%-*}" "${platform#*-}" >"$work/$platform.js"
  status=0
  out=$(as_user "$home" "$prefix" node --require "$work/$platform.js" "$installed/bin/vexel.js" --version 2>&1) ||
    status=$?
  same "the launcher on $platform" "1 vexel: $name $version has no executable for $platform; build vexel from source: \
https://vexel.invalid#build-from-source" "$status $out"
done
mkdir -p "$work/bare"
cp -R "$installed/bin" "$installed/package.json" "$work/bare/"
status=0
out=$(as_user "$home" "$prefix" node "$work/bare/bin/vexel.js" --version 2>&1) || status=$?
same "the launcher without its platform package" "1 vexel: $name-linux-x64, which holds the executable for \
linux-x64, is not installed; install $name again without omitting optional dependencies" "$status $out"
phase "the launcher"

# npx in a second empty home.
home2=$work/home2
mkdir -p "$home2" "$work/prefix2"
same "npx -y $name@$version init" "Copied vexel $version to $home2/.local/bin/vexel
Created $home2/.claude/settings.json with \"statusLine\" running $home2/.local/bin/vexel
Wrote the everyday preset to $home2/.config/vexel.toml" \
  "$(as_user "$home2" "$work/prefix2" npx -y "$name@$version" init)"
same "the status line after npx init" "$render" \
  "$(as_user "$home2" "$work/prefix2" sh -c "$(settings_command "$home2")" <<<"$(session_in "$home2")")"
phase "npx -y $name@$version init"

same "vexel uninstall" "Removed: $copy
Removed \"statusLine\" from $settings
No .claude/projects directory found — skipping cache cleanup." "$(as_user "$home" "$prefix" vexel uninstall)"
[ ! -e "$copy" ] || fail "vexel uninstall left $copy"
same "settings.json after uninstall" "{}" "$(cat "$settings")"
phase "vexel uninstall"

echo "npm: the packages install, wire a copy that renders without Node, and uninstall ($((SECONDS - started)) s)"
