#!/usr/bin/env bash
# Runs every check: the style check, the native suite (plain and under AddressSanitizer + UBSan),
# the fuzz targets for a bounded time, the Windows executable's imports, the Windows test executable
# under Wine, and the end-to-end tests of tocaviso.exe under Wine. Each runner prints its own
# summary; the first failure stops the run. Installs what is missing first (.ci/instalar.sh), so it
# works alone on a fresh machine. Usage: bash ferramentas/testar.sh
# TOCAVISO_FUZZ_SEGUNDOS sets the time per fuzz target (default 20).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"
bash .ci/instalar.sh
jobs="${TOCAVISO_JOBS:-$(nproc)}"  # TOCAVISO_JOBS limits the parallel jobs on a shared machine

secao() { printf '\n===== %s =====\n' "$*"; }

# Linked statically, the executable may import only KnownDLLs: the system DLLs that the loader always
# takes from the system folder. Anything else would be missing on the shop's computer (a MinGW
# runtime such as libstdc++-6.dll) or, for a system DLL that is not a KnownDLL (winhttp.dll,
# dbghelp.dll, comctl32.dll, msimg32.dll), taken from beside a downloaded exe first: those are loaded
# at run time from System32 (src/sistema/dll_windows.hpp). Either fails the run.
dlls_do_sistema=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll setupapi.dll \
shell32.dll shlwapi.dll user32.dll "
conferir_dlls() {
  local importadas dll estranhas=""
  importadas="$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    tr '[:upper:]' '[:lower:]' | sort -u)"
  if [ -z "$importadas" ]; then
    echo "$1: nenhuma DLL importada encontrada" >&2
    return 1
  fi
  for dll in $importadas; do
    case "$dlls_do_sistema" in
      *" $dll "*) echo "  $dll" ;;
      *) echo "  $dll  <- fora da lista"; estranhas="$estranhas $dll" ;;
    esac
  done
  if [ -n "$estranhas" ]; then
    echo "$1 importa DLLs fora da lista das do sistema:$estranhas" >&2
    return 1
  fi
}

secao "estilo (clang-format e clang-tidy)"
bash ferramentas/verificar_estilo.sh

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
conferir_dlls build/windows/tocaviso.exe
# A release is signed: the same path with a throwaway certificate, verified against it.
bash ferramentas/assinar.sh --prova build/windows/tocaviso.exe build/windows/tocaviso-assinado.exe

secao "testes Windows (Wine)"
prefixo="$(mktemp -d /tmp/tocaviso-wine-XXXXXX)"
# winemenubuilder off, and the profile's folders (Wine links Desktop & co. to the host's home) made
# the prefix's own: the shortcut tests must leave nothing in the host user's home.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEARCH=win64
tela_pid=""
trap 'WINEPREFIX="$prefixo" wineserver -k 2>/dev/null || true; rm -rf "$prefixo"; [ -z "$tela_pid" ] || kill "$tela_pid"' EXIT
# The tray's test needs windows, and Wine makes none without a display: a private Xvfb, never the
# developer's own display.
unset DISPLAY
if command -v Xvfb >/dev/null; then
  for n in $(seq 100 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  tela_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
fi
WINEPREFIX="$prefixo" wineboot -i >/dev/null 2>&1
WINEPREFIX="$prefixo" wineserver -w
for item in "$prefixo"/drive_c/users/*/*; do
  if [ -L "$item" ]; then rm "$item" && mkdir "$item"; fi
done
[ "$(WINEPREFIX="$prefixo" wine build/windows/tocaviso-assinado.exe --versao)" = "tocaviso 1.3.0" ]
WINEPREFIX="$prefixo" wine build/windows/testes_windows.exe --gtest_brief=1 \
  --gtest_filter='-SerialWindows*:RastreioWindows*'
# The serial and port-list tests need a pseudo-terminal linked in as a COM port, and a peer on it.
WINEPREFIX="$prefixo" /usr/bin/python3 testes/windows/portas/porta_windows_pty.py build/windows/testes_windows.exe \
  --gtest_brief=1

secao "testes de ponta a ponta (Wine)"
unset DISPLAY
/usr/bin/python3 -m pytest -q testes/e2e
