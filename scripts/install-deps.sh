#!/usr/bin/env bash
# Installs every Debian package that the builds, the tests, the demonstration
# and the benchmarks need. Safe to run again; skips apt when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  googletest libbenchmark-dev libstb-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools libwine-dev libz-mingw-w64-dev
  wine wine32:i386 wine64
  xvfb xauth x11-utils
  libopencv-dev
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev
  libpng-dev libjpeg62-turbo-dev
)

missing=()
for p in "${packages[@]}"; do
  name=${p%%:*}
  arch=${p#*:}; [ "$arch" = "$p" ] && arch=""
  if ! dpkg-query -W -f='${Status}' "$name${arch:+:$arch}" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
# Another apt run (a second checkout installing at the same time) holds the
# lock for a while: wait for it rather than fail.
apt_opts=(-o DPkg::Lock::Timeout=900)
$SUDO apt-get "${apt_opts[@]}" update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${apt_opts[@]}" install -y -q --no-install-recommends "${missing[@]}"
