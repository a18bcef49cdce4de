#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when any is missing.
# Sourced by ./play and ./check.
set -euo pipefail

MAZE_PACKAGES=(
    build-essential cmake ninja-build pkg-config git clang-14 libclang-rt-14-dev libcli11-dev
    libbullet-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libboost1.81-dev
    libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libsystemd-dev
    libsdl2-dev libsdl2-mixer-dev libx11-dev libstb-dev libgl-dev libgl1-mesa-dri libwebkit2gtk-4.1-dev
    libpq-dev postgresql-15 wrk python3
    xvfb xauth curl openssl jq ca-certificates chromium
    emscripten fonttools
    file desktop-file-utils appstream systemd lintian
)
# node and npm (the browser tests' runner and their packages) may come from Debian's packages or
# be there already from elsewhere: only a missing command asks for Debian's.
MAZE_COMMANDS=(node:nodejs npm:npm)

maze_setup() {
    local missing=()
    for p in "${MAZE_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    for c in "${MAZE_COMMANDS[@]}"; do
        command -v "${c%%:*}" >/dev/null || missing+=("${c#*:}")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "setup: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

maze_jobs() {
    nproc 2>/dev/null || echo 2
}
