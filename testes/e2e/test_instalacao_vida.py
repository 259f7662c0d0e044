"""The whole life of an installation, in a profile whose path has accents and spaces: a downloaded
file installs itself and hands over to the installed copy, Windows' own starts bring back exactly
one copy, a newer download replaces it, and the uninstall entry removes it."""
import json
import os
import signal
import statistics
import time

import pytest

from simuladores import dispositivos as d
from simuladores.processo import vivo
from simuladores.versao import versionar

USUARIO = "João da Silva"
LOCAL = "C:\\users\\João da Silva\\AppData\\Local"
INSTALADO = LOCAL + "\\Programs\\Tocaviso\\tocaviso.exe"


@pytest.fixture(scope="module")
def perfil(maquina):
    maquina.prefixo.usarPerfil(USUARIO)
    return maquina


@pytest.fixture
def loja(perfil, bancada):
    return bancada, bancada.plugar(d.Toptron, "COM7")


def argumentos(pid):
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        return [a.decode("utf-8", "replace") for a in f.read().split(b"\0") if a]


def comoOWindowsRoda(linha):
    """A command line as stored in the registry ("path" args) split as Windows would."""
    assert linha.startswith('"'), linha
    fim = linha.index('"', 1)
    return linha[1:fim], linha[fim + 1:].split()


def semAvisos(bancada):
    """The installation's warnings (with no display the windows' own errors are expected)."""
    return [l for l in bancada.linhas() if l.startswith("aviso:")]


