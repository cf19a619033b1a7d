# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu.
# scripts/arm64/build.sh uses it.
#
# Only the cross toolchain's own tree and the folders named in
# CMAKE_FIND_ROOT_PATH on the command line (the prepared header-only
# dependencies and GoogleTest) are searched: a package or library found under
# /usr would be the build machine's, for x86-64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
