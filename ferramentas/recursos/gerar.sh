#!/bin/sh
# Regenerates recursos/logo.png, recursos/tocaviso.ico and recursos/atencao.ico (the tray's icon
# while something needs attention) from the drawings in this folder: run
# `ferramentas/recursos/gerar.sh` from anywhere (needs g++ and libstb-dev); commit the files it writes.
# `gerar.sh <pasta>` also leaves a PNG of every icon size in <pasta> for a look before committing.
set -eu

aqui=$(cd "$(dirname "$0")" && pwd)
raiz=$(cd "$aqui/../.." && pwd)
recursos="$raiz/recursos"
# Built with the host compiler on its own: the main build embeds these outputs, so it cannot make them.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

CXX=${CXX:-g++}
opcoes="-std=c++20 -O2 -Wall -Wextra -isystem /usr/include/stb"
$CXX $opcoes "$aqui/gerar_logo.cpp" -o "$tmp/gerar_logo"
$CXX $opcoes "$aqui/gerar_icone.cpp" -o "$tmp/gerar_icone"

"$tmp/gerar_logo" "$recursos/Quicksand_700Bold.ttf" "$recursos/logo.png"
if [ $# -ge 1 ]; then
    mkdir -p "$1"
    "$tmp/gerar_icone" "$recursos/tocaviso.ico" "$1"
    "$tmp/gerar_icone" --atencao "$recursos/atencao.ico" "$1"
else
    "$tmp/gerar_icone" "$recursos/tocaviso.ico"
    "$tmp/gerar_icone" --atencao "$recursos/atencao.ico"
fi
echo "gerados: $recursos/logo.png $recursos/tocaviso.ico $recursos/atencao.ico"
