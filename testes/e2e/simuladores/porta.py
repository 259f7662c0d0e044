"""A serial port made of a pseudo-terminal: the slave is linked into the prefix's dosdevices as comN,
the simulator talks on the master and sees the line speed the program set on it."""
import fcntl
import os
import pty
import select
import struct
import termios
import threading
import time
import tty

_VELOCIDADES = {getattr(termios, f"B{v}"): v for v in
                (300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400)
                if hasattr(termios, f"B{v}")}


class PortaSimulada:
    def __init__(self, dosdevices, nome):
        self.dosdevices = dosdevices
        self.nome = nome.upper()
        self.master = None
        self.slave = None
        self.ao_receber = None
        self._thread = None
        self._parar = None
        self._escrita = threading.Lock()

    @property
    def link(self):
        return self.dosdevices / self.nome.lower()

    def conectar(self):
        """Plugs the device in: a fresh pty pair, linked as the port."""
        self.master, self.slave = pty.openpty()
        # Raw from the start: no echo and no CR/LF rewriting before the program sets the line up.
        tty.setraw(self.slave)
        caminho = os.ttyname(self.slave)
        if self.link.is_symlink() or self.link.exists():
            self.link.unlink()
        self.link.symlink_to(caminho)
        self._parar = threading.Event()
        self._thread = threading.Thread(target=self._ler, args=(self.master, self._parar), daemon=True)
        self._thread.start()
        return self

    def desconectar(self):
        """Pulls the device out: closing the master makes the program's reads fail."""
        if self.master is None:
            return
        self._parar.set()
        self._thread.join(2)
        # The link goes first: once both ends are closed the kernel gives the pty's number to the
        # next pty opened, maybe another test's device beside this one, and a program retrying this
        # port through a link still there would open that one.
        if self.link.is_symlink():
            self.link.unlink()
        with self._escrita:
            os.close(self.master)
            if self.slave is not None:  # a port that holds no end of the line itself has none
                os.close(self.slave)
            self.master = self.slave = None

    def velocidade(self):
        if self.master is None:
            return 0
        return _VELOCIDADES.get(termios.tcgetattr(self.master)[4], 0)

    def escrever(self, dados):
        """Writes to the program; returns the monotonic time right after the last byte went out."""
        with self._escrita:
            if self.master is None:
                raise OSError(f"{self.nome} desconectada")
            vista = memoryview(dados)
            while vista:
                n = os.write(self.master, vista)
                vista = vista[n:]
            return time.monotonic()

    def esperarLido(self, prazo=60.0):
        """Waits until the program has read everything written to it (nothing left queued on its
        side of the line)."""
        fim = time.monotonic() + prazo
        while True:
            with self._escrita:
                if self.slave is None:
                    return
                pendentes = struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"))[0]
            if pendentes == 0:
                return
            if time.monotonic() >= fim:
                raise AssertionError(f"{self.nome}: o programa não leu {pendentes} bytes em {prazo}s")
            time.sleep(0.05)

    def _ler(self, fd, parar):
        while not parar.is_set():
            try:
                prontos, _, _ = select.select([fd], [], [], 0.05)
                if not prontos:
                    continue
                dados = os.read(fd, 4096)
            except OSError:
                # EIO while nobody has the slave open is normal on Linux; keep waiting.
                time.sleep(0.05)
                continue
            if dados and self.ao_receber:
                self.ao_receber(dados)
