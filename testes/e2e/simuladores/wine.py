"""A Wine prefix as the test machine: start-up, the executable's data folder, SetupAPI port entries.

Everything here touches only the prefix it was given; processes are ended with that prefix's
`wineserver -k`, never by name.
"""
import getpass
import os
import pathlib
import shutil
import subprocess
import tempfile
import time

RAIZ = pathlib.Path(__file__).resolve().parents[3]
CLASSE_PORTAS = "{4d36e978-e325-11ce-bfc1-08002be10318}"


def executavel():
    """The Windows build the end-to-end tests run (TOCAVISO_EXE overrides it)."""
    return pathlib.Path(os.environ.get("TOCAVISO_EXE", RAIZ / "build" / "windows" / "tocaviso.exe"))


class Tela:
    """A private X display (Xvfb) for the program's windows: always for the desktop tests
    (`obrigatoria`), else only with TOCAVISO_E2E_XVFB=1; without one Wine draws nowhere. The
    developer's own display is never used: windows would pop up on it."""

    def __init__(self, obrigatoria=False):
        self.proc = None
        self.display = None
        self.obrigatoria = obrigatoria

    def iniciar(self):
        if not self.obrigatoria and os.environ.get("TOCAVISO_E2E_XVFB") != "1":
            return self
        if not shutil.which("Xvfb"):
            if self.obrigatoria:
                raise RuntimeError("falta o Xvfb (bash .ci/instalar.sh)")
            return self
        for n in range(120, 200):
            if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    self.proc, self.display = proc, f":{n}"
                    return self
                if proc.poll() is not None:
                    break
                time.sleep(0.1)
            proc.kill()
            proc.wait()
        return self

    # --- looking and acting, as a user would -------------------------------------------------------
    def ambiente(self):
        return dict(os.environ, DISPLAY=self.display)

    def capturar(self):
        """The whole screen, decoded from xwd's dump."""
        from .imagem import lerXwd
        dados = subprocess.run(["xwd", "-root", "-silent", "-display", self.display], check=True,
                               stdout=subprocess.PIPE, timeout=30).stdout
        return lerXwd(dados)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.ambiente(), check=True, timeout=30)

    def clicar(self, x, y, botao=1):
        self.xdotool("mousemove", x, y)
        time.sleep(0.15)
        self.xdotool("click", botao)

    def teclas(self, *nomes):
        for n in nomes:
            self.xdotool("key", n)
            time.sleep(0.08)

    def digitar(self, texto):
        self.xdotool("type", "--delay", 40, texto)

    def parar(self):
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.proc = None


