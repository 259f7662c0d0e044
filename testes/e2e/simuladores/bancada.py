"""The test bench: one Wine prefix (with its own X display), one local web system, the simulated
devices plugged in for the current test, and the resident program running against them."""
import contextlib
import filecmp
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import threading
import time

import pytest

from . import dispositivos
from .imagem import Esperada, lerPng, localizar
from .servidor import SistemaWeb
from .wine import RAIZ, PrefixoWine, Tela, executavel

def previa():
    """The native build's preview tool, which renders what the window must show."""
    return os.environ.get("TOCAVISO_PREVIA", str(RAIZ / "build" / "nativo" / "previa"))


def pastaTelas():
    """Where the screenshots of the scenes as shown go (TOCAVISO_E2E_TELAS overrides it)."""
    p = os.environ.get("TOCAVISO_E2E_TELAS", str(RAIZ / "build" / "e2e" / "telas"))
    os.makedirs(p, exist_ok=True)
    return p


def doTrabalhador(caminho):
    """A file that tests append to, named per pytest-xdist worker (tempos.gw3.txt) while modules run
    side by side, so that no two processes write the same file; the run's end joins the parts into
    the file itself (conftest.py)."""
    caminho = pathlib.Path(caminho)
    trabalhador = os.environ.get("PYTEST_XDIST_WORKER")
    if not trabalhador:
        return caminho
    return caminho.with_name(f"{caminho.stem}.{trabalhador}{caminho.suffix}")


def juntarPartes(caminho):
    """Appends the workers' parts of a file (see doTrabalhador) to the file itself, in worker order,
    and removes them."""
    caminho = pathlib.Path(caminho)
    forma = re.compile(re.escape(caminho.stem) + r"\.gw(\d+)" + re.escape(caminho.suffix))
    partes = sorted((int(m.group(1)), p) for p in caminho.parent.glob("*") if (m := forma.fullmatch(p.name)))
    if not partes:
        return
    with caminho.open("ab") as destino:
        for _, parte in partes:
            destino.write(parte.read_bytes())
            parte.unlink()


def arquivoDeTempos():
    """tempos.txt beside the screenshots: one line per figure measured on the desktop."""
    return os.path.join(pastaTelas(), "tempos.txt")


def registrarTempo(texto):
    with open(doTrabalhador(arquivoDeTempos()), "a", encoding="utf-8") as f:
        f.write(texto + "\n")


def arquivoDeMedidas():
    return RAIZ / "build" / "e2e-medidas.txt"


def guardarRegistros(prefixo, teste, linhas=150):
    """Copies the program's log (with its older generation) and crash file from the prefix's data
    folder into build/e2e/falhas/<teste>/, with the prefix's processes as they are now (a Wine
    process that hangs at its start leaves no log); returns that folder and a report: the
    processes and the log's last lines."""
    pasta = pathlib.Path(pastaTelas()).parent / "falhas" / re.sub(r"[^\w.-]+", "_", teste)
    shutil.rmtree(pasta, ignore_errors=True)
    pasta.mkdir(parents=True)
    for nome in ("tocaviso.log.old", "tocaviso.log", "queda.log"):
        origem = prefixo.pastaDados / nome
        if origem.exists():
            shutil.copyfile(origem, pasta / nome)
    processos = []
    for pid, argv in prefixo._doPrefixo():
        try:
            estado = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        processos.append(f"{pid} {estado} {' '.join(argv)}")
    (pasta / "processos.txt").write_text("\n".join(processos) + "\n", encoding="utf-8")
    cauda = prefixo.log().splitlines()[-linhas:]
    return pasta, ("processos do prefixo (pid, estado, linha de comando):\n" + "\n".join(processos)
                   + "\n\n" + ("\n".join(cauda) if cauda else "(sem registro: o programa não escreveu nada)"))


def gravarTela(imagem, nome):
    """Saves a screenshot as telas/<nome>.png, whole: written beside and renamed, so that a reader
    never sees half a file while another test replaces it."""
    destino = os.path.join(pastaTelas(), nome + ".png")
    provisorio = f"{destino}.{os.getpid()}.tmp"
    imagem.gravarPng(provisorio)
    os.replace(provisorio, destino)


