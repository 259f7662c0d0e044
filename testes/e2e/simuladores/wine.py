"""A Wine prefix as the test machine: start-up, the executable's data folder, SetupAPI port entries.

Everything here touches only the prefix it was given; processes are ended with that prefix's
`wineserver -k`, never by name.
"""
import getpass
import os
import pathlib
import re
import select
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
        # Xvfb picks a free display number itself and writes it on the pipe once it listens: no
        # check-then-start race with the displays of tests running beside this one.
        leitura, escrita = os.pipe()
        try:
            proc = subprocess.Popen(["Xvfb", "-displayfd", str(escrita), "-screen", "0", "1280x800x24",
                                     "-nolisten", "tcp"], pass_fds=(escrita,),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(escrita)
            escrita = None
            numero = _lerLinha(leitura, prazo=30)
        finally:
            os.close(leitura)
            if escrita is not None:
                os.close(escrita)
        if numero is None:
            proc.kill()
            proc.wait()
            raise RuntimeError("o Xvfb não disse o número da tela em 30 s")
        self.proc, self.display = proc, f":{numero}"
        return self

    # --- looking and acting, as a user would -------------------------------------------------------
    def ambiente(self):
        return dict(os.environ, DISPLAY=self.display)

    def capturar(self):
        """The whole screen, decoded from xwd's dump."""
        from .imagem import lerXwd
        return lerXwd(self.despejar())

    def despejar(self):
        """xwd's dump of the whole screen, as it came."""
        # xwd asks the attributes of every window on the screen; one that closes meanwhile (the
        # menu, a scene) fails the dump with an X error (BadWindow, BadDrawable, BadMatch), and a
        # later dump no longer meets it. A process that ends takes its windows down one by one,
        # and on a loaded machine that lasts: the dump is tried again until it works, for a while.
        return self._comTela(["xwd", "-root", "-silent", "-display", self.display],
                             (b"BadWindow", b"BadDrawable", b"BadMatch")).stdout

    def xdotool(self, *args):
        self._comTela(["xdotool", *map(str, args)])

    # A client the server turns away at the door ("unable to open display", "Can't open display")
    # met it busy for a moment: on a loaded machine the same display served the next tests of its
    # module. That failure, and the X errors a caller names, are tried again until the tool works,
    # for a while; the error says what the tool said.
    _RECUSADA = (b"unable to open display", b"Can't open display")

    def _comTela(self, comando, errosPassageiros=()):
        fim = time.monotonic() + 20
        while True:
            r = subprocess.run(comando, env=self.ambiente(), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=30)
            if r.returncode == 0:
                return r
            passageiro = any(e in r.stderr for e in (*self._RECUSADA, *errosPassageiros))
            if not passageiro or time.monotonic() > fim:
                raise RuntimeError(f"{comando[0]} falhou ({r.returncode}): "
                                   f"{r.stderr.decode(errors='replace')[-500:]}")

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


def _lerLinha(fd, prazo):
    """The first line written on a pipe, or None when the writer closes it first or the time is up."""
    fim = time.monotonic() + prazo
    dados = b""
    while b"\n" not in dados:
        resta = fim - time.monotonic()
        if resta <= 0 or not select.select([fd], [], [], resta)[0]:
            return None
        parte = os.read(fd, 64)
        if not parte:
            return None
        dados += parte
    return dados.split(b"\n", 1)[0].decode().strip()


def desescapar(texto):
    return re.sub(r"\\(.)", r"\1", texto)


def isolarPerfil(prefixo):
    """Wine links the profile's Desktop, Documents, Downloads... to the host user's home: the
    program's shortcuts would land there. Each becomes a folder of the prefix's own."""
    for usuario in (pathlib.Path(prefixo) / "drive_c" / "users").iterdir():
        for item in usuario.iterdir():
            if item.is_symlink():
                item.unlink()
                item.mkdir()


class PrefixoWine:
    def __init__(self, pasta=None, display=None):
        self.pasta = pathlib.Path(pasta or tempfile.mkdtemp(prefix="tocaviso-wine-"))
        self.display = display
        self.usuario = getpass.getuser()  # the profile folder's name under C:\users
        self.ambiente = dict(os.environ)
        # winemenubuilder off: a shortcut the program makes must not turn into a menu entry or a
        # .desktop file in the host user's home.
        self.ambiente.update(WINEPREFIX=str(self.pasta), WINEDEBUG="-all",
                             WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.ambiente.pop("DISPLAY", None)
        if display:
            self.ambiente["DISPLAY"] = display

    # --- life of the prefix -------------------------------------------------------------------
    def criar(self):
        if not (self.pasta / "system.reg").exists():
            self._iniciarPrefixo()
        self.esperarServidor()
        isolarPerfil(self.pasta)
        # Wine maps the host's serial devices as com1..; the tests want only their own ports.
        for link in self.dosdevices.glob("com*"):
            link.unlink()
        return self

    def _iniciarPrefixo(self, tentativas=3):
        """Under a heavy load wineboot sometimes gives up half-way (exit 53) and leaves a prefix
        without its registry: the half-made prefix is wiped and made again. The last failure is
        raised with what wineboot said."""
        for tentativa in range(tentativas):
            r = subprocess.run(["wineboot", "-i"], env=self.ambiente, timeout=300,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            if r.returncode == 0:
                return
            subprocess.run(["wineserver", "-k"], env=self.ambiente, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.esperarServidor()
            if tentativa + 1 == tentativas:
                raise RuntimeError(f"wineboot -i saiu com {r.returncode}: "
                                   + r.stderr.decode(errors="replace")[-2000:])
            for item in list(self.pasta.iterdir()):
                if item.is_dir() and not item.is_symlink():
                    shutil.rmtree(item, ignore_errors=True)
                else:
                    item.unlink(missing_ok=True)

    def esperarServidor(self):
        subprocess.run(["wineserver", "-w"], env=self.ambiente, timeout=300)

    def _processosDoPrefixo(self):
        """Host pids of the processes started with this prefix, found by their environment: a
        process that was being started when the server was killed connects to a new server, which
        `wineserver -k` then no longer reaches."""
        marca = f"WINEPREFIX={self.pasta}".encode()
        pids = []
        for entrada in pathlib.Path("/proc").iterdir():
            if not entrada.name.isdigit() or int(entrada.name) == os.getpid():
                continue
            try:
                if marca in (entrada / "environ").read_bytes().split(b"\0"):
                    pids.append(int(entrada.name))
            except OSError:
                continue
        return pids

    def encerrar(self):
        """Ends every process of this prefix (and only of it). Left running, a copy of the program
        would go on opening its COM links, which may lead to another test's pseudo-terminal."""
        for _ in range(20):
            subprocess.run(["wineserver", "-k"], env=self.ambiente, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                subprocess.run(["wineserver", "-w"], env=self.ambiente, timeout=10)
            except subprocess.TimeoutExpired:
                continue
            restantes = self._processosDoPrefixo()
            if not restantes:
                return
            for pid in restantes:
                try:
                    os.kill(pid, 9)
                except OSError:
                    pass
        raise AssertionError(f"processos do prefixo {self.pasta} não terminaram")

    def apagar(self):
        self.encerrar()
        shutil.rmtree(self.pasta, ignore_errors=True)

    # --- places ---------------------------------------------------------------------------------
    @property
    def dosdevices(self):
        return self.pasta / "dosdevices"

    @property
    def perfil(self):
        return self.pasta / "drive_c" / "users" / self.usuario

    @property
    def pastaLocal(self):
        """%LOCALAPPDATA%."""
        return self.perfil / "AppData" / "Local"

    @property
    def pastaDados(self):
        return self.pastaLocal / "Tocaviso"

    @property
    def exeInstalado(self):
        return self.pastaLocal / "Programs" / "Tocaviso" / "tocaviso.exe"

    @property
    def atalhos(self):
        """The two shortcuts the program makes: desktop, Start menu."""
        return [self.perfil / "Desktop" / "Tocaviso.lnk",
                self.perfil / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
                / "Tocaviso.lnk"]

    @property
    def arquivoTarefa(self):
        """Where Wine's Task Scheduler keeps the reopen task."""
        return self.pasta / "drive_c" / "windows" / "system32" / "tasks" / "Tocaviso Reabrir"

    def usarPerfil(self, usuario):
        r"""Points the current user's profile folders at C:\users\<usuario> (the prefix's user name
        itself cannot be changed): LOCALAPPDATA and the temporary folder through the environment
        Wine builds from the registry, the desktop and the Start menu through User Shell Folders."""
        self.usuario = usuario
        for p in (self.pastaLocal, self.perfil / "Desktop", self.atalhos[1].parent, self.perfil / "Temp"):
            p.mkdir(parents=True, exist_ok=True)
        raiz = "C:\\\\users\\\\" + usuario
        self.regedit(
            "[HKEY_CURRENT_USER\\Volatile Environment]\n"
            f'"LOCALAPPDATA"="{raiz}\\\\AppData\\\\Local"\n'
            f'"APPDATA"="{raiz}\\\\AppData\\\\Roaming"\n\n'
            "[HKEY_CURRENT_USER\\Environment]\n"
            f'"TEMP"="{raiz}\\\\Temp"\n"TMP"="{raiz}\\\\Temp"\n\n'
            "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\n"
            f'"Desktop"="{raiz}\\\\Desktop"\n'
            f'"Programs"="{raiz}\\\\AppData\\\\Roaming\\\\Microsoft\\\\Windows\\\\Start Menu\\\\Programs"\n'
            f'"Local AppData"="{raiz}\\\\AppData\\\\Local"\n\n')
        # The environment is read when the prefix's first process starts.
        self.encerrar()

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

    # --- the registry --------------------------------------------------------------------------
    def regedit(self, texto):
        """Imports .reg text (keys and values as in a REGEDIT4 file); written as UTF-16, so
        accented names and paths go through whole."""
        with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False, encoding="utf-16") as f:
            f.write("Windows Registry Editor Version 5.00\n\n" + texto)
            nome = f.name
        try:
            # On a loaded machine Wine's regedit now and then ends with 1 having imported nothing;
            # the import is idempotent, so it is tried again before the bench gives up.
            for _ in range(3):
                r = subprocess.run(["wine", "regedit", "/S", "Z:" + nome.replace("/", "\\")],
                                   env=self.ambiente, timeout=120, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
                if r.returncode == 0:
                    return
                time.sleep(0.5)
            raise subprocess.CalledProcessError(r.returncode, r.args, stderr=r.stderr)
        finally:
            os.unlink(nome)

    # What reg says, on its standard output, for a key that is not there (and only then).
    _CHAVE_AUSENTE = b"Unable to find the specified registry key"

    def valores(self, chave):
        """The values of a key as {name: text or int}, read back with reg export; None when the key
        does not exist."""
        with tempfile.TemporaryDirectory() as d:
            arquivo = pathlib.Path(d) / "chave.reg"
            # With the program running and hand-overs beside it, Wine itself now and then fails to
            # start reg (exit 1, no file, "failed to map the shared user data: c0000018" on the
            # standard error) though the key is there: only reg's own answer says the key is
            # missing, and any other failure is tried again before the bench gives up.
            for _ in range(5):
                r = subprocess.run(["wine", "reg", "export", chave, "Z:" + str(arquivo).replace("/", "\\"), "/y"],
                                   env=self.ambiente, timeout=120, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
                if r.returncode == 0 and arquivo.exists():
                    break
                if r.returncode == 1 and self._CHAVE_AUSENTE in r.stdout:
                    return None
                time.sleep(0.5)
            else:
                raise AssertionError(f"wine reg export {chave} falhou ({r.returncode}): "
                                     f"{(r.stdout + r.stderr).decode(errors='replace')[-500:]}")
            texto = arquivo.read_text(encoding="utf-16")
        valores = {}
        for linha in texto.splitlines():
            m = re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', linha)
            if not m:
                continue
            nome, dado = desescapar(m.group(1)), m.group(2)
            if dado.startswith("dword:"):
                valores[nome] = int(dado[6:], 16)
            elif dado.startswith('"') and dado.endswith('"'):
                valores[nome] = desescapar(dado[1:-1])
            else:
                valores[nome] = dado
        return valores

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

    def _doPrefixo(self):
        """(pid, argv) of this prefix's running processes, read from /proc: the Wine processes of
        other prefixes on the machine are not looked at. A Wine process shows the Windows program
        as its argv[0]."""
        marca = f"WINEPREFIX={self.pasta}".encode()
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if marca not in f.read().split(b"\0"):
                        continue
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    argv = [a.decode("utf-8", "replace") for a in f.read().split(b"\0") if a]
            except OSError:
                continue
            if argv:  # a zombie has none
                yield int(pid), argv

    def processos(self):
        """Command lines of this prefix's running Windows programs."""
        return [" ".join(argv) for _, argv in self._doPrefixo()]

    def pidsCom(self, *textos):
        """The host pids of this prefix's processes whose command line holds every one of
        `textos` (compared in lower case)."""
        return [pid for pid, argv in self._doPrefixo()
                if all(t.lower() in " ".join(argv).lower() for t in textos)]

    def pidsDasCopias(self):
        """The host pids of this prefix's running tocaviso.exe processes, whatever file they came
        from (not the process that registers the reopen task for one of them)."""
        def daCopia(argv):
            nome = argv[0].replace("\\", "/").rsplit("/", 1)[-1].lower()
            return nome.startswith("tocaviso") and nome.endswith(".exe") and "--integrar" not in argv
        return [pid for pid, argv in self._doPrefixo() if daCopia(argv)]

    # Wine's own desktop: a taskbar with a notification area at the bottom right, where the tray
    # icon shows. Every program started in it with the same name shares that one desktop.
    MESA = (1200, 760)

    def iniciarNaMesa(self, exe, *args):
        w, h = self.MESA
        return subprocess.Popen(["wine", "explorer", f"/desktop=tocaviso,{w}x{h}", str(exe), *args],
                                env=self.ambiente, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
