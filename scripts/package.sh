#!/usr/bin/env bash
# Builds the release packages into dist/:
#
#   vexel-<version>-<arch>-linux.tar.gz   the static executable, README.md, LICENSE,
#                                         docs/ and examples/, in one folder
#   vexel_<version>_<debian arch>.deb     made by CPack: /usr/bin/vexel, the same
#                                         files under /usr/share/doc/vexel
#   vexel-<version>-x86_64-windows.zip    with --windows only: vexel.exe and the same files
#
#   scripts/package.sh [--build-dir DIR] [--windows[=EXE]]
#
# --build-dir  build in DIR (default build-package); an existing release build
#              such as the README's build/ is reused as it is.
# --windows    also pack the Windows executable, which this script does not
#              build: it needs the Windows set-up (the mingw-w64 cross build),
#              whose vexel.exe is taken from EXE, by default build-windows/vexel/vexel.exe.
#
# The version is the CMake project's: it is read back from the built executable.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-package
windows_exe=
for argument in "$@"; do
  case $argument in
    --build-dir=*) build=$(realpath -m "${argument#*=}") ;;
    --build-dir) expect_build_dir=1 ;;
    --windows) windows_exe=$root/build-windows/vexel/vexel.exe ;;
    --windows=*) windows_exe=$(realpath -m "${argument#*=}") ;;
    *)
      if [ -n "${expect_build_dir:-}" ]; then
        build=$(realpath -m "$argument")
        expect_build_dir=
      else
        echo "usage: scripts/package.sh [--build-dir DIR] [--windows[=EXE]]" >&2
        exit 2
      fi
      ;;
  esac
done
dist=$root/dist
cd "$root"

options=(-DCMAKE_BUILD_TYPE=Release -DVEXEL_INSTALL_DOCS=ON)
[ -f "$build/CMakeCache.txt" ] || options+=(-DVEXEL_TESTS=OFF)
cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
for setting in VEXEL_SANITIZE:BOOL=OFF VEXEL_STATIC:BOOL=ON; do
  if ! grep -q "^$setting\$" "$build/CMakeCache.txt"; then
    echo "package.sh: $build is not a release build ($setting expected)" >&2
    exit 1
  fi
done
cmake --build "$build" --target vexel
version=$("$build/vexel" --version)
version=${version#vexel }
arch=$(uname -m)

mkdir -p "$dist"
stage=$build/package-stage
rm -rf "$stage"
# Archives list their files sorted, owned by root and dated by the last commit,
# so the same sources give the same bytes.
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)

# Folder $1 of the archive: the executable $2 and the documents beside it.
stage_folder() {
  local folder=$stage/$1
  mkdir -p "$folder/docs" "$folder/examples"
  cp "$2" "$folder/"
  cp README.md LICENSE "$folder/"
  cp docs/configuration.md docs/vexel.schema.json "$folder/docs/"
  cp examples/*.toml examples/session.json "$folder/examples/"
  find "$folder" -exec touch -h -d "@$epoch" {} +
}

linux=vexel-$version-$arch-linux
stage_folder "$linux" "$build/vexel"
strip "$stage/$linux/vexel"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$linux" |
  gzip -9n >"$dist/$linux.tar.gz"

rm -rf "$build/cpack"
(cd "$build" && cpack -G DEB -B "$build/cpack" >/dev/null)
deb=$(find "$build/cpack" -maxdepth 1 -name "vexel_${version}_*.deb" | head -1)
if [ -z "$deb" ]; then
  echo "package.sh: CPack made no .deb" >&2
  exit 1
fi
mv "$deb" "$dist/"
made=("$dist/$linux.tar.gz" "$dist/$(basename "$deb")")

if [ -n "$windows_exe" ]; then
  if [ ! -f "$windows_exe" ]; then
    echo "package.sh: no Windows executable at $windows_exe; build it with the Windows set-up first" >&2
    exit 1
  fi
  windows=vexel-$version-x86_64-windows
  stage_folder "$windows" "$windows_exe"
  rm -f "$dist/$windows.zip"
  (cd "$stage" && find "$windows" | LC_ALL=C sort | zip -q -X -9 "$dist/$windows.zip" -@)
  made+=("$dist/$windows.zip")
fi

for file in "${made[@]}"; do
  printf '%s  %s bytes\n' "${file#"$root"/}" "$(stat -c %s "$file")"
done
