"""The test bench: one Wine prefix (with its own X display), one local web system, the simulated
devices plugged in for the current test, and the resident program running against them."""
import json
import shutil
import time

import pytest

from . import dispositivos
from .servidor import SistemaWeb
from .wine import RAIZ, PrefixoWine, Tela, executavel


class Bancada:
    def __init__(self, prefixo, web):
        self.prefixo = prefixo
        self.web = web
        self.dispositivos = []
        self.exe = executavel()
        self.processo = None

    # --- devices --------------------------------------------------------------------------------
    def plugar(self, classe, nome, **kw):
        d = classe(self.prefixo, nome, **kw).instalar()
        self.dispositivos.append(d)
        return d

    def chamarizes(self):
        """What a shop's computer has besides the caller-ID device: a receipt printer, a Bluetooth
        link and the motherboard's own port."""
        return [self.plugar(dispositivos.Impressora, "COM6"), self.plugar(dispositivos.Bluetooth, "COM5"),
                self.plugar(dispositivos.PortaDoComputador, "COM1")]

    # --- the program ----------------------------------------------------------------------------
    def configurar(self, **campos):
        cfg = {"tenant": "loja", "porta": "auto", "modelo": "auto", "baud": 0, "ddd": "11",
               "url": self.web.modeloURL}
        cfg.update(campos)
        self.prefixo.pastaDados.mkdir(parents=True, exist_ok=True)
        (self.prefixo.pastaDados / "tocaviso.json").write_text(json.dumps(cfg, indent=2), encoding="utf-8")
        return cfg

    def config(self):
        return json.loads((self.prefixo.pastaDados / "tocaviso.json").read_text(encoding="utf-8"))

    def esperarConfig(self, teste, prazo=10.0):
        """Waits until the saved configuration satisfies `teste`; returns it (the last one read)."""
        fim = time.monotonic() + prazo
        while True:
            try:
                cfg = self.config()
            except (OSError, ValueError):  # being replaced right now
                cfg = {}
            if teste(cfg) or time.monotonic() >= fim:
                return cfg
            time.sleep(0.1)

    def iniciar(self, *args, **campos):
        self.configurar(**campos)
        self.processo = self.prefixo.iniciar(self.exe, *args)
        self.prefixo.esperarLog("tocaviso 1.3.0", prazo=60)
        return self.processo

    def iniciarSemConfig(self, *args, exe=None):
        """Starts the resident program as it is, without writing a configuration first."""
        self.processo = self.prefixo.iniciar(exe or self.exe, *args)
        return self.processo

    def executar(self, *args, prazo=120, entrada=b"", exe=None):
        return self.prefixo.executar(exe or self.exe, *args, prazo=prazo, entrada=entrada)

    def esperarLog(self, teste, prazo=40.0, desde=0):
        return self.prefixo.esperarLog(teste, prazo=prazo, desde=desde)

    def linhas(self):
        return self.prefixo.linhasLog()

    def esperarEscuta(self, d, prazo=45.0):
        """Waits until a session listens on the device's port, and returns that log line."""
        return self.esperarLog(lambda l: l.startswith(f"[{d.nome}] monitorando:"), prazo=prazo)

    # --- installation ---------------------------------------------------------------------------
    RUN = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run"
    DESINSTALAR = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tocaviso"

    def baixar(self, nome="Tocaviso_MinhaLoja.exe", exe=None):
        """A copy of the executable as a browser leaves it in the user's downloads folder."""
        pasta = self.prefixo.perfil / "Downloads"
        pasta.mkdir(parents=True, exist_ok=True)
        destino = pasta / nome
        shutil.copy(exe or self.exe, destino)
        return destino

    def valorRun(self):
        return (self.prefixo.valores(self.RUN) or {}).get("Tocaviso")

    def entradaDesinstalar(self):
        return self.prefixo.valores(self.DESINSTALAR)

    def integracao(self):
        """What of the Windows integration exists now: Run value, uninstall entry, task, shortcuts."""
        return {"run": self.valorRun() is not None, "desinstalar": self.entradaDesinstalar() is not None,
                "tarefa": self.prefixo.arquivoTarefa.exists(),
                "atalhos": [a.exists() for a in self.prefixo.atalhos]}

    def desfazerIntegracao(self):
        self.prefixo.regedit(f"[-{self.DESINSTALAR}]\n\n[{self.RUN}]\n\"Tocaviso\"=-\n\n")
        self.prefixo.arquivoTarefa.unlink(missing_ok=True)
        for a in self.prefixo.atalhos:
            a.unlink(missing_ok=True)

    def esperarCopias(self, n, prazo=30.0):
        """Waits until exactly n copies of the program run in the prefix; returns their pids."""
        fim = time.monotonic() + prazo
        while True:
            c = self.prefixo.copias()
            if len(c) == n or time.monotonic() >= fim:
                return c
            time.sleep(0.1)

    @staticmethod
    def medida(nome, segundos):
        """A figure for the report: printed, and kept in build/e2e-medidas.txt."""
        linha = f"{nome}: {segundos:.2f} s"
        print(linha)
        arquivo = RAIZ / "build" / "e2e-medidas.txt"
        arquivo.parent.mkdir(exist_ok=True)
        with arquivo.open("a", encoding="utf-8") as f:
            f.write(time.strftime("%Y-%m-%d %H:%M:%S ") + linha + "\n")

    # --- between tests --------------------------------------------------------------------------
    def limpar(self):
        self.prefixo.encerrar()
        self.processo = None
        for d in self.dispositivos:
            d.remover()
        self.dispositivos.clear()
        self.web.limpar()
        # The data folder and the installed copy go, so each test starts as a first run.
        shutil.rmtree(self.prefixo.pastaDados, ignore_errors=True)
        shutil.rmtree(self.prefixo.pastaDados.parent / "Programs" / "Tocaviso", ignore_errors=True)
        shutil.rmtree(self.prefixo.perfil / "Downloads", ignore_errors=True)
        self.desfazerIntegracao()


@pytest.fixture(scope="module")
def maquina():  # noqa: C901
    """A fresh Wine prefix per test module, with an X display of its own and a local web system."""
    if not executavel().exists():
        pytest.fail(f"falta o executável {executavel()}: compile com 'cmake --build --preset windows'")
    tela = Tela().iniciar()
    prefixo = PrefixoWine(display=tela.display).criar()
    web = SistemaWeb().iniciar()
    b = Bancada(prefixo, web)
    try:
        yield b
    finally:
        b.limpar()
        web.parar()
        prefixo.apagar()
        tela.parar()


@pytest.fixture
def bancada(maquina):
    """The bench, emptied after the test: program ended, devices and their ports removed, data
    folder cleaned."""
    try:
        yield maquina
    finally:
        maquina.limpar()
