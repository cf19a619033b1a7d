#!/usr/bin/env bash
# Installs what vexel needs to build, run and test on Debian 12.
#
#   scripts/install-deps.sh [--clang] [--package] [--fuzz] [--windows] [--arm64] [--npm]
#
#   --clang    also clang and LLVM's libc++, for scripts/ci/clang-libcxx.sh
#   --package  also lintian, zip and unzip, for scripts/package.sh and its checks
#   --fuzz     also clang and its sanitizer and libFuzzer runtimes, for fuzz/
#   --windows  also mingw-w64 and Wine, for scripts/windows/ (a vexel.exe
#              cross-built and tested under Wine)
#   --arm64    also the aarch64 cross compiler and qemu-user-static, for
#              scripts/arm64/ (an ARM vexel cross-built and tested under qemu)
#   --npm      also Node and npm, for the npm packages, unless a node is there
#              already (NodeSource's nodejs, say, which brings its own npm:
#              Debian's npm beside it would break it); and strace, with which
#              scripts/ci/npm.sh sees what a status-line refresh starts
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev libtomlplusplus-dev libexpected-dev
  curl ca-certificates
  libgtest-dev libgmock-dev python3 python3-jsonschema openssl
  clang-format  # for the format-check target
  unicode-data  # the data the Unicode tables come from, and their grapheme break test
)
for option in "$@"; do
  case $option in
    --clang) packages+=(clang libc++-dev libc++abi-dev googletest) ;;
    --package) packages+=(lintian zip unzip) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --windows) packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64) ;;
    --arm64) packages+=(g++-aarch64-linux-gnu googletest qemu-user-static) ;;
    --npm)
      packages+=(strace)
      command -v node >/dev/null || packages+=(nodejs npm)
      ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
