# The release packages' contents and the Debian package's fields. Included
# from CMakeLists.txt; scripts/package.sh drives it (see there).

option(VEXEL_INSTALL_DOCS "Install the documentation and examples beside the executable (release packages)" OFF)
set(VEXEL_PACKAGE_MAINTAINER "The vexel developers <maintainers@vexel.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

if(VEXEL_INSTALL_DOCS)
  install(FILES README.md docs/configuration.md docs/vexel.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${VEXEL_PRESET_FILES} examples/session.json DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

  # Debian wants the licence in a copyright file of its own format; it is made
  # from LICENSE, so the two cannot differ.
  file(READ LICENSE license)
  string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" license_terms "${license}")
  set(copyright_holder "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "\n\n" "\n.\n" license_terms "${license_terms}")
  string(REGEX REPLACE "\n([^\n])" "\n \\1" license_terms " ${license_terms}")
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: vexel\n\nFiles: *\nCopyright: ${copyright_holder}\nLicense: MIT\n${license_terms}")
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # Every Debian package carries a changelog; this one names the release only.
  # Compressed without a name or time stamp in the header, as Debian wants it.
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/changelog
       "vexel (${PROJECT_VERSION}) stable; urgency=medium\n\n  * vexel ${PROJECT_VERSION}.\n\n"
       " -- ${VEXEL_PACKAGE_MAINTAINER}  ${changelog_date}\n")
  execute_process(COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/packaging/changelog
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # A static position-independent executable looks like a shared library to
  # lintian, one without the C library it "should" need.
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/lintian-overrides
       "# static-pie: no program interpreter and no shared library, by design\n"
       "vexel: shared-library-lacks-prerequisites [usr/bin/vexel]\n")
  install(FILES ${PROJECT_BINARY_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME vexel)
endif()

set(CPACK_PACKAGE_NAME vexel)
set(CPACK_PACKAGE_VENDOR "The vexel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "status-line renderer for Claude Code")
set(CPACK_PACKAGE_DESCRIPTION
    "vexel renders the status line of Claude Code from a TOML configuration of\n\
line templates: the model, the session's cost, how full the context window\n\
is, the plan's usage limits, the account, vim mode and effort level, coloured\n\
and laid out as configured, beside any starship module. It starts and\n\
finishes in about a millisecond.\n\n\
Run `vexel init` to point Claude Code at it and write a starter configuration.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEXEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The executable is static: it depends on nothing. curl fetches the plan's
# usage limits and the account; without it those modules show nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "curl, ca-certificates")
# CPack asks dpkg, which names the architecture of the machine it runs on: a
# cross build's package is for another.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})  # riscv64, s390x: the same names
  endif()
endif()
include(CPack)

# The npm packages. Users install VEXEL_NPM_PACKAGE, whose command `vexel`
# starts the executable of their platform; that comes in a package of the same
# name with -<os>-<cpu> appended (Node's names for them), which npm picks by
# its os and cpu fields. The scope and the home page are placeholders until
# real ones are chosen. scripts/package.sh packs the manifests written here.
set(VEXEL_NPM_PACKAGE "@vexel-placeholder/vexel")
set(VEXEL_NPM_PLATFORMS linux-x64 linux-arm64 win32-x64)
set(VEXEL_HOMEPAGE "https://vexel.invalid")

set(npm_optional_dependencies "")
foreach(npm_platform IN LISTS VEXEL_NPM_PLATFORMS)
  string(REPLACE "-" ";" npm_os_cpu "${npm_platform}")
  list(GET npm_os_cpu 0 npm_os)
  list(GET npm_os_cpu 1 npm_cpu)
  set(npm_executable vexel)
  if(npm_os STREQUAL "win32")
    set(npm_executable vexel.exe)
  endif()
  configure_file(npm/platform/package.json.in ${PROJECT_BINARY_DIR}/npm/vexel-${npm_platform}/package.json @ONLY)
  if(npm_optional_dependencies)
    string(APPEND npm_optional_dependencies ",\n    ")
  endif()
  string(APPEND npm_optional_dependencies "\"${VEXEL_NPM_PACKAGE}-${npm_platform}\": \"${PROJECT_VERSION}\"")
endforeach()
configure_file(npm/vexel/package.json.in ${PROJECT_BINARY_DIR}/npm/vexel/package.json @ONLY)

# The package this build's executable would come in: `vexel init` tells an
# npm installation by it (src/commands/npm_install.hpp).
string(TOLOWER "${CMAKE_SYSTEM_NAME}" npm_os)
if(WIN32)
  set(npm_os win32)
endif()
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" npm_cpu)
if(npm_cpu MATCHES "^(x86_64|amd64)$")
  set(npm_cpu x64)
elseif(npm_cpu MATCHES "^(aarch64|arm64)$")
  set(npm_cpu arm64)
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/npm_package.hpp @ONLY CONTENT [=[
// Generated by cmake/packaging.cmake.
#pragma once

#include <string_view>

namespace vexel {

/// The npm package that holds this build's executable.
inline constexpr std::string_view k_npm_platform_package = "@VEXEL_NPM_PACKAGE@-@npm_os@-@npm_cpu@";

}  // namespace vexel
]=])
