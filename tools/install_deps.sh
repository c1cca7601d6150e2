#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the headless tests need.
# Quick when everything is already there: only missing packages are fetched.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libglm-dev
  liblua5.1-0-dev libtolua++5.1-dev
  libglfw3-dev libglew-dev libglu1-mesa-dev
  libopenal-dev libopenal1 libvorbis-dev libogg-dev
  libpng-dev libfreetype-dev fonts-dejavu-core
  libgtk2.0-dev libx11-dev libxpm-dev libxrandr-dev
  libmpg123-dev
  xvfb xauth libgl1-mesa-dri mesa-utils xclip xdotool x11-xkb-utils xkb-data vorbis-tools sox libsox-fmt-all
  locales
  python3
)

# One query for all of them; a package dpkg does not know is simply missing from its answer.
declare -A installed=()
while read -r name status; do
  if [ "$status" = installed ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then missing+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
