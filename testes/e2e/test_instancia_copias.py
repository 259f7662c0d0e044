"""One running copy per session: a second start by the user makes the running copy show its status
(the old notice only when it cannot be reached), a start by Windows ends silently, another file takes over the port within 15 s, and "--remover" from
another process makes the running copy quit within about a second."""
import time

import pytest

from simuladores import dispositivos as d
from simuladores.processo import vivo

JA_LIGADO = "O Tocaviso já está ligado neste computador. Procure o ícone perto do relógio."


@pytest.fixture
def rodando(bancada):
    """The installed copy running against a Toptron, as after an installation."""
    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.iniciar()
    copias = bancada.esperarPids(1)
    assert len(copias) == 1
    bancada.esperarEscuta(bina)
    # After an installation the running copy shows the "Pronto" notice once the device is found;
    # without a desktop that ends in this line, which must come before the lines a test compares.
    bancada.esperarLog(lambda l: l.startswith("ERRO: não foi possível abrir a janela da cena"),
                       prazo=30)
    return bancada, bina, copias[0]


def test_segunda_subida_pelo_usuario_mostra_a_copia_em_uso_e_a_do_windows_sai_calada(rodando):
    bancada, _, pid = rodando
    exe = bancada.prefixo.exeInstalado
    antes = len(bancada.linhas())
    r = bancada.prefixo.executar(exe, prazo=60)
    assert r.returncode == 0
    # The running copy takes the request and opens its status scene (without a desktop that
    # ends in the scene window's error line); the second copy shows nothing of its own.
    bancada.esperarLog(lambda l: l.startswith("ERRO: não foi possível abrir a janela da cena"),
                       desde=antes, prazo=30)
    novas = bancada.linhas()[antes:]
    assert JA_LIGADO not in novas and not any(l.startswith("tocaviso 1.3.0") for l in novas)
    for args in (["--segundo-plano"], ["--segundo-plano", "--oculto"]):
        assert bancada.prefixo.executar(exe, *args, prazo=60).returncode == 0
    assert bancada.linhas()[antes:] == novas
    assert bancada.prefixo.pidsDasCopias() == [pid]


def test_outro_arquivo_assume_a_porta_em_ate_15s(rodando):
    bancada, bina, antiga = rodando
    outro = bancada.prefixo.pasta / "drive_c" / "Loja Nova" / "tocaviso.exe"
    outro.parent.mkdir(exist_ok=True)
    # Another build: the installed copy's very bytes would only show its status scene.
    outro.write_bytes(bancada.exe.read_bytes() + b"\0")
    antes = len(bancada.linhas())
    t0 = time.monotonic()
    assert bancada.prefixo.iniciar(outro).wait(60) == 0
    bancada.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), desde=antes, prazo=45)
    assert time.monotonic() - t0 < 15 + 10
    assert not vivo(antiga)
    assert len(bancada.esperarPids(1)) == 1
    bancada.web.limpar()
    bina.ligar("1133330009")
    assert [p.caminho for p in bancada.web.esperarPedidos(1)] == ["/alertas/ligacao/1133330009"]


def test_remover_de_outro_processo_faz_a_copia_sair(rodando):
    bancada, _, pid = rodando
    t0 = time.monotonic()
    removedor = bancada.prefixo.iniciar(bancada.prefixo.exeInstalado, "--remover")
    while vivo(pid) and time.monotonic() - t0 < 10:
        time.sleep(0.02)
    saiu = time.monotonic() - t0
    assert not vivo(pid)
    assert saiu < 3, saiu
    assert removedor.wait(60) == 0
    assert bancada.integracao()["run"] is False
    # The log went with the rest: it holds every caller's number.
    assert [a.name for a in bancada.prefixo.pastaDados.glob("*")] == []


def test_remover_sem_nada_instalado_nao_e_erro(bancada):
    r = bancada.executar("--remover", prazo=60)
    assert r.returncode == 0
    # Nothing failed, so nothing was logged, and the log itself is gone.
    assert not bancada.prefixo.arquivoLog.exists()
    assert [a.name for a in bancada.prefixo.pastaDados.glob("*")] == []
    # what the removal says is its answer on the standard output too
    saida = r.stdout.decode("utf-8").splitlines()
    assert "O Tocaviso foi removido deste computador." in saida
