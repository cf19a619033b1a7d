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
