# What the CI checks of the release packages share; sourced by scripts/ci/*.sh
# from the repository's root, after setting `check` to the name their
# failures start with.

fail() {
  echo "${check:-check}: $*" >&2
  exit 1
}

same() { # WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1 differs:"$'\n'"--- expected"$'\n'"$2"$'\n'"--- found"$'\n'"$3"
}

# The examples every package carries, by their names in examples/.
release_examples() {
  echo session.json
  for file in examples/*.toml; do echo "${file#examples/}"; done
}

# The entries of a tarball or zip whose folder FOLDER holds the executable EXECUTABLE, sorted.
archive_contents() { # FOLDER EXECUTABLE
  (
    printf '%s\n' "$1/" "$1/docs/" "$1/examples/" "$1/$2" "$1/LICENSE" "$1/README.md" "$1/docs/configuration.md" \
      "$1/docs/vexel.schema.json"
    release_examples | sed "s|^|$1/examples/|"
  ) | LC_ALL=C sort
}

# The .deb DEB of version VERSION for Debian architecture ARCH: its files, its
# fields and what lintian says.
check_deb() { # DEB VERSION ARCH
  local docs=./usr/share/doc/vexel expected
  expected=$( (
    printf '%s\n' ./usr/bin/vexel $docs/copyright $docs/changelog.gz $docs/README.md $docs/configuration.md \
      $docs/vexel.schema.json ./usr/share/lintian/overrides/vexel
    release_examples | sed "s|^|$docs/examples/|"
  ) | LC_ALL=C sort)
  same "$1" "$expected" "$(dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)"
  same "$1's fields" "vexel $2 $3" \
    "$(dpkg-deb -f "$1" Package Version Architecture | awk '{printf "%s%s", (NR > 1 ? " " : ""), $2}')"
  [ -z "$(dpkg-deb -f "$1" Depends)" ] || fail "$1 depends on something; the executable is static"
  echo "lintian $1:"
  lintian --fail-on error --display-info "$1" | sed 's/^/  /' || fail "lintian reports errors"
}

# The Linux executable EXECUTABLE is for MACHINE (readelf's name) and static:
# no program interpreter, no shared library.
check_static() { # EXECUTABLE MACHINE
  same "$1's machine" "$2" "$(readelf -hW "$1" | sed -n 's/^ *Machine: *//p')"
  ! readelf -lW "$1" | grep -q 'program interpreter' || fail "$1 has a program interpreter"
  ! readelf -dW "$1" | grep -q '(NEEDED)' || fail "$1 needs shared libraries"
}
