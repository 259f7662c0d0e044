"""An installation that never strands the shop: an update killed at any point leaves a whole
installed file, a start puts an interrupted update's complete file in place, an update that cannot
replace the installed copy (or an older download) leaves the registration with the installed copy,
and a deliberate start of the installed copy brings back what a "cleaner" removed."""
import pathlib
import random
import subprocess
import time

import pytest

from simuladores.versao import versionar


def instalarVersao(bancada, *versao):
    """The build placed as the installed copy, with its version resource saying `versao`."""
    destino = bancada.copiaInstalada()
    return versionar(destino, *versao)


def matarTudo(prefixo):
    """Every process of the prefix killed at once. A process the update was starting at that very
    moment may connect after the first kill: kill again until the prefix's server is gone."""
    for _ in range(20):
        subprocess.run(["wineserver", "-k"], env=prefixo.ambiente, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            subprocess.run(["wineserver", "-w"], env=prefixo.ambiente, timeout=5)
            return
        except subprocess.TimeoutExpired:
            continue
    raise AssertionError("o wineserver do prefixo não terminou")


def rodandoDe(bancada, caminho):
    """Whether a copy runs from `caminho` (a host path inside the prefix)."""
    alvo = bancada.prefixo.caminhoWindows(caminho).lower()
    return any(c.lower().startswith(alvo) for c in bancada.copias())


def registradoEm(bancada, caminho):
    win = bancada.prefixo.caminhoWindows(caminho)
    return (bancada.valorRun() == f'"{win}" --segundo-plano'
            and bancada.entradaDesinstalar()["UninstallString"] == f'"{win}" --remover')


def test_atualizacao_morta_em_qualquer_ponto_deixa_o_instalado_inteiro(bancada):
    prefixo = bancada.prefixo
    bancada.configurar()
    velho = instalarVersao(bancada, 1, 2, 0)
    antigo = velho.read_bytes()
    baixado = bancada.baixar()
    novo = baixado.read_bytes()
    parcial = velho.with_name("tocaviso.exe.novo.parcial")
    acaso = random.Random(18)
    trocados = 0
    for volta in range(30):
        if velho.exists() and velho.read_bytes() == novo:
            versionar(velho, 1, 2, 0)  # old again, so the next start updates it once more
            antigo = velho.read_bytes()
        processo = prefixo.iniciar(baixado)
        # The kill lands while the update works on the files: from the moment the copy begins
        # to a few milliseconds later (the copy and both renames take about that long).
        fim = time.monotonic() + 60
        while not parcial.exists() and processo.poll() is None and time.monotonic() < fim:
            pass
        time.sleep(acaso.uniform(0, 0.008))
        matarTudo(prefixo)
        assert velho.exists(), f"volta {volta}: sem tocaviso.exe"
        conteudo = velho.read_bytes()
        assert conteudo in (antigo, novo), f"volta {volta}: tocaviso.exe pela metade"
        trocados += conteudo == novo
    bancada.medida("voltas de 30 em que a morte veio depois da troca", trocados)
    # What the kills left beside it is cleaned up by the next start.
    processo = prefixo.iniciar(baixado)
    bancada.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), prazo=60)
    # That start updates the old copy once more, so a partial copy of its own may exist for a moment:
    # what counts is that none is left once the installed copy runs.
    alvo = prefixo.caminhoWindows(velho).lower()
    bancada.esperarCopias(lambda cs: len(cs) == 1 and cs[0].lower().startswith(alvo), prazo=60)
    assert not parcial.exists() and not velho.with_name("tocaviso.exe.novo").exists()


def test_subida_que_acha_so_o_novo_inteiro_o_poe_no_lugar(bancada):
    bancada.configurar()
    instalado = bancada.prefixo.exeInstalado
    instalado.parent.mkdir(parents=True, exist_ok=True)
    instalado.with_name("tocaviso.exe.novo").write_bytes(bancada.exe.read_bytes())
    instalado.with_name("tocaviso.exe.novo.parcial").write_bytes(b"MZ meio programa")
    baixado = bancada.baixar()
    bancada.prefixo.iniciar(baixado)
    bancada.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), prazo=60)
    assert instalado.read_bytes() == bancada.exe.read_bytes()
    assert not instalado.with_name("tocaviso.exe.novo").exists()
    assert not instalado.with_name("tocaviso.exe.novo.parcial").exists()
    assert any(l.startswith("cópia instalada completada a partir de") for l in bancada.linhas())
    assert len(bancada.esperarPids(1)) == 1 and rodandoDe(bancada, instalado)
    assert registradoEm(bancada, instalado)


