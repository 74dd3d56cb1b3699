#!/bin/sh
# Runs a program in a private D-Bus session whose Secret Service is a freshly unlocked
# gnome-keyring, with its keyring in a temporary home that is removed afterwards.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A password on stdin creates the login keyring and leaves it unlocked (an empty one would prompt).
dbus-run-session -- sh -c 'printf quirevo-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@"
