#!/usr/bin/env bash
# Runs every check: the style check, the native suite (plain and under AddressSanitizer + UBSan),
# the fuzz targets for a bounded time, the Windows executable's imports, the Windows test executable
# under Wine, and the end-to-end tests of tocaviso.exe under Wine. Installs what is missing first
# (.ci/instalar.sh), so it works alone on a fresh machine. Usage: bash ferramentas/testar.sh
# TOCAVISO_FUZZ_SEGUNDOS sets the time per fuzz target (default 20); TOCAVISO_JOBS limits the
# compile jobs of each build; TOCAVISO_E2E_TRABALHADORES the end-to-end modules run at once.
#
# The steps run side by side, each with its output in build/testar/<step>.log, printed whole when
# the step ends; the end-to-end tests start as soon as what they run is built (the executable and
# the preview tool, built first). The compile and fuzz steps that nothing waits for run at a lower
# priority, so the tests that wait on Wine's timers get the processor first. A failing step fails
# the run; the others still run to their end (each cleans up after itself), and the run ends with
# one line per step: its state, duration and processor time.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"
bash .ci/instalar.sh
jobs="${TOCAVISO_JOBS:-$(nproc)}"
registros="$raiz/build/testar"
rm -rf "$registros"
mkdir -p "$registros"
inicio_total=$SECONDS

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
  echo "$1: só DLLs do sistema"
}

# --- the steps ------------------------------------------------------------------------------------
estilo() { TOCAVISO_CONFIGURADO=1 TOCAVISO_JOBS="$jobs" bash ferramentas/verificar_estilo.sh; }

# What the end-to-end tests run is built first (the preview tool and the executable), so that they,
# the longest step and one that mostly waits, start as early as they can; the rest of each build
# follows at a lower priority.
compilar_previa() { cmake --build --preset nativo -j"$jobs" --target previa; }

compilar_nativo() { cmake --build --preset nativo -j"$jobs"; }

testes_nativos() { ctest --preset nativo -j"$jobs"; }

sanitizado() {
  cmake --preset sanitizado >/dev/null
  cmake --build --preset sanitizado -j"$jobs" --target testes_nativos
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build/sanitizado/testes_nativos --gtest_brief=1
}

fuzzing() { TOCAVISO_JOBS="$jobs" bash testes/fuzz/rodar.sh "${TOCAVISO_FUZZ_SEGUNDOS:-20}"; }

compilar_exe() {
  # With the reading client the end-to-end tests read the scenes through, as a screen reader.
  cmake --build --preset windows -j"$jobs" --target tocaviso leitor_acessivel
  conferir_dlls build/windows/tocaviso.exe
  # A release is signed: the same path with a throwaway certificate, verified against it.
  bash ferramentas/assinar.sh --prova build/windows/tocaviso.exe build/windows/tocaviso-assinado.exe
}

compilar_windows() { cmake --build --preset windows -j"$jobs"; }

