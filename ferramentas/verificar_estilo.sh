#!/usr/bin/env bash
# The tree's own rules that a compiler does not check: formatting (.clang-format) and the naming rule
# with a small set of bug-prone checks (.clang-tidy), over the native and the Windows builds. Exits
# non-zero on any finding. Usage: bash ferramentas/verificar_estilo.sh [--corrigir]
# --corrigir rewrites the files with clang-format instead of only reporting.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"
jobs="${TOCAVISO_JOBS:-$(nproc)}"  # TOCAVISO_JOBS limits the parallel jobs on a shared machine

# Tracked files and new ones not yet added (but not ignored), so a check before the first commit
# of a file sees it too; a file removed from the working tree is not looked for.
mapfile -t fontes < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp' |
  while IFS= read -r f; do [ -e "$f" ] && echo "$f"; done)
if [ "${1:-}" = "--corrigir" ]; then
  clang-format -i "${fontes[@]}"
fi
echo "== clang-format"
clang-format --dry-run --Werror "${fontes[@]}"

# Both builds must have been configured (their compile_commands.json); configuring is cheap.
# TOCAVISO_CONFIGURADO=1: the caller has just configured them and may be building in them now.
if [ "${TOCAVISO_CONFIGURADO:-}" != 1 ]; then
  cmake --preset nativo >/dev/null
  cmake --preset windows >/dev/null
fi

# The cross compiler's own C++ headers, for clang-tidy parsing the Windows build as MinGW would.
gcc_win="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")/include"
extras_win=(--extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-Wno-unknown-warning-option
  "--extra-arg=-isystem$gcc_win/c++" "--extra-arg=-isystem$gcc_win/c++/x86_64-w64-mingw32"
  "--extra-arg=-isystem$gcc_win/c++/backward")

# The project's own translation units of one build. The native tests are read in the batches they
# compile in (CMake's unity files, written when the build is configured): the findings name the
# test files all the same (the header filter takes them), and GoogleTest's headers are parsed once
# per batch instead of once per file, about a fifth of this check's processor time.
lista() {
  /usr/bin/python3 - "$1" "$2" <<'EOF'
import json, sys
build, quais = sys.argv[1], sys.argv[2]
for e in json.load(open(build + "/compile_commands.json")):
    f = e["file"]
    lote = "/CMakeFiles/testes_nativos.dir/Unity/unity_" in f
    if not lote and ("/build/" in f or "/src/" not in f and "/testes/" not in f
                     and "/ferramentas/" not in f):
        continue
    if quais == "windows" and not (f.endswith("_windows.cpp") or "/testes/windows/" in f
                                   or f.endswith("/src/main.cpp")):
        continue
    print(f)
EOF
}

saida="$(mktemp -d)"
trap 'rm -rf "$saida"' EXIT
echo "== clang-tidy (nativo)"
lista build/nativo nativo | xargs -P "$jobs" -I{} sh -c \
  'clang-tidy -quiet -p build/nativo "$1" > "$2/$(echo "$1" | md5sum | cut -c1-16).txt" 2>&1 || true' _ {} "$saida"
echo "== clang-tidy (windows)"
lista build/windows windows | xargs -P "$jobs" -I{} sh -c \
  'f="$1"; shift; o="$1"; shift; clang-tidy -quiet -p build/windows "$@" "$f" > "$o/w$(echo "$f" | md5sum | cut -c1-16).txt" 2>&1 || true' \
  _ {} "$saida" "${extras_win[@]}"

achados="$(cat "$saida"/*.txt | sed 's/\x1b\[[0-9;]*m//g' | grep -E '^/.*: (error|warning): ' | sort -u || true)"
if [ -n "$achados" ]; then
  echo "$achados"
  echo "clang-tidy: $(echo "$achados" | wc -l) achado(s)"
  exit 1
fi
echo "estilo: nenhum achado"
