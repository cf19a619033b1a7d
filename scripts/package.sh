#!/usr/bin/env bash
# Builds the release packages into dist/:
#
#   vexel-<version>-x86_64-linux.tar.gz   the static executable, README.md, LICENSE,
#                                         docs/ and examples/, in one folder
#   vexel_<version>_amd64.deb             made by CPack: /usr/bin/vexel, the same
#                                         files under /usr/share/doc/vexel
#   vexel-<version>-aarch64-linux.tar.gz  the same two for 64-bit ARM Linux
#   vexel_<version>_arm64.deb
#   vexel-<version>-x86_64-windows.zip    vexel.exe and the same files
#   npm/*.tgz                             `npm pack` of each npm package: the one users
#                                         install, and one per platform holding its executable
#
#   scripts/package.sh [--build-dir DIR] [--arm64-build-dir DIR] [--windows-build-dir DIR] [KIND...]
#
# KIND is linux (the x86-64 tarball and .deb), arm64 (the ARM ones), windows
# (the zip) or npm (the npm packages, which hold all three executables);
# without one, every package is built.
#
# --build-dir          build the x86-64 executable in DIR (default build-package)
# --arm64-build-dir    build the ARM one with scripts/arm64/build.sh in DIR
#                      (default build-package-arm64)
# --windows-build-dir  build vexel.exe with scripts/windows/build.sh in DIR
#                      (default build-package-windows)
# An existing release build (the README's build/, the test builds of those
# scripts) is reused as it is; a new one leaves the tests out.
#
# Needs scripts/install-deps.sh --package, and --arm64, --windows and --npm
# for those packages. The version is the CMake project's: every build is
# checked to carry the same one.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-package
arm64_build=$root/build-package-arm64
windows_build=$root/build-package-windows
kinds=()
usage() {
  echo "usage: scripts/package.sh [--build-dir DIR] [--arm64-build-dir DIR] [--windows-build-dir DIR]" \
    "[linux|arm64|windows|npm...]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir=*) build=$(realpath -m "${1#*=}") ;;
    --arm64-build-dir=*) arm64_build=$(realpath -m "${1#*=}") ;;
    --windows-build-dir=*) windows_build=$(realpath -m "${1#*=}") ;;
    --build-dir | --arm64-build-dir | --windows-build-dir)
      [ $# -ge 2 ] || usage
      case $1 in
        --build-dir) build=$(realpath -m "$2") ;;
        --arm64-build-dir) arm64_build=$(realpath -m "$2") ;;
        --windows-build-dir) windows_build=$(realpath -m "$2") ;;
      esac
      shift
      ;;
    linux | arm64 | windows | npm) kinds+=("$1") ;;
    *) usage ;;
  esac
  shift