class Bancada:
    def __init__(self, prefixo, web, tela=None):
        self.prefixo = prefixo
        self.web = web
        self.tela = tela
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

    @property
    def enderecoDoSistema(self):
        """The web system the status scene names: the host of the bench's alert address."""
        return self.web.modeloURL.split("://", 1)[1].split("/", 1)[0]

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
        """Starts the build as a download: it installs itself and the installed copy runs. Returns
        once that copy runs and its reopen task is settled (registered apart, after its start),
        so that no line of the task comes among those a test looks at."""
        self.configurar(**campos)
        antes = len(self.linhas())
        self.processo = self.prefixo.iniciar(self.exe, *args)
        self.prefixo.esperarLog("tocaviso 1.3.0", prazo=60, desde=antes)
        self.esperarTarefa(desde=antes)
        return self.processo

    # What the reopen task's registration ends in, in the log: registered, already there, or why
    # not (said by the registering process, or by the copy that started it).
    _FIM_DA_TAREFA = ('tarefa "Tocaviso Reabrir" registrada', 'tarefa "Tocaviso Reabrir" já registrada',
                      "aviso: não foi possível criar a tarefa", 'aviso: a tarefa "Tocaviso Reabrir" não')

    def esperarTarefa(self, desde=0, prazo=60.0):
        """Waits until a start's reopen task is settled: its line in the log (from `desde` on)
        and no registering process ("--integrar") left; returns the line."""
        linha = self.esperarLog(lambda l: l.startswith(self._FIM_DA_TAREFA), prazo=prazo, desde=desde)
        fim = time.monotonic() + prazo
        while any("--integrar" in c for c in self.prefixo.processos()):
            if time.monotonic() >= fim:
                raise AssertionError(f"o registro da tarefa não terminou: {self.prefixo.processos()}")
            time.sleep(0.05)
        return linha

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

    # --- the desktop: Wine's own, with a taskbar, on the bench's X display -------------------------
    def copiaInstalada(self):
        """The build's executable placed where an installation puts it, so that a start from it
        goes on as the installed copy instead of installing itself and handing over."""
        destino = self.prefixo.pastaDados.parent / "Programs" / "Tocaviso" / "tocaviso.exe"
        destino.parent.mkdir(parents=True, exist_ok=True)
        # A copy already there may be running: rewriting its mapped image under it would crash it.
        if not (destino.exists() and filecmp.cmp(self.exe, destino, shallow=False)):
            shutil.copyfile(self.exe, destino)
        return destino

    def iniciarNaMesa(self, *args, exe=None):
        """Starts the program on the desktop; by default the installed copy, as the shop runs it."""
        # The pointer stays where the last test left it: over a button it would light it up.
        self.tela.xdotool("mousemove", 5, 5)
        self.processo = self.prefixo.iniciarNaMesa(exe or self.copiaInstalada(), *args)
        return self.processo

    def cenaEsperada(self, montar, altura, param=(), tempos=None, **estado):
        """What the preview tool renders for that scene and state over black (Wine's desktop shows
        transparent pixels black), fitted to a work area of `altura` pixels, at several times of
        its animation."""
        with tempfile.NamedTemporaryFile(suffix=".png", delete=False) as f:
            arquivo = f.name
        args = [previa(), "--montar", montar, "--fundo", "000000", "--altura-util", str(altura),
                "--hover", estado.pop("hover", ""), "--foco", estado.pop("foco", "")]
        for p in param:
            args += ["--param", p]
        for k, v in estado.pop("valores", {}).items():
            args += ["--valor", f"{k}={v}"]
        for k, v in estado.pop("erros", {}).items():
            args += ["--erro", f"{k}={v}"]
        if estado.pop("validar", False):
            args.append("--validar")
        for campo in estado.pop("dicas", ()):
            args += ["--dica-aberta", campo]
        assert not estado, estado
        quadros = []
        try:
            for t in tempos or [1.0 + 0.17 * k for k in range(14)]:
                subprocess.run(args + ["--t", f"{t:.2f}", arquivo], check=True, timeout=60)
                quadros.append(lerPng(arquivo))
        finally:
            os.unlink(arquivo)
        return Esperada(quadros)

    def area(self, montar, altura, id, param=()):
        """The centre of a clickable area of the scene, from the window's corner, in pixels."""
        with tempfile.NamedTemporaryFile(suffix=".png") as f:
            args = [previa(), "--montar", montar, "--altura-util", str(altura), "--areas"]
            for p in param:
                args += ["--param", p]
            saida = subprocess.run(args + [f.name], check=True, timeout=60, stdout=subprocess.PIPE,
                                   text=True).stdout
        for linha in saida.splitlines():
            nome, x, y, w, h = linha.rsplit(" ", 4)
            if nome == id:
                return int(x) + int(w) // 2, int(y) + int(h) // 2
        raise AssertionError(f"a cena {montar} não tem a área {id}: {saida}")

    def esperarCena(self, esperada, nome, prazo=30.0, limite=0.005, limiteLadrilho=0.08, em=None):
        """Waits until the screen shows the expected frame centred on the desktop (the work area is
        the desktop less its taskbar, if it is up yet), or with its corner at `em`; saves the
        screenshot as `nome`.png and returns the window's corner."""
        w, h = PrefixoWine.MESA
        x0 = (w - esperada.w) // 2
        xs, ys = [x0], range(max(0, (h - 40 - esperada.h) // 2 - 2), (h - esperada.h) // 2 + 3)
        if em:
            xs, ys = [em[0]], [em[1]]
        fim = time.monotonic() + prazo
        while True:
            tela = self.tela.capturar()
            x, y, d, pior = localizar(tela, esperada, xs, ys)
            if d <= limite and pior <= limiteLadrilho:
                gravarTela(tela.recorte(0, 0, w, h), nome)
                return x, y
            if time.monotonic() >= fim:
                gravarTela(tela, nome + "-falhou")
                raise AssertionError(f"a cena {nome} não apareceu em {prazo}s (diferença {d:.2%}, "
                                     f"pior ladrilho {pior:.0%})")
            time.sleep(0.2)

    def janelasDeCena(self):
        """The program's scene windows on the desktop as X sees them: (X id, w, h) each. Wine gives
        every top-level window an X window of its own; the tray's hidden one is left out by its
        size. (xdotool's position of a window inside Wine's desktop is off; the screenshot tells
        where a scene is.)"""
        r = subprocess.run(["xdotool", "search", "--name", "^Tocaviso$", "getwindowgeometry", "--shell", "%@"],
                           env=self.tela.ambiente(), timeout=30, stdout=subprocess.PIPE, text=True)
        janelas, atual = [], {}
        for linha in r.stdout.splitlines() + ["SCREEN=fim"]:
            chave, _, valor = linha.partition("=")
            atual[chave] = valor
            if chave == "SCREEN" and "WINDOW" in atual:
                w, h = int(atual["WIDTH"]), int(atual["HEIGHT"])
                if w >= 200 and h >= 200:
                    janelas.append((atual["WINDOW"], w, h))
                atual = {}
        return janelas

    def semCena(self, prazo=10.0):
        """Waits until no scene window covers the middle of the desktop."""
        fim = time.monotonic() + prazo
        while True:
            tela = self.tela.capturar()
            w, h = PrefixoWine.MESA
            if tela.pixel(w // 2, h // 2) == tela.pixel(5, 5):
                return
            if time.monotonic() >= fim:
                raise AssertionError("a cena continua na tela")
            time.sleep(0.2)

    def icone(self, prazo=30.0):
        """Where the tray icon is: the rightmost coloured pixels of the taskbar's notification area."""
        w, h = PrefixoWine.MESA
        fim = time.monotonic() + prazo
        while True:
            tela = self.tela.capturar()
            for x in range(w - 1, w - 200, -1):
                for y in range(h - 18, h - 2):
                    r, g, b = tela.pixel(x, y)
                    if max(r, g, b) - min(r, g, b) > 80:  # the icon is vivid, the taskbar grey
                        return x - 6, h - 11
            if time.monotonic() >= fim:
                gravarTela(tela, "icone-falhou")
                raise AssertionError(f"o ícone não apareceu na área de notificação; cópias: {self.copias()}")
            time.sleep(0.3)

    def abrirMenu(self, botao=1, prazo=10.0):
        """Clicks the tray icon and reads the menu that opens: one (kind, x, y) per entry from top
        to bottom, kind "texto" or "separador" (a row of text is taller than the etched line).
        Saves the screenshot as menu.png."""
        x, y = self.icone()
        self.tela.clicar(x, y, botao)
        w, h = PrefixoWine.MESA
        fim = time.monotonic() + prazo
        # Right after a start, Wine's notification area now and then drops the first click on a
        # new icon (the tooltip shows, no menu): with no menu after a while, the icon is clicked
        # once more.
        denovo = time.monotonic() + prazo / 2
        while True:
            time.sleep(0.4)
            tela = self.tela.capturar()
            entradas = self._lerMenu(tela, w, h)
            if len(entradas) >= 8 or time.monotonic() >= fim:
                gravarTela(tela.recorte(0, 0, w, h), "menu")
                return entradas
            if denovo and time.monotonic() >= denovo:
                denovo = None
                self.tela.clicar(*self.icone(), botao)

    @staticmethod
    def _lerMenu(tela, w, h):
        # The menu is a white box: its rows have a long run of pure white.
        caixa = []
        for y in range(h - 420, h):
            xs = [x for x in range(w - 500, w) if tela.pixel(x, y) == (255, 255, 255)]
            if len(xs) > 150:
                caixa.append((y, xs[0], xs[-1]))
        if not caixa:
            return []
        esquerda = max(set(c[1] for c in caixa), key=[c[1] for c in caixa].count)
        direita = max(set(c[2] for c in caixa), key=[c[2] for c in caixa].count)
        faixas, atual = [], None
        for y in range(caixa[0][0], caixa[-1][0] + 1):
            escuro = any(max(tela.pixel(x, y)) < 200 for x in range(esquerda + 2, direita - 1))
            if escuro:
                atual = [y, y] if atual is None else [atual[0], y]
            elif atual is not None:
                # A cedilla or a descender just under its row belongs to that row.
                if faixas and atual[1] - atual[0] < 4 and atual[0] - faixas[-1][1] <= 3:
                    faixas[-1][1] = atual[1]
                else:
                    faixas.append(atual)
                atual = None
        return [("texto" if y1 - y0 >= 4 else "separador", esquerda + 30, (y0 + y1) // 2)
                for y0, y1 in faixas]

    def fecharCena(self):
        """Closes the scene with Escape, the pointer over it (Xvfb has no window manager: keys go to
        the window under the pointer), and waits until it is gone."""
        w, h = PrefixoWine.MESA
        self.tela.xdotool("mousemove", w // 2, h // 2)
        self.tela.teclas("Escape")
        self.semCena()

    def areaDeTransferencia(self):
        """The text on the display's clipboard."""
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.tela.ambiente(), timeout=10,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout

    def fecharMenu(self, prazo=10.0):
        """Closes the open tray menu with a click on an empty spot of the desktop, as a user does,
        and waits until it is gone (test_desktop_bandeja.py shows that Escape closes it too)."""
        w, h = PrefixoWine.MESA
        self.tela.clicar(w // 2, h // 3)
        fim = time.monotonic() + prazo
        while len(self._lerMenu(self.tela.capturar(), w, h)) >= 8:
            if time.monotonic() >= fim:
                raise AssertionError("o menu continua aberto")
            time.sleep(0.2)

    def escolherNoMenu(self, posicao, botao=1):
        """Opens the menu and clicks the entry at that position (counting from 1, separators
        included); returns the monotonic time of the click."""
        entradas = self.abrirMenu(botao)
        _, x, y = entradas[posicao - 1]
        self.tela.xdotool("mousemove", x, y)
        time.sleep(0.3)
        t = time.monotonic()
        self.tela.xdotool("click", 1)
        return t

    def dica(self, nome="dica", prazo=8.0):
        """Hovers over the tray icon and returns the tooltip's box as (width, height), saving the
        screenshot as `nome`.png; None when no tooltip showed. The pointer goes away first so the
        tooltip shows afresh."""
        x, y = self.icone()
        self.tela.xdotool("mousemove", x - 300, y - 300)
        time.sleep(0.6)
        self.tela.xdotool("mousemove", x, y)
        w, h = PrefixoWine.MESA
        fim = time.monotonic() + prazo
        while time.monotonic() < fim:
            time.sleep(0.5)
            tela = self.tela.capturar()
            # A tooltip is a pale box with dark text just above the taskbar.
            linhas = [yy for yy in range(h - 60, h - 20)
                      if sum(1 for xx in range(w - 500, w) if min(tela.pixel(xx, yy)) > 225) > 40]
            if linhas:
                yy = (linhas[0] + linhas[-1]) // 2
                xs = [xx for xx in range(w - 500, w) if min(tela.pixel(xx, yy)) > 200]
                gravarTela(tela.recorte(0, 0, w, h), nome)
                return max(xs) - min(xs), linhas[-1] - linhas[0]
        return None

    def esperarFim(self, processo, prazo=30.0):
        """Waits for a program started on the desktop to end; its exit status. Wine's desktop ends
        with the last program in it, so this only says that every copy has ended."""
        return processo.wait(prazo)

    def copias(self):
        """The command lines of the copies of the program running in the prefix (not the process
        that registers the reopen task for one of them)."""
        return [c for c in self.prefixo.processos()
                if "tocaviso.exe" in c.lower() and "explorer" not in c.lower() and "--integrar" not in c]

    def esperarCopias(self, teste, prazo=20.0):
        fim = time.monotonic() + prazo
        while True:
            c = self.copias()
            if teste(c):
                return c
            if time.monotonic() >= fim:
                raise AssertionError(f"cópias rodando: {c}")
            time.sleep(0.1)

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

    def esperarPids(self, n, prazo=30.0):
        """Waits until exactly n copies of the program run in the prefix; returns their host pids
        (whatever is running when the time is up)."""
        fim = time.monotonic() + prazo
        while True:
            c = self.prefixo.pidsDasCopias()
            if len(c) == n or time.monotonic() >= fim:
                return c
            time.sleep(0.1)

    @staticmethod
    def medida(nome, segundos):
        """A figure for the report: printed, and kept in build/e2e-medidas.txt."""
        linha = f"{nome}: {segundos:.2f} s"
        print(linha)
        arquivo = doTrabalhador(arquivoDeMedidas())
        arquivo.parent.mkdir(exist_ok=True)
        with arquivo.open("a", encoding="utf-8") as f:
            f.write(time.strftime("%Y-%m-%d %H:%M:%S ") + linha + "\n")

    # --- between tests --------------------------------------------------------------------------
    def parar(self):
        """Ends the program and pulls the devices out; the data folder and the registry stay, as
        for a computer switched off and on again."""
        self.prefixo.encerrar()
        self.processo = None
        for d in self.dispositivos:
            d.remover()
        self.dispositivos.clear()

    def limpar(self):
        self.parar()
        self.web.limpar()
        # The data folder and the installed copy go, so each test starts as a first run.
        shutil.rmtree(self.prefixo.pastaDados, ignore_errors=True)
        shutil.rmtree(self.prefixo.pastaDados.parent / "Programs" / "Tocaviso", ignore_errors=True)
        shutil.rmtree(self.prefixo.perfil / "Downloads", ignore_errors=True)
        self.desfazerIntegracao()


class Vigia:
    """Watches the program's scene windows on the display many times a second while its block runs:
    `vistas` holds, for each look, the X ids of the scene windows it found."""

    def __init__(self, bancada):
        self.bancada = bancada
        self.vistas = []
        self._fim = threading.Event()
        self._fio = threading.Thread(target=self._olhar, daemon=True)

    def _olhar(self):
        while not self._fim.is_set():
            self.vistas.append([j[0] for j in self.bancada.janelasDeCena()])
            time.sleep(0.03)

    def __enter__(self):
        self._fio.start()
        return self

    def __exit__(self, *erro):
        self._fim.set()
        self._fio.join(30)


@contextlib.contextmanager
def bancadaMontada(comTela=False):
    """A fresh Wine prefix with an X display of its own (see Tela; always one with `comTela`), a local
    web system and the bench over them; all of it ended and removed on the way out."""
    tela = Tela(obrigatoria=comTela).iniciar()
    prefixo = PrefixoWine(display=tela.display).criar()
    web = SistemaWeb().iniciar()
    b = Bancada(prefixo, web, tela if tela.display else None)
    try:
        yield b
    finally:
        b.limpar()
        web.parar()
        prefixo.apagar()
        tela.parar()


@pytest.fixture(scope="module")
def maquina():
    """The bench of one test module, with an X display when TOCAVISO_E2E_XVFB=1."""
    yield from _maquina(False)


def _maquina(comTela):
    if not executavel().exists():
        pytest.fail(f"falta o executável {executavel()}: compile com 'cmake --build --preset windows'")
    if comTela and not os.path.exists(previa()):
        pytest.fail(f"falta {previa()}: compile com 'cmake --build --preset nativo'")
    with bancadaMontada(comTela) as b:
        yield b


@pytest.fixture(scope="module")
def mesa():
    """Like `maquina`, always with an X display: the desktop tests look at the windows."""
    yield from _maquina(True)


@pytest.fixture
def escritorio(mesa):
    """The desktop bench, emptied after the test."""
    try:
        yield mesa
    finally:
        mesa.limpar()


@pytest.fixture
def bancada(maquina):
    """The bench, emptied after the test: program ended, devices and their ports removed, data
    folder cleaned."""
    try:
        yield maquina
    finally:
        maquina.limpar()