@pytest.mark.parametrize("caso", ["mais velho", "não substitui"])
def test_registro_fica_com_a_copia_instalada(bancada, caso):
    """An older download, and a newer one whose copy cannot be written (a folder stands where the
    partial copy goes; the tests run as root, for whom no file is read-only): the installed copy
    is what runs and what Windows starts."""
    bancada.configurar()
    instalado = bancada.prefixo.exeInstalado
    baixado = bancada.baixar()
    if caso == "mais velho":
        bancada.copiaInstalada()
        versionar(baixado, 1, 2, 0)
    else:
        instalarVersao(bancada, 1, 2, 0)
    antes = instalado.read_bytes()
    pasta = instalado.parent
    bloqueio = pasta / "tocaviso.exe.novo.parcial"
    if caso == "não substitui":
        bloqueio.mkdir()
    try:
        assert bancada.prefixo.iniciar(baixado).wait(60) == 0
        bancada.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), prazo=60)
    finally:
        if bloqueio.is_dir():
            bloqueio.rmdir()
    assert instalado.read_bytes() == antes
    assert len(bancada.esperarPids(1)) == 1 and rodandoDe(bancada, instalado)
    assert registradoEm(bancada, instalado)
    linhas = bancada.linhas()
    if caso == "não substitui":
        assert any(l.startswith("aviso: não consegui atualizar a cópia instalada") for l in linhas)
        # Said in Portuguese ("Access denied." is Wine's, for the log line above only).
        aviso = [l for l in linhas if l.startswith("Não consegui instalar a atualização do Tocaviso. ")]
        assert aviso and "Outro programa está usando o arquivo" in aviso[0], linhas
        assert "denied" not in aviso[0], aviso
    else:
        assert ("Uma versão mais nova do Tocaviso já está instalada neste computador. Continuo com ela."
                in linhas)
    assert not (pasta / "tocaviso.exe.novo").exists()


def test_subida_deliberada_do_instalado_repara_e_a_do_windows_nao(bancada):
    prefixo = bancada.prefixo
    bancada.configurar()
    instalado = bancada.copiaInstalada()
    # Installed, and a "cleaner" took the Run value, the task and the shortcuts away.

    antes = len(bancada.linhas())
    prefixo.iniciar(instalado, "--segundo-plano")
    bancada.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), desde=antes, prazo=60)
    assert bancada.integracao()["run"] is False and bancada.integracao()["tarefa"] is False
    prefixo.encerrar()

    antes = len(bancada.linhas())
    prefixo.iniciar(instalado)
    bancada.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), desde=antes, prazo=60)
    # The task comes last, registered apart once the copy listens.
    assert bancada.esperarTarefa(desde=antes).startswith('tarefa "Tocaviso Reabrir" registrada para')
    assert bancada.integracao() == {"run": True, "desinstalar": True, "tarefa": True,
                                    "atalhos": [True, True]}
    assert registradoEm(bancada, instalado)
    # The Task Scheduler's COM server stays in a process that loaded it, under Wine: the copy
    # that stays resident had the registration done by a process of its own.
    [pid] = bancada.esperarPids(1)
    assert "taskschd.dll" not in pathlib.Path(f"/proc/{pid}/maps").read_text().lower()
    prefixo.encerrar()

    # Nothing changed since: a start writes no registry line at all.
    for args in ([], ["--segundo-plano"]):
        antes = len(bancada.linhas())
        prefixo.iniciar(instalado, *args)
        bancada.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), desde=antes, prazo=60)
        if not args:  # only a deliberate start looks the task over
            assert bancada.esperarTarefa(desde=antes) == 'tarefa "Tocaviso Reabrir" já registrada'
        novas = bancada.linhas()[antes:]
        assert [l for l in novas if l.startswith("registro:") or l.startswith("aviso:")] == [], novas
        prefixo.encerrar()

