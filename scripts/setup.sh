#!/bin/sh
# Installs the Debian packages Tabulex needs, in two groups:
#   scripts/setup.sh build   what the build of the program and the main job need
#   scripts/setup.sh         that, and what the tests, the desktop program and the
#                            benchmarks add (readers nobody here wrote, databases, clang)
# Idempotent: prints nothing and installs nothing when every package is present.
set -eu

BUILD_PACKAGES="
cmake ninja-build g++ pkg-config
mdbtools-dev libglib2.0-dev libsqlite3-dev libpcre2-dev zlib1g-dev libzip-dev libfmt-dev
libssl-dev libexpat1-dev libicu-dev
"
TEST_PACKAGES="
qt6-base-dev fonts-dejavu-core desktop-file-utils dbus-daemon gnome-keyring
libgtest-dev libgmock-dev python3 python3-openpyxl python3-xlrd python3-olefile libxml2-utils sqlite3
postgresql mariadb-server mdbtools strace clang-14 clang-format-14 libclang-rt-14-dev libxlsxwriter-dev
openjdk-17-jdk-headless default-jre-headless libcommons-lang3-java libcommons-logging-java libapache-poi-java nodejs
"

case "${1:-all}" in
build) PACKAGES=$BUILD_PACKAGES ;;
all) PACKAGES="$BUILD_PACKAGES $TEST_PACKAGES" ;;
*) echo "usage: scripts/setup.sh [build|all]" >&2; exit 2 ;;
esac

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"
echo "setup: installing$missing" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
