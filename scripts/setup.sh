#!/bin/sh
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Idempotent: prints nothing and installs nothing when every package is present.
set -eu

PACKAGES="
qt6-base-dev fonts-dejavu-core desktop-file-utils dbus-daemon gnome-keyring
cmake ninja-build g++ pkg-config
mdbtools-dev libglib2.0-dev libsqlite3-dev libpcre2-dev zlib1g-dev libzip-dev libfmt-dev
libssl-dev libexpat1-dev libicu-dev
libgtest-dev libgmock-dev python3 python3-openpyxl python3-xlrd python3-olefile libxml2-utils sqlite3
postgresql mariadb-server mdbtools clang-14 libclang-rt-14-dev libxlsxwriter-dev
openjdk-17-jdk-headless default-jre-headless libcommons-lang3-java libcommons-logging-java libapache-poi-java nodejs
"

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
