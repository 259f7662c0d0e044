#!/usr/bin/env bash
# Shows the main job working: compiles the Windows executable, plugs a simulated caller-ID device
# (among a printer and a Bluetooth link) into a fresh Wine prefix, starts a local web system, runs
# tocaviso.exe under Wine, places a call and prints the alert as the web system receives it.
# Installs what is missing first (.ci/instalar.sh), so it works alone on a fresh machine.
# Usage: bash ferramentas/demonstrar.sh   (TOCAVISO_EXE=<exe> skips the build and uses that file)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"
bash .ci/instalar.sh
if [ -z "${TOCAVISO_EXE:-}" ]; then
  echo "==> compilando build/windows/tocaviso.exe"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j"$(nproc)" --target tocaviso
fi
exec /usr/bin/python3 testes/e2e/simuladores/demonstracao.py