class PrefixoWine:
    def __init__(self, pasta=None, display=None):
        self.pasta = pathlib.Path(pasta or tempfile.mkdtemp(prefix="tocaviso-wine-"))
        self.display = display
        self.ambiente = dict(os.environ)
        self.ambiente.update(WINEPREFIX=str(self.pasta), WINEDEBUG="-all",
                             WINEDLLOVERRIDES="mscoree,mshtml=")
        self.ambiente.pop("DISPLAY", None)
        if display:
            self.ambiente["DISPLAY"] = display

    # --- life of the prefix -------------------------------------------------------------------
    def criar(self):
        if not (self.pasta / "system.reg").exists():
            subprocess.run(["wineboot", "-i"], env=self.ambiente, check=True, timeout=300,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.esperarServidor()
        # Wine maps the host's serial devices as com1..; the tests want only their own ports.
        for link in self.dosdevices.glob("com*"):
            link.unlink()
        return self

    def esperarServidor(self):
        subprocess.run(["wineserver", "-w"], env=self.ambiente, timeout=300)

    def encerrar(self):
        """Ends every process of this prefix (and only of it)."""
        subprocess.run(["wineserver", "-k"], env=self.ambiente, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.esperarServidor()

    def apagar(self):
        self.encerrar()
        shutil.rmtree(self.pasta, ignore_errors=True)

    # --- places ---------------------------------------------------------------------------------
    @property
    def dosdevices(self):
        return self.pasta / "dosdevices"

    @property
    def pastaDados(self):
        return self.pasta / "drive_c" / "users" / getpass.getuser() / "AppData" / "Local" / "Tocaviso"

    @property
    def arquivoLog(self):
        return self.pastaDados / "tocaviso.log"

    def log(self):
        try:
            return self.arquivoLog.read_text(encoding="utf-8", errors="replace")
        except FileNotFoundError:
            return ""

    def caminhoWindows(self, caminho):
        """A path inside the prefix's drive C: as the program sees it."""
        rel = pathlib.Path(caminho).resolve().relative_to((self.pasta / "drive_c").resolve())
        return "C:\\" + str(rel).replace("/", "\\")

    def linhasLog(self):
        """The log's lines without their date and time prefix."""
        return [l[20:] if len(l) > 20 and l[4] == "/" else l for l in self.log().splitlines()]

    def esperarLog(self, teste, prazo=30.0, desde=0):
        """Waits until a log line (from index `desde` on) satisfies `teste` (a text or a function);
        returns the line, or raises AssertionError with the log's tail."""
        if isinstance(teste, str):
            texto = teste
            teste = lambda l: texto in l  # noqa: E731
        fim = time.monotonic() + prazo
        while True:
            for linha in self.linhasLog()[desde:]:
                if teste(linha):
                    return linha
            if time.monotonic() >= fim:
                cauda = "\n".join(self.linhasLog()[-40:])
                raise AssertionError(f"linha esperada não apareceu no log em {prazo}s; fim do log:\n{cauda}")
            time.sleep(0.05)

    # --- the registry's serial ports ------------------------------------------------------------
    def regedit(self, texto):
        with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False, encoding="utf-8") as f:
            f.write("REGEDIT4\n\n" + texto)
            nome = f.name
        try:
            subprocess.run(["wine", "regedit", "/S", "Z:" + nome.replace("/", "\\")], env=self.ambiente,
                           check=True, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.unlink(nome)

    def anunciarPorta(self, instancia, nome, amigavel):
        """Announces a port to SetupAPI: instance id such as USB\\VID_1A86&PID_7523\\5&1&0&2."""
        chave = r"HKEY_LOCAL_MACHINE\System\CurrentControlSet\Enum" + "\\" + instancia
        self.regedit(f'[{chave}]\n"ClassGUID"="{CLASSE_PORTAS}"\n"FriendlyName"="{amigavel}"\n\n'
                     f'[{chave}\\Device Parameters]\n"PortName"="{nome}"\n\n')

    def retirarPorta(self, instancia):
        chave = r"HKEY_LOCAL_MACHINE\System\CurrentControlSet\Enum" + "\\" + instancia
        self.regedit(f"[-{chave}]\n\n")

    # --- the program ----------------------------------------------------------------------------
    def comando(self, exe, *args):
        return ["wine", str(exe), *args]

    def executar(self, exe, *args, prazo=120, entrada=b""):
        """Runs the program to its end; the completed process, with its output captured."""
        return subprocess.run(self.comando(exe, *args), env=self.ambiente, timeout=prazo,
                              input=entrada, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def iniciar(self, exe, *args):
        return subprocess.Popen(self.comando(exe, *args), env=self.ambiente,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def processos(self):
        """Command lines of this prefix's running Windows programs (read from /proc: the Wine
        processes of other prefixes on the machine are not looked at)."""
        r = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if f"WINEPREFIX={self.pasta}".encode() not in f.read().split(b"\0"):
                        continue
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    r.append(f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip())
            except OSError:
                continue
        return r

    # Wine's own desktop: a taskbar with a notification area at the bottom right, where the tray
    # icon shows. Every program started in it with the same name shares that one desktop.
    MESA = (1200, 760)

    def iniciarNaMesa(self, exe, *args):
        w, h = self.MESA
        return subprocess.Popen(["wine", "explorer", f"/desktop=tocaviso,{w}x{h}", str(exe), *args],
                                env=self.ambiente, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
