"""Shared fixtures of the end-to-end tests: the real tocaviso.exe under Wine, in a fresh prefix.

Each test module gets its own Wine prefix (made once, a few seconds); between tests the program's
data folder is emptied and every process of the prefix is ended.
"""
import os
import pathlib
import shutil
import subprocess
import tempfile
import time

import pytest

RAIZ = pathlib.Path(__file__).resolve().parents[2]
EXE = pathlib.Path(os.environ.get("TOCAVISO_EXE", RAIZ / "build" / "windows" / "tocaviso.exe"))


class Wine:
    """One Wine prefix and the helpers to run the program in it."""

    def __init__(self, prefixo: pathlib.Path):
        self.prefixo = prefixo
        self.env = dict(os.environ)
        self.env.update(
            WINEPREFIX=str(prefixo),
            WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree,mshtml=",
            WINEARCH="win64",
        )
        self.env.pop("DISPLAY", None)
        self.processos = []

    def preparar(self):
        subprocess.run(["wineboot", "-i"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)

    @property
    def usuario(self) -> pathlib.Path:
        usuarios = self.prefixo / "drive_c" / "users"
        nomes = [p for p in usuarios.iterdir() if p.name not in ("Public",) and p.is_dir()]
        return nomes[0]

    @property
    def local(self) -> pathlib.Path:
        """LOCALAPPDATA as the program sees it."""
        return self.usuario / "AppData" / "Local"

    @property
    def dados(self) -> pathlib.Path:
        return self.local / "Tocaviso"

    @property
    def log(self) -> pathlib.Path:
        return self.dados / "tocaviso.log"

    def texto_log(self) -> str:
        try:
            return self.log.read_text(encoding="utf-8")
        except FileNotFoundError:
            return ""

    def mensagens_log(self):
        """The log's messages without their date and time."""
        return [linha[20:] if len(linha) > 19 and linha[4] == "/" else linha
                for linha in self.texto_log().splitlines()]

    def rodar(self, *args, exe=EXE, timeout=60, entrada=b""):
        """Runs the program to its end and returns the completed process."""
        return subprocess.run(["wine", str(exe), *args], env=self.env, input=entrada,
                              capture_output=True, timeout=timeout)

    def iniciar(self, *args, exe=EXE):
        """Starts the resident program; it is ended by `parar` or at the end of the test."""
        p = subprocess.Popen(["wine", str(exe), *args], env=self.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processos.append(p)
        return p

    def esperar(self, condicao, prazo=30.0, passo=0.1):
        """Waits until condicao() is true; returns its last value."""
        fim = time.monotonic() + prazo
        while True:
            v = condicao()
            if v or time.monotonic() > fim:
                return v
            time.sleep(passo)

    def esperar_log(self, trecho, prazo=30.0):
        return self.esperar(lambda: trecho in self.texto_log(), prazo)

    def parar(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        for p in self.processos:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        self.processos.clear()

    def limpar(self):
        self.parar()
        shutil.rmtree(self.dados, ignore_errors=True)
        shutil.rmtree(self.local / "Programs" / "Tocaviso", ignore_errors=True)

    def caminho_windows(self, caminho: pathlib.Path) -> str:
        rel = pathlib.Path(caminho).resolve().relative_to((self.prefixo / "drive_c").resolve())
        return "C:\\" + str(rel).replace("/", "\\")


@pytest.fixture(scope="module")
def wine_modulo():
    if not EXE.exists():
        pytest.fail(f"falta o executável {EXE}: compile com 'cmake --build --preset windows'")
    pasta = pathlib.Path(tempfile.mkdtemp(prefix="tocaviso-wine-"))
    w = Wine(pasta)
    w.preparar()
    yield w
    w.parar()
    shutil.rmtree(pasta, ignore_errors=True)


@pytest.fixture
def wine(wine_modulo):
    wine_modulo.limpar()
    yield wine_modulo
    wine_modulo.parar()
