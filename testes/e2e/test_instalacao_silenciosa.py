"""A deployment IT can script, on an X display watched the whole time: the silent installation
installs, configures and starts the resident copy with no window at all (not even Pronto) and ends
0 once that copy searches for the device; the uninstall entry's quiet command removes it with no
window and ends 0; without a usable tenant the installation ends 1 with the reason on the console."""
import subprocess
import tempfile
import time

from simuladores.bancada import Vigia


def rodar(b, *args, exe=None):
    """Runs the program to its end with the console's output in a file (a copy it starts could hold
    a pipe open): the exit status and that output."""
    with tempfile.TemporaryFile() as saida:
        p = subprocess.Popen(b.prefixo.comando(exe or b.exe, *args), env=b.prefixo.ambiente,
                             stdout=saida, stderr=subprocess.DEVNULL)
        codigo = p.wait(timeout=180)
        saida.seek(0)
        return codigo, saida.read().decode("utf-8", "replace")


def test_instalacao_e_remocao_silenciosas_sem_janela_com_o_codigo_de_saida(escritorio):
    b = escritorio
    with Vigia(b) as v:
        codigo, saida = rodar(b, "--tenant=loja", "--ddd=11", "--silencioso")
        assert codigo == 0, (saida, b.prefixo.log())
        assert "instalação silenciosa: o Tocaviso está ligado e procurando a bina" in saida, saida
        copias = b.esperarCopias(lambda c: len(c) == 1)
        assert len(copias) == 1 and "Programs" in copias[0], copias
        # A Pronto scene would have come within about 8 s of the start.
        time.sleep(10)
    assert not any(v.vistas), v.vistas
    cfg = b.config()
    assert (cfg["tenant"], cfg["ddd"]) == ("loja", "11"), cfg
    assert "monitorando" in b.prefixo.log() or "nenhuma porta serial" in b.prefixo.log()

    entrada = b.entradaDesinstalar()
    quieta = entrada["QuietUninstallString"]
    assert quieta == entrada["UninstallString"] + " --silencioso", entrada
    instalado = quieta.split('"')[1]
    assert instalado.lower().endswith("\\programs\\tocaviso\\tocaviso.exe"), quieta
    with Vigia(b) as v:
        codigo, saida = rodar(b, "--remover", "--silencioso", exe=instalado)
    assert codigo == 0, (saida, b.prefixo.log())
    assert "O Tocaviso foi removido deste computador." in saida, saida
    assert not any(v.vistas), v.vistas
    b.esperarCopias(lambda c: not c)
    assert b.valorRun() is None and b.entradaDesinstalar() is None

    # Without a tenant nothing can be asked: 1, and the console says why.
    with Vigia(b) as v:
        codigo, saida = rodar(b, "--tenant=-loja", "--silencioso")
    assert codigo == 1, saida
    assert "ERRO: a instalação silenciosa precisa de um tenant válido (--tenant=...)" in saida, saida
    assert not any(v.vistas), v.vistas
    assert not b.copias()
