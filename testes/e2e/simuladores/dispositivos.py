"""The caller-ID devices and decoys that sit on simulated ports.

Each device understands and speaks only at its own speeds: at another speed what the program writes
reaches it garbled (ignored) and what it writes reaches the program as unreadable bytes, as on a real
line whose two ends disagree on the speed.
"""
import threading
import time

from .porta import PortaSimulada

# Bytes a UART shows for a frame sent at another speed: mostly framing noise, never text.
_LIXO = bytes([0x80, 0xF8, 0x00, 0xFE, 0x86, 0x1E, 0xE0, 0x98])


def lixo(n):
    return bytes(_LIXO[i % len(_LIXO)] for i in range(n))


class Dispositivo:
    # Instance id and friendly name as Windows' device manager would show them.
    instancia = None
    amigavel = None
    velocidades = None  # the speeds it works at; None: any (auto-bauding)

    def __init__(self, prefixo, nome):
        self.prefixo = prefixo
        self.nome = nome.upper()
        self.porta = PortaSimulada(prefixo.dosdevices, self.nome)
        self.porta.ao_receber = self._receber
        self.recebido = bytearray()        # everything the program wrote, as it arrived
        self.entendido = bytearray()       # what arrived at a speed the device understands
        self.eventos = []                  # (monotonic time, speed, bytes) per write from the program
        self._mu = threading.Lock()

    # --- plugging -------------------------------------------------------------------------------
    def instalar(self):
        """Announces the port in the registry and plugs the device in."""
        self.prefixo.anunciarPorta(self.instancia, self.nome, self.amigavel.format(nome=self.nome))
        self.porta.conectar()
        return self

    def conectar(self):
        self.porta.conectar()

    def desconectar(self):
        self.porta.desconectar()

    def remover(self):
        self.porta.desconectar()
        self.prefixo.retirarPorta(self.instancia)

    # --- the line -------------------------------------------------------------------------------
    def velocidadeCerta(self):
        return self.velocidades is None or self.porta.velocidade() in self.velocidades

    def _receber(self, dados):
        with self._mu:
            self.recebido += dados
            self.eventos.append((time.monotonic(), self.porta.velocidade(), bytes(dados)))
            if not self.velocidadeCerta():
                return
            self.entendido += dados
            self.tratar(dados)

    def tratar(self, dados):
        """Answers what the program wrote (dados is the new part of self.entendido)."""

    def enviar(self, dados):
        """Writes as the device: garbage when the program listens at a speed the device does not use."""
        if not self.velocidadeCerta():
            dados = lixo(len(dados))
        return self.porta.escrever(dados)

    def quadroLigacao(self, numero):
        raise NotImplementedError

    def ligar(self, numero, **kw):
        """Reports an incoming call; returns the time of the last byte."""
        return self.enviar(self.quadroLigacao(numero, **kw))


class Toptron(Dispositivo):
    """A Toptron behind its FTDI chip: answers the probe "h", takes the clock "f" + 5 bytes, and sends
    framed messages without line ends."""
    instancia = r"FTDIBUS\VID_0403+PID_6001+A50285BIA\0000"
    amigavel = "USB Serial Port ({nome})"
    velocidades = {19200}

    def __init__(self, prefixo, nome, linha="1", responde=True):
        super().__init__(prefixo, nome)
        self.linha = linha
        self.responde = responde  # False: a unit whose firmware ignores the probe, yet sends calls
        self.relogios = []  # each clock setting: the five raw values
        self._relogio = None

    def tratar(self, dados):
        for b in dados:
            if self._relogio is not None:
                self._relogio.append(b)
                if len(self._relogio) == 5:
                    self.relogios.append(list(self._relogio))
                    self._relogio = None
            elif b == ord("h"):
                if self.responde:
                    self.enviar(b"G1F")
            elif b == ord("f"):
                self._relogio = []

    def quadroLigacao(self, numero, linha=None):
        return b"A0" + (linha or self.linha).encode() + b"1" + numero.encode() + b"C15031412000000E"


class IcBox(Dispositivo):
    """An IcBox that only talks at 115200: "@CX" CR LF gets a one-letter status line, and each call
    event is a 45-character record."""
    instancia = r"USB\VID_1A86&PID_7523\5&2C1A7B3&0&3"
    amigavel = "USB-SERIAL CH340 ({nome})"
    velocidades = {115200}

    def tratar(self, dados):
        if b"@CX\r\n" in self.entendido:
            self.entendido.clear()
            self.enviar(b"I\r\n")

    def quadroLigacao(self, numero, evento="E", estado="I"):
        campo = numero.rjust(12, "0")[:12]
        registro = "0123456789" + campo + evento + "0315141200XXXXX" + estado + "YYYYYY"
        assert len(registro) == 45
        return registro.encode() + b"\r\n"


class Modem(Dispositivo):
    """A voice modem with caller ID on a Prolific adapter: auto-bauds, says OK to AT commands and
    reports a call as RING and the NMBR block."""
    instancia = r"USB\VID_067B&PID_2303\6&1B4E5C2&0&1"
    amigavel = "Prolific USB-to-Serial Comm Port ({nome})"

    def __init__(self, prefixo, nome):
        super().__init__(prefixo, nome)
        self.comandos = []

    def tratar(self, dados):
        while b"\r" in self.entendido:
            i = self.entendido.index(b"\r")
            linha = bytes(self.entendido[:i]).strip().decode("latin-1")
            del self.entendido[:i + 1]
            if not linha:
                continue
            self.comandos.append(linha)
            if linha.upper().startswith("AT"):
                self.enviar(b"\r\nOK\r\n")

    def quadroLigacao(self, numero):
        return (b"\r\nRING\r\n\r\nDATE = 0315\r\nTIME = 1412\r\nNMBR = " + numero.encode() +
                b"\r\nNAME = FULANO\r\n\r\nRING\r\n")


def mensagemFSK(numero, data="03151412"):
    """A single-data-message caller-ID frame: type 04, length, date and number, checksum."""
    corpo = (data + numero).encode()
    quadro = bytes([0x04, len(corpo)]) + corpo
    return quadro + bytes([(-sum(quadro)) & 0xFF])


class DecodificadorFSK(Dispositivo):
    """A plain FSK decoder on a CP210x adapter: says nothing to anything, writes the raw message."""
    instancia = r"USB\VID_10C4&PID_EA60\0001"
    amigavel = "Silicon Labs CP210x USB to UART Bridge ({nome})"
    velocidades = {9600}

    def quadroLigacao(self, numero):
        return mensagemFSK(numero)


class Generico(Dispositivo):
    """Any other box that writes the caller's number in a text line."""
    instancia = r"USB\VID_2341&PID_0043\75833353035351D0E1A1"
    amigavel = "Arduino Uno ({nome})"
    velocidades = {9600}

    def quadroLigacao(self, numero):
        return b"Chamada " + numero.encode() + b" em 15/03 14:12\r\n"


class Impressora(Dispositivo):
    """A receipt printer on USB: must never be probed or written to."""
    instancia = r"USB\VID_04B8&PID_0202\5&3A5B1C&0&4"
    amigavel = "EPSON TM-T20 Receipt ({nome})"


class Bluetooth(Dispositivo):
    """A Bluetooth serial link: must never be probed or written to."""
    instancia = r"BTHENUM\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\7&2A5E3C&0&000000000000_00000001"
    amigavel = "Standard Serial over Bluetooth link ({nome})"


class PortaDoComputador(Dispositivo):
    """The motherboard's own port, with nothing on it."""
    instancia = r"ACPI\PNP0501\0"
    amigavel = "Communications Port ({nome})"
