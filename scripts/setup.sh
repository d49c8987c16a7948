#!/usr/bin/env bash
# Installs what the builds and the tests need on Debian 12, only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ python3
  googletest                                   # GoogleTest sources, built with the host tests
  g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386
  xvfb xdotool x11-utils imagemagick
  xcompmgr xserver-xephyr                      # blended windows for the pictures and the main job
  fonts-wqy-microhei fonts-wine                # Chinese texts; Wine's Tahoma and Marlett
  locales                                      # the C library's locales that Wine takes its language from
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

added_arch=no
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  added_arch=yes
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ] || [ "$added_arch" = yes ]; then
  echo "setup: installing ${missing[*]:-nothing}"
  as_root apt-get update -qq
  if [ "${#missing[@]}" -gt 0 ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
  fi
fi

# Wine takes the user-interface language and the code page from the C library's
# locale, and only from one that is on the machine: the Wine tests run as a
# Chinese and as an English system.
for locale in zh_CN en_US; do
  if ! locale -a | grep -qix "$locale.utf-\?8"; then
    echo "setup: making the locale $locale.UTF-8"
    as_root localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
  fi
done