done
[ ${#kinds[@]} -gt 0 ] || kinds=(linux arm64 windows npm)
wants() { [[ " ${kinds[*]} " == *" $1 "* ]]; }
dist=$root/dist
cd "$root"

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# A CMake build folder fit for release packages: neither sanitized nor linked
# dynamically. Prints its project version.
check_release_build() { # CMAKE_BUILD_DIR
  local setting
  for setting in VEXEL_SANITIZE:BOOL=OFF VEXEL_STATIC:BOOL=ON; do
    grep -q "^$setting\$" "$1/CMakeCache.txt" || fail "$1 is not a release build ($setting expected)"
  done
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}
# Options for a build made for packaging: without the tests unless it has them already.
package_options() { # CMAKE_BUILD_DIR
  echo -DVEXEL_INSTALL_DOCS=ON
  [ -f "$1/CMakeCache.txt" ] || echo -DVEXEL_TESTS=OFF
}

# The x86-64 executable, which the npm packages need too; its version is the one of every package.
options=(-DCMAKE_BUILD_TYPE=Release)
mapfile -t -O ${#options[@]} options < <(package_options "$build")
cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
check_release_build "$build" >/dev/null
cmake --build "$build" --target vexel
version=$("$build/vexel" --version)
version=${version#vexel }

if wants arm64 || wants npm; then
  command -v aarch64-linux-gnu-strip >/dev/null ||
    fail "no ARM cross toolchain; scripts/install-deps.sh --arm64 installs it"
  mapfile -t options < <(package_options "$arm64_build/vexel")
  scripts/arm64/build.sh "$arm64_build" "${options[@]}" >/dev/null
  [ "$(check_release_build "$arm64_build/vexel")" = "$version" ] || fail "$arm64_build is not of version $version"
fi
if wants windows || wants npm; then
  command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    fail "no mingw-w64 cross toolchain; scripts/install-deps.sh --windows installs it"
  mapfile -t options < <(package_options "$windows_build/vexel")
  scripts/windows/build.sh "$windows_build" "${options[@]}" >/dev/null
  [ "$(check_release_build "$windows_build/vexel")" = "$version" ] || fail "$windows_build is not of version $version"
fi

mkdir -p "$dist"
stage=$build/package-stage
rm -rf "$stage"
mkdir -p "$stage"
# Archives list their files sorted, owned by root and dated by the last commit,
# so the same sources give the same bytes.
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
made=()

# The executable EXECUTABLE stripped by STRIP into DESTINATION (a release
# vexel.exe is stripped when linked: STRIP is then -).
stripped_copy() { # EXECUTABLE STRIP DESTINATION
  cp "$1" "$3"
  [ "$2" = - ] || "$2" "$3"
}

# Folder NAME of an archive: the executable and the documents beside it.
stage_folder() { # NAME EXECUTABLE STRIP
  local folder=$stage/$1
  mkdir -p "$folder/docs" "$folder/examples"
  stripped_copy "$2" "$3" "$folder/$(basename "$2")"
  cp README.md LICENSE "$folder/"
  cp docs/configuration.md docs/vexel.schema.json "$folder/docs/"
  cp examples/*.toml examples/session.json "$folder/examples/"
  find "$folder" -exec touch -h -d "@$epoch" {} +
}

pack_tarball() { # NAME
  tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$1" |
    gzip -9n >"$dist/$1.tar.gz"
  made+=("$dist/$1.tar.gz")
}

pack_deb() { # CMAKE_BUILD_DIR
  rm -rf "$1/cpack"
  (cd "$1" && cpack -G DEB -B "$1/cpack" >/dev/null)
  local deb
  deb=$(find "$1/cpack" -maxdepth 1 -name "vexel_${version}_*.deb" | head -1)
  [ -n "$deb" ] || fail "CPack made no .deb in $1"
  mv "$deb" "$dist/"
  made+=("$dist/$(basename "$deb")")
}

if wants linux; then
  stage_folder "vexel-$version-x86_64-linux" "$build/vexel" strip
  pack_tarball "vexel-$version-x86_64-linux"
  pack_deb "$build"
fi
if wants arm64; then
  stage_folder "vexel-$version-aarch64-linux" "$arm64_build/vexel/vexel" aarch64-linux-gnu-strip
  pack_tarball "vexel-$version-aarch64-linux"
  pack_deb "$arm64_build/vexel"
fi
if wants windows; then
  windows=vexel-$version-x86_64-windows
  stage_folder "$windows" "$windows_build/vexel/vexel.exe" -
  rm -f "$dist/$windows.zip"
  (cd "$stage" && find "$windows" | LC_ALL=C sort | zip -q -X -9 "$dist/$windows.zip" -@)
  made+=("$dist/$windows.zip")
fi

# The npm packages, from the manifests the CMake build writes (cmake/packaging.cmake).
if wants npm; then
  command -v npm >/dev/null || fail "no npm; scripts/install-deps.sh --npm installs it"
  manifests=$build/npm
  npm_stage=$stage/npm
  mkdir -p "$npm_stage/vexel/bin"
  cp "$manifests/vexel/package.json" README.md LICENSE "$npm_stage/vexel/"
  cp npm/vexel/bin/vexel.js "$npm_stage/vexel/bin/"
  chmod 755 "$npm_stage/vexel/bin/vexel.js"
  for platform in linux-x64 linux-arm64 win32-x64; do
    mkdir -p "$npm_stage/vexel-$platform"
    cp "$manifests/vexel-$platform/package.json" "$npm_stage/vexel-$platform/"
  done
  stripped_copy "$build/vexel" strip "$npm_stage/vexel-linux-x64/vexel"
  stripped_copy "$arm64_build/vexel/vexel" aarch64-linux-gnu-strip "$npm_stage/vexel-linux-arm64/vexel"
  stripped_copy "$windows_build/vexel/vexel.exe" - "$npm_stage/vexel-win32-x64/vexel.exe"
  rm -rf "$dist/npm"
  mkdir -p "$dist/npm"
  for package in "$npm_stage"/*/; do
    packed=$(cd "$dist/npm" && npm pack "$package" --ignore-scripts --silent --no-update-notifier)
    made+=("$dist/npm/$packed")
  done
fi

for file in "${made[@]}"; do
  printf '%s  %s bytes\n' "${file#"$root"/}" "$(stat -c %s "$file")"
done