def test_vida_inteira_de_uma_instalacao(loja):
    bancada, bina = loja
    prefixo = bancada.prefixo
    # No tenant anywhere but in the file name; only the alert address points at the local system.
    prefixo.pastaDados.mkdir(parents=True, exist_ok=True)
    (prefixo.pastaDados / "tocaviso.json").write_text(json.dumps({"url": bancada.web.modeloURL}),
                                                     encoding="utf-8")

    maquinaRun = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run"
    maquinaDesinstalar = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tocaviso"
    runDaMaquina = prefixo.valores(maquinaRun)

    # 1. Double-click on the download: it installs, hands over, and the installed copy alerts.
    baixado = bancada.baixar("Tocaviso_MinhaLoja.exe")
    t0 = time.monotonic()
    primeiro = prefixo.iniciar(baixado)
    bancada.esperarLog("tocaviso 1.3.0 — tenant=minhaloja porta=auto modelo=auto", prazo=60)
    bancada.medida("instalação, do duplo clique à cópia instalada rodando", time.monotonic() - t0)
    assert primeiro.wait(30) == 0
    copias = bancada.esperarPids(1)
    assert len(copias) == 1
    # The tenant came from the file name, which the installed copy no longer has: it is passed on,
    # with the reopen task, which the installed copy registers apart once it listens.
    assert argumentos(copias[0]) == [INSTALADO, "--segundo-plano", "--pos-troca", "--instalado",
                                     "--tenant=minhaloja", "--tarefa=registrar"]
    assert bancada.esperarTarefa().startswith('tarefa "Tocaviso Reabrir" registrada para')
    assert prefixo.exeInstalado.read_bytes() == bancada.exe.read_bytes()
    assert bancada.valorRun() == f'"{INSTALADO}" --segundo-plano'
    entrada = bancada.entradaDesinstalar()
    assert entrada["UninstallString"] == f'"{INSTALADO}" --remover'
    assert entrada["InstallLocation"] == LOCAL + "\\Programs\\Tocaviso"
    assert entrada["DisplayIcon"] == INSTALADO + ",0"
    assert entrada["EstimatedSize"] == bancada.exe.stat().st_size // 1024
    assert entrada["InstallDate"] == time.strftime("%Y%m%d")
    assert bancada.integracao() == {"run": True, "desinstalar": True, "tarefa": True,
                                    "atalhos": [True, True]}
    assert json.loads((prefixo.pastaDados / "tocaviso.json").read_text(encoding="utf-8"))["tenant"] == "minhaloja"
    # Nothing machine-wide: no administrator rights needed, no other user touched.
    assert prefixo.valores(maquinaRun) == runDaMaquina
    assert prefixo.valores(maquinaDesinstalar) is None
    bancada.esperarEscuta(bina)
    bina.ligar("1133330001")
    assert [p.caminho for p in bancada.web.esperarPedidos(1)] == ["/alertas/ligacao/1133330001"]
    assert semAvisos(bancada) == []

    # 2. The copy dies; the logon start (Run value) and the reopen task's start (the definition's
    # command, the same path with "--segundo-plano") come at once: exactly one copy comes back.
    os.kill(copias[0], signal.SIGKILL)
    assert bancada.esperarPids(0) == []
    exe, args = comoOWindowsRoda(bancada.valorRun())
    assert args == ["--segundo-plano"]
    unix = prefixo.exeInstalado
    linhas = len(bancada.linhas())
    inicio, tarefa = prefixo.iniciar(unix, *args), prefixo.iniciar(unix, "--segundo-plano")
    # One of the two starts up and the other, finding it, ends. The one that stays is up once its
    # session listens and (with no display) its tray has given up.
    bancada.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), desde=linhas, prazo=60)
    if bancada.tela is None:
        bancada.esperarLog(lambda l: l.startswith("ERRO: não foi possível criar a janela da bandeja"),
                           desde=linhas, prazo=60)
    fim = time.monotonic() + 60
    while all(p.poll() is None for p in (inicio, tarefa)) and time.monotonic() < fim:
        time.sleep(0.05)
    vivos = [p for p in (inicio, tarefa) if p.poll() is None]
    assert len(vivos) == 1
    assert [p.returncode for p in (inicio, tarefa) if p.poll() is not None] == [0]
    assert len(bancada.esperarPids(1)) == 1
    # While it runs, Windows' starts end silently, at once.
    linhas = len(bancada.linhas())
    tempos = []
    for _ in range(5):
        t = time.monotonic()
        assert prefixo.executar(unix, "--segundo-plano", prazo=60).returncode == 0
        tempos.append(time.monotonic() - t)
    bancada.medida("subida --segundo-plano com uma cópia rodando, da partida à saída (mediana de 5)",
                   statistics.median(tempos))
    assert len(bancada.esperarPids(1)) == 1
    assert bancada.linhas()[linhas:] == []

    # 3. A newer download replaces the installed file while the old copy runs.
    antiga = bancada.esperarPids(1)[0]
    novo = bancada.baixar("Tocaviso_MinhaLoja (1).exe")
    versionar(novo, 1, 4, 0)  # a newer build: it replaces the installed copy
    with open(novo, "ab") as f:
        f.write(b"\0" * 300_000)  # and a larger file
    t0 = time.monotonic()
    # Started without pipes: the installed copy it starts in the end would hold them open.
    assert prefixo.iniciar(novo).wait(60) == 0
    bancada.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), desde=linhas, prazo=30)
    bancada.medida("passagem para um arquivo novo com a cópia antiga rodando", time.monotonic() - t0)
    assert not vivo(antiga)
    assert prefixo.exeInstalado.read_bytes() == novo.read_bytes()
    copias = bancada.esperarPids(1)
    assert len(copias) == 1 and argumentos(copias[0])[0] == INSTALADO
    assert bancada.entradaDesinstalar()["EstimatedSize"] == novo.stat().st_size // 1024
    # The new copy owns the port and alerts.
    bancada.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), desde=linhas, prazo=45)
    bancada.web.limpar()
    bina.ligar("1133330002")
    assert [p.caminho for p in bancada.web.esperarPedidos(1)] == ["/alertas/ligacao/1133330002"]
    assert semAvisos(bancada) == []

    # 4. The uninstall entry's command, as "Apps & features" runs it.
    exe, args = comoOWindowsRoda(bancada.entradaDesinstalar()["UninstallString"])
    assert args == ["--remover"]
    rodando = copias[0]
    t0 = time.monotonic()
    removedor = prefixo.iniciar(unix, *args)
    while vivo(rodando) and time.monotonic() - t0 < 15:
        time.sleep(0.02)
    bancada.medida("--remover até a cópia em uso sair", time.monotonic() - t0)
    assert not vivo(rodando)
    assert removedor.wait(60) == 0
    assert bancada.integracao() == {"run": False, "desinstalar": False, "tarefa": False,
                                    "atalhos": [False, False]}
    assert bancada.esperarPids(0) == []
    # The data files are gone at once: configuration, log (every caller's number), crash file.
    assert [a.name for a in prefixo.pastaDados.glob("*")] == []
    # The running executable (and so its folder) goes at the next logon, by the user's own RunOnce
    # entry, with the data folder that held its lock. (Wine runs no RunOnce entry at a start of its
    # own, so the command is checked rather than run.)
    assert [a.name for a in prefixo.exeInstalado.parent.glob("*")] in ([], ["tocaviso.exe"])
    runOnce = prefixo.valores(r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\RunOnce")
    assert runOnce, runOnce
    programa, comando = runOnce["Tocaviso"].split(" /c ", 1)
    assert programa.lower().endswith('system32\\cmd.exe" /d /q')
    pastas = [LOCAL + "\\Programs\\Tocaviso", LOCAL + "\\Tocaviso"]
    assert comando == " & ".join(f'rmdir /s /q "{p}"' for p in pastas), comando


def test_sem_pasta_de_programas_segue_de_onde_esta_e_registra_esse_caminho(loja):
    bancada, _ = loja
    prefixo = bancada.prefixo
    bancada.configurar(tenant="")
    # A file where the install folder should be: the folder cannot be made.
    programas = prefixo.pastaLocal / "Programs"
    programas.mkdir(parents=True, exist_ok=True)
    (programas / "Tocaviso").write_bytes(b"")
    try:
        baixado = bancada.baixar("Tocaviso_MinhaLoja.exe")
        prefixo.iniciar(baixado)
        bancada.esperarLog("tocaviso 1.3.0 — tenant=minhaloja porta=auto modelo=auto", prazo=60)
        daqui = prefixo.caminhoWindows(baixado)
        avisos = [l for l in bancada.linhas() if l.startswith("aviso:")]
        assert len(avisos) == 1
        assert avisos[0].startswith(f"aviso: não consegui copiar o programa para o perfil (segue de {daqui}): ")
        copias = bancada.esperarPids(1)
        assert argumentos(copias[0]) == [str(baixado)]  # the first process itself goes on
        assert bancada.valorRun() == f'"{daqui}" --segundo-plano'
        assert bancada.entradaDesinstalar()["UninstallString"] == f'"{daqui}" --remover'
    finally:
        (programas / "Tocaviso").unlink()