testes_windows() {
  # Not local: the EXIT trap below runs after the function has returned.
  tela_pid=""
  prefixo="$(mktemp -d /tmp/tocaviso-wine-XXXXXX)"
  # winemenubuilder off, and the profile's folders (Wine links Desktop & co. to the host's home)
  # made the prefix's own: the shortcut tests must leave nothing in the host user's home.
  export WINEPREFIX="$prefixo" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    WINEARCH=win64
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefixo"; [ -z "$tela_pid" ] || kill "$tela_pid"' EXIT
  # The tray's test needs windows, and Wine makes none without a display: a private Xvfb, never the
  # developer's own display. Xvfb picks a free display number itself and says which once it listens.
  unset DISPLAY
  if command -v Xvfb >/dev/null; then
    canal="$prefixo.tela"
    mkfifo "$canal"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$canal" >/dev/null 2>&1 &
    tela_pid=$!
    read -r -t 30 numero <"$canal" || true
    rm -f "$canal"
    [ -n "${numero:-}" ] || { echo "o Xvfb não disse o número da tela" >&2; return 1; }
    export DISPLAY=":$numero"
  fi
  wineboot -i >/dev/null 2>&1
  wineserver -w
  for item in "$prefixo"/drive_c/users/*/*; do
    if [ -L "$item" ]; then rm "$item" && mkdir "$item"; fi
  done
  # Wine's server opens the serial test's pseudo-terminal as its controlling terminal; when the test
  # pulls the device out (closes the master) the hang-up reaches the server, which then dumps its
  # whole object table to its standard error: thousands of lines that are no failure. The server is
  # started here, its output kept in a file of its own and shown only when a suite fails.
  wineserver -p 2>"$registros/wineserver.log"
  [ "$(wine build/windows/tocaviso-assinado.exe --versao)" = "tocaviso 1.3.0" ]
  wine build/windows/testes_windows.exe --gtest_brief=1 --gtest_filter='-SerialWindows*:RastreioWindows*' ||
    { tail -n 40 "$registros/wineserver.log"; return 1; }
  # The serial and port-list tests need a pseudo-terminal linked in as a COM port, and a peer on it.
  /usr/bin/python3 testes/windows/portas/porta_windows_pty.py build/windows/testes_windows.exe --gtest_brief=1 ||
    { tail -n 40 "$registros/wineserver.log"; return 1; }
}

ponta_a_ponta() {
  unset DISPLAY
  /usr/bin/python3 -m pytest -q -n auto --dist loadfile -p no:cacheprovider testes/e2e
}

# Each step's summary line: the last line of its log that matches.
declare -A titulo resumo
titulo=([estilo]="estilo (clang-format e clang-tidy)" [compilar_previa]="prévia das cenas (nativa)"
  [compilar_nativo]="compilação nativa" [testes_nativos]="testes nativos"
  [sanitizado]="testes nativos com AddressSanitizer e UndefinedBehaviorSanitizer"
  [fuzzing]="fuzzing" [compilar_exe]="executável Windows e suas DLLs"
  [compilar_windows]="compilação Windows (testes e auxiliares)"
  [testes_windows]="testes Windows (Wine)" [ponta_a_ponta]="testes de ponta a ponta (Wine)")
resumo=([estilo]="^estilo: |achado" [compilar_previa]="^\[[0-9]+/[0-9]+\]|no work to do"
  [compilar_nativo]="^\[[0-9]+/[0-9]+\]|no work to do"
  [testes_nativos]="tests passed|tests failed" [sanitizado]="^\[  (PASSED|FAILED)  \]|ERROR: |runtime error"
  [fuzzing]="^fuzzing: " [compilar_exe]="só DLLs do sistema|fora da lista"
  [compilar_windows]="^\[[0-9]+/[0-9]+\]|no work to do"
  [testes_windows]="^\[  (PASSED|FAILED)  \]" [ponta_a_ponta]="(passed|failed|error)")

declare -A pid_de inicio_de status_de duracao_de
declare -a ordem_fim=()
# Runs a step in a subshell of its own; once it ends, the processor time it and its children took
# (user + system, from `times`) goes to build/testar/<step>.cpu.
rodar_passo() {
  local passo="$1" rc=0
  [ "${2:-}" != nice ] || renice -n 10 -p "$BASHPID" >/dev/null
  # In the background and then waited for: a subshell whose status a `||` tested would run with
  # set -e ignored, and a failing command in the middle of a step would go unnoticed.
  (set -e; "$passo") &
  wait "$!" || rc=$?
  # `times` in this shell itself: in a pipe or a $(...) it would run in a new process, which has
  # no children yet.
  times >"$registros/$passo.cpu"
  awk 'END { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d\n", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' \
    "$registros/$passo.cpu" >"$registros/$passo.cpu.s" && mv "$registros/$passo.cpu.s" "$registros/$passo.cpu"
  return "$rc"
}
iniciar() {  # iniciar STEP [nice]: runs the step in the background, its output in its log
  local passo="$1"
  inicio_de[$passo]=$SECONDS
  rodar_passo "$passo" "${2:-}" >"$registros/$passo.log" 2>&1 &
  pid_de[$passo]=$!
}

tempo() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
cpu() { [ -s "$registros/$1.cpu" ] && tempo "$(cat "$registros/$1.cpu")" || echo "?"; }

# Waits for any running step; prints its log as a section and keeps its status.
esperar_um() {
  local fim passo rc=0
  wait -n -p fim || rc=$?
  for passo in "${!pid_de[@]}"; do
    [ "${pid_de[$passo]}" = "$fim" ] || continue
    unset "pid_de[$passo]"
    status_de[$passo]=$rc
    duracao_de[$passo]=$((SECONDS - inicio_de[$passo]))
    ordem_fim+=("$passo")
    printf '\n===== %s (%s, %s, CPU %s) =====\n' "${titulo[$passo]}" \
      "$([ "$rc" -eq 0 ] && echo ok || echo FALHOU)" "$(tempo "${duracao_de[$passo]}")" "$(cpu "$passo")"
    cat "$registros/$passo.log"
  done
}

terminou() { [ -n "${status_de[$1]+x}" ]; }
passou() { terminou "$1" && [ "${status_de[$1]}" -eq 0 ]; }

# Configured first, one after the other: the style check reads both builds' compile commands, and
# two configurations of one build folder must not run at once.
cmake --preset nativo >/dev/null
cmake --preset windows >/dev/null

# A step that has neither run nor is running.
pendente() { ! terminou "$1" && [ -z "${pid_de[$1]:-}" ]; }

iniciar compilar_exe
iniciar compilar_previa
iniciar estilo nice
iniciar sanitizado nice
iniciar fuzzing nice
while [ ${#pid_de[@]} -gt 0 ]; do
  esperar_um
  if passou compilar_exe && pendente compilar_windows; then iniciar compilar_windows nice; fi
  if passou compilar_previa && pendente compilar_nativo; then iniciar compilar_nativo nice; fi
  if passou compilar_nativo && pendente testes_nativos; then iniciar testes_nativos; fi
  if passou compilar_windows && pendente testes_windows; then iniciar testes_windows; fi
  if passou compilar_exe && passou compilar_previa && pendente ponta_a_ponta; then
    iniciar ponta_a_ponta
  fi
done

printf '\n===== resumo (%s; por passo: estado, duração, CPU) =====\n' "$(tempo $((SECONDS - inicio_total)))"
falhas=0
for passo in estilo compilar_previa compilar_nativo testes_nativos sanitizado fuzzing compilar_exe \
  compilar_windows testes_windows ponta_a_ponta; do
  if ! terminou "$passo"; then
    printf '%-7s %5s %5s  %s: não rodou (a compilação de que depende falhou)\n' "-" "" "" "${titulo[$passo]}"
    falhas=$((falhas + 1))
    continue
  fi
  estado=ok
  [ "${status_de[$passo]}" -eq 0 ] || { estado=FALHOU; falhas=$((falhas + 1)); }
  linhas="$(sed 's/\x1b\[[0-9;]*m//g' "$registros/$passo.log" | grep -E "${resumo[$passo]}" | tail -n 2 || true)"
  [ "$passo" = testes_windows ] || linhas="$(printf '%s\n' "$linhas" | tail -n 1)"
  printf '%s\n' "${linhas:-(sem resumo)}" | while IFS= read -r l; do
    l="${l#fuzzing: }" && l="${l#estilo: }"
    printf '%-7s %5s %5s  %s: %s\n' "$estado" "$(tempo "${duracao_de[$passo]}")" "$(cpu "$passo")" \
      "${titulo[$passo]}" "$l"
  done
done
[ "$falhas" -eq 0 ]
