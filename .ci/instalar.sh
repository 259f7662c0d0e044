#!/usr/bin/env bash
# Installs, from Debian's packages, everything the build and the tests need. Idempotent: only what
# is missing is installed, and the package lists are refreshed only then.
set -euo pipefail
pacotes=(
  git cmake ninja-build g++ clang libclang-rt-14-dev clang-format clang-tidy
  g++-mingw-w64-x86-64-posix wine wine64
  libboost1.81-dev nlohmann-json3-dev libstb-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pytest python3-pytest-xdist openssl osslsigncode
  xvfb xdotool x11-apps imagemagick xclip tesseract-ocr tesseract-ocr-por
)
faltando=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltando+=("$p")
done
if [ ${#faltando[@]} -gt 0 ]; then
  echo "instalando: ${faltando[*]}"
  sudo_=""
  [ "$(id -u)" -eq 0 ] || sudo_="sudo"
  $sudo_ apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -q --no-install-recommends "${faltando[@]}"
fi
