#!/usr/bin/env bash
# Runs every test: the native suite (plain and under AddressSanitizer + UBSan), the fuzz targets for a
# bounded time, the Windows test executable under Wine, and the end-to-end tests of tocaviso.exe
# under Wine. Each runner prints its own summary. Usage: bash ferramentas/testar.sh
# TOCAVISO_FUZZ_SEGUNDOS sets the time per fuzz target (default 20).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"
jobs="$(nproc)"

secao() { printf '\n===== %s =====\n' "$*"; }

secao "testes nativos"
cmake --preset nativo >/dev/null
cmake --build --preset nativo -j"$jobs"
ctest --preset nativo -j"$jobs"

secao "testes nativos com AddressSanitizer e UndefinedBehaviorSanitizer"
cmake --preset sanitizado >/dev/null
cmake --build --preset sanitizado -j"$jobs" --target testes_nativos
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build/sanitizado/testes_nativos --gtest_brief=1

secao "fuzzing"
bash testes/fuzz/rodar.sh "${TOCAVISO_FUZZ_SEGUNDOS:-20}"

secao "executável Windows"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
x86_64-w64-mingw32-objdump -p build/windows/tocaviso.exe | grep 'DLL Name'

secao "testes Windows (Wine)"
prefixo="$(mktemp -d /tmp/tocaviso-wine-XXXXXX)"
# winemenubuilder off, and the profile's folders (Wine links Desktop & co. to the host's home) made
# the prefix's own: the shortcut tests must leave nothing in the host user's home.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEARCH=win64
trap 'WINEPREFIX="$prefixo" wineserver -k 2>/dev/null || true; rm -rf "$prefixo"' EXIT
WINEPREFIX="$prefixo" wineboot -i >/dev/null 2>&1
WINEPREFIX="$prefixo" wineserver -w
for item in "$prefixo"/drive_c/users/*/*; do
  if [ -L "$item" ]; then rm "$item" && mkdir "$item"; fi
done
WINEPREFIX="$prefixo" wine build/windows/testes_windows.exe --gtest_brief=1 \
  --gtest_filter='-SerialWindows*:RastreioWindows*'
# The serial and port-list tests need a pseudo-terminal linked in as a COM port, and a peer on it.
WINEPREFIX="$prefixo" /usr/bin/python3 testes/windows/portas/porta_windows_pty.py build/windows/testes_windows.exe \
  --gtest_brief=1

secao "testes de ponta a ponta (Wine)"
/usr/bin/python3 -m pytest -q testes/e2e
