#!/bin/sh
# Runs a command on a private session bus with an unlocked keyring of its own, so that the
# saved-password tests reach a real secret service. Usage: with-keyring.sh COMMAND [ARGS...]
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home"
exec dbus-run-session -- sh -c '
    printf %s keyring-test | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
    exec "$@"' sh "$@"
