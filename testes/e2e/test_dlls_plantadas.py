"""A download run from a folder where someone left DLLs named like the system's own (winhttp.dll,
dbghelp.dll) loads none of them: the DLL search is the system folder's only. Wine takes its built-in
DLLs whatever lies beside the exe unless told to prefer native files, so the test tells it to."""
import os
import shutil
import subprocess

import pytest

from simuladores import dispositivos as d

# DllMain writes "<the DLL's own path>.carregada": evidence that the loader took it.
FONTE = r"""
#include <windows.h>
BOOL WINAPI DllMain(HINSTANCE h, DWORD motivo, LPVOID r) {
  (void)r;
  if (motivo == DLL_PROCESS_ATTACH) {
    wchar_t c[MAX_PATH + 16];
    DWORD n = GetModuleFileNameW(h, c, MAX_PATH);
    if (n) {
      lstrcatW(c, L".carregada");
      HANDLE f = CreateFileW(c, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
      if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
  }
  return TRUE;
}
"""


@pytest.fixture
def plantadas(bancada, tmp_path):
    fonte = tmp_path / "plantada.c"
    fonte.write_text(FONTE)
    dll = tmp_path / "plantada.dll"
    subprocess.run(["x86_64-w64-mingw32-gcc", "-shared", "-O1", "-o", str(dll), str(fonte)],
                   check=True)
    return dll


def test_dlls_ao_lado_do_download_nao_sao_carregadas(bancada, plantadas):
    prefixo = bancada.prefixo
    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.configurar()
    baixado = bancada.baixar()
    colocadas = []
    for nome in ("winhttp.dll", "dbghelp.dll", "WINHTTP.dll"):
        alvo = baixado.parent / nome
        if not alvo.exists():
            shutil.copy(plantadas, alvo)
            colocadas.append(alvo)
    ambiente = dict(prefixo.ambiente)
    ambiente["WINEDLLOVERRIDES"] += ";winhttp,dbghelp=n,b"
    # The overrides are read by each process; the whole prefix starts fresh with them.
    prefixo.encerrar()
    primeiro = subprocess.Popen(["wine", str(baixado)], env=ambiente, cwd=str(baixado.parent),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        assert primeiro.wait(90) == 0
        bancada.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), prazo=60)
        bancada.esperarEscuta(bina)
        bina.ligar("1133330042")
        assert [p.caminho for p in bancada.web.esperarPedidos(1)] == ["/alertas/ligacao/1133330042"]
        marcas = sorted(p.name for p in baixado.parent.glob("*.carregada"))
        assert marcas == [], marcas
    finally:
        for c in colocadas:
            c.unlink(missing_ok=True)
