# shellcheck shell=bash
# Sourced by tests/packages/zip-checks and deb-checks: what both packages'
# checks do alike. Sets source (the top of the sources) and build (BUILD_DIR,
# absolute); fail ends the check with a message.
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${2:?usage: $0 CHECK BUILD_DIR}" && pwd)
check=$1
# shellcheck source=scripts/project-version
source "$source/scripts/project-version"
version=$(cd "$source" && projectVersion)

fail() { echo "$check: FAILED: $*" >&2; exit 1; }

# Every file's time in a package is the last commit's, so that two builds are
# the same bytes; without the history, the top CMakeLists.txt's.
sourceDateEpoch() {
  git -C "$source" log -1 --format=%ct 2>/dev/null || stat -c %Y "$source/CMakeLists.txt"
}
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(sourceDateEpoch)}
export SOURCE_DATE_EPOCH

# Builds the package target of the preset again in BUILD_DIR/again-elsewhere
# (with the given cache settings) and fails unless the package there is the
# same bytes as PACKAGE; diffoscope, where installed, says how they differ.
# Usage: sameBytesElsewhere PRESET PACKAGE [CMAKE_ARG...]
sameBytesElsewhere() {
  local preset=$1 package=$2
  shift 2
  local again=$build/again-elsewhere
  (cd "$source" && cmake --preset "$preset" -B "$again" "$@" >/dev/null)
  cmake --build "$again" -j "$(nproc)" --target package >/dev/null
  local other
  other=$again/$(basename "$package")
  if ! cmp -s "$package" "$other"; then
    if command -v diffoscope >/dev/null; then diffoscope "$package" "$other" || true; else cmp "$package" "$other" || true; fi
    fail "two builds of $(basename "$package") differ"
  fi
  echo "   $(basename "$package") twice, in $build and $again: identical ($(sha256sum "$package" | cut -c1-16))"
}
