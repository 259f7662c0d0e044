#!/usr/bin/env python3
"""Figures of the resident program under Wine, each beside a reference measured in the same run:
CPU while idle with no device and with a silent device connected (next to an idle Wine program,
cmd.exe waiting for input, in the same prefix), and the latency from a call's last byte to the GET
(testes/e2e/latencia.py; median, p99 and maximum) with the call list full, beside the same program
built without the call list (build/windows/tocaviso_sem_historico.exe) and, for the modem, the
floor reader below. And the resident memory at rest, before and after
a scene, beside the empty resident program build/windows/piso_residente.exe on the same desktop
(memoria_wine.py).

With --partes, also: per-call cost at 50 calls/s and a burst of 50 calls, over http and https with
the connection kept alive, beside the floor reader (testes/desempenho/piso/leitor_piso.cpp, a plain
serial-to-GET loop) ("carga"); the first call's latency after the start and after a rest, beside
the floor reader too ("primeira"); the time from start to listening to the device with 4 and 16 silent
FTDI ports ranked before it, beside the device alone ("rastreio"); the CPU while searching among 16
silent ports ("procura"); RSS over 10 000 calls from distinct numbers ("memoria"); the hand-over to a
new copy, how long the device's port goes unheard and the calls lost with a call every 0.15 s
(passagem_wine.py, "passagem").

Not a test: it reports figures. Usage:
    /usr/bin/python3 testes/desempenho/figuras_wine.py [--segundos 60] [--ligacoes 200]
        [--partes ocioso,latencia,repouso,carga,primeira,rastreio,procura,memoria,passagem] [exe ...]
With several executables (an older build, say) each is measured in turn in the same prefix.
"""
import argparse
import datetime
import hashlib
import json
import os
import pathlib
import ssl
import statistics
import subprocess
import sys
import time

RAIZ = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(RAIZ / "testes" / "e2e"))

import latencia  # noqa: E402
import memoria_wine  # noqa: E402
import passagem_wine  # noqa: E402
from simuladores import dispositivos as d  # noqa: E402
from simuladores.bancada import Bancada  # noqa: E402
from simuladores.servidor import Pedido, SistemaWeb  # noqa: E402
from simuladores.wine import PrefixoWine, executavel  # noqa: E402

TIQUES = os.sysconf("SC_CLK_TCK")


def processosDoPrefixo(prefixo):
    """pid -> (command line, CPU ticks) of every process running in this Wine prefix."""
    alvo = f"WINEPREFIX={prefixo.pasta}".encode()
    achados = {}
    for p in pathlib.Path("/proc").iterdir():
        if not p.name.isdigit():
            continue
        try:
            if alvo not in (p / "environ").read_bytes().split(b"\0"):
                continue
            linha = (p / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
            campos = (p / "stat").read_text().rsplit(")", 1)[1].split()
            achados[int(p.name)] = (linha, int(campos[11]) + int(campos[12]))
        except OSError:  # gone meanwhile, or not ours
            continue
    return achados


def cpu(prefixo, segundos, marca):
    """Share of one core used over `segundos` by the processes whose command line holds `marca`,
    and by the wineserver that serves them, in percent."""
    antes = processosDoPrefixo(prefixo)
    t0 = time.monotonic()
    time.sleep(segundos)
    depois = processosDoPrefixo(prefixo)
    gasto = time.monotonic() - t0

    def soma(filtro):
        total = 0
        for pid, (linha, tiques) in depois.items():
            if filtro(linha):
                total += tiques - antes.get(pid, (linha, tiques))[1]
        return 100.0 * total / TIQUES / gasto

    return soma(lambda linha: marca in linha), soma(lambda linha: "wineserver" in linha)


def medirOcioso(bancada, segundos):
    linhas = []
    # The reference: a Wine program that waits for input and does nothing else.
    cmd = subprocess.Popen(["wine", "cmd.exe"], env=bancada.prefixo.ambiente, stdin=subprocess.PIPE,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(5)
        linhas.append(("referência: cmd.exe parado", *cpu(bancada.prefixo, segundos, "cmd.exe")))
    finally:
        cmd.kill()
        cmd.wait()

    bancada.iniciar()
    time.sleep(10)  # the first search for a device is over
    linhas.append(("sem aparelho", *cpu(bancada.prefixo, segundos, "tocaviso.exe")))
    bancada.limpar()

    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.iniciar()
    bancada.esperarEscuta(bina, prazo=60)
    time.sleep(2)
    linhas.append(("aparelho calado", *cpu(bancada.prefixo, segundos, "tocaviso.exe")))
    bancada.limpar()
    return linhas



# --- latency, beside the program without the call list ---------------------------------------------

SEM_HISTORICO = RAIZ / "build" / "windows" / "tocaviso_sem_historico.exe"


def historicoCheio(bancada):
    """A call list at its limit (200 calls of the last hours, every third one failed) in the data
    folder before the start."""
    agora = datetime.datetime.now()
    lista = []
    for i in range(200):
        item = {"hora": (agora - datetime.timedelta(minutes=3 * i)).strftime("%Y-%m-%d %H:%M:%S"),
                "numero": f"1155{i:06d}", "porta": "COM7", "modelo": "toptron"}
        item.update({"aviso": "falhou", "falha": "http", "http": 500} if i % 3 == 1 else
                    {"aviso": "entregue", "http": 200})
        lista.append(item)
    bancada.prefixo.pastaDados.mkdir(parents=True, exist_ok=True)
    (bancada.prefixo.pastaDados / "ligacoes.json").write_text(json.dumps({"ligacoes": lista}, indent=2),
                                                              encoding="utf-8")


# --- per-call cost, beside the floor reader -------------------------------------------------------

PISO = RAIZ / "build" / "windows" / "leitor_piso.exe"


def medirLatencia(bancada, exe, n):
    """(label, sorted latencies in ms) of n calls each: the program with the call list full, the same
    program without the call list (what recording the call costs on the way to the request), and,
    for the modem, the floor reader (the least a program does between the port and the GET). Each
    figure with a list full from the start, so every call also pushes the oldest entry out and each
    write is of the whole list."""
    linhas = []
    for rotulo, classe, nome in (("Toptron (quadro A)", d.Toptron, "COM7"),
                                 ("modem (bloco NMBR)", d.Modem, "COM9")):
        for sufixo, executavel_ in (("", exe), (", sem últimas ligações", SEM_HISTORICO)):
            bancada.exe = executavel_.resolve()
            linhas.append((rotulo + sufixo, sorted(latencia.medir(bancada, classe, nome, n,
                                                                  antes=historicoCheio))))
        bancada.exe = exe.resolve()
        if classe is d.Modem:
            piso, _ = iniciadores(bancada, bancada.web)
            linhas.append((rotulo + ", leitor piso",
                           sorted(latencia.medir(bancada, classe, nome, n, iniciar=piso))))
    return linhas


class WebDeCarga:
    """The shop's web system for the load figures: keeps connections alive and writes each answer
    in one piece with TCP_NODELAY, so neither side waits on the other's delayed ACK (the bench's
    SistemaWeb writes headers and body apart, which costs a client that waits for the body about
    40 ms per request). Same interface as SistemaWeb for what the figures use."""

    def __init__(self, tls=False):
        import http.server
        import socket
        import tempfile
        import threading
        self.tls = tls
        self.pedidos = []
        self._cv = threading.Condition()
        web = self

        class Tratador(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def setup(self):
                super().setup()
                self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

            def do_GET(self):  # noqa: N802
                with web._cv:
                    web.pedidos.append(Pedido(self.path, {}, time.monotonic()))
                    web._cv.notify_all()
                corpo = b"Cliente: Fulano de Tal"
                self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 str(len(corpo)).encode() + b"\r\n\r\n" + corpo)

            def log_message(self, *a):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Tratador)
        self.httpd.daemon_threads = True
        # A client killed with its connection kept alive is no news here.
        self.httpd.handle_error = lambda *a: None
        self.porta = self.httpd.server_address[1]
        if tls:
            pasta = pathlib.Path(tempfile.mkdtemp(prefix="tocaviso-carga-"))
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                            "-subj", "/CN=127.0.0.1",
                            "-keyout", str(pasta / "chave.pem"), "-out", str(pasta / "cert.pem")],
                           check=True, capture_output=True)
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(pasta / "cert.pem", pasta / "chave.pem")
            self.httpd.socket = ctx.wrap_socket(self.httpd.socket, server_side=True)
        self._thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    modeloURL = SistemaWeb.modeloURL
    limpar = SistemaWeb.limpar
    esperarPedidos = SistemaWeb.esperarPedidos
    iniciar = SistemaWeb.iniciar
    parar = SistemaWeb.parar


def confiarCertificado(prefixo, web):
    """Puts the TLS server's certificate into the prefix's machine root store, so WinHTTP accepts
    it as it would a shop's real one."""
    der = ssl.PEM_cert_to_DER_cert(ssl.get_server_certificate(("127.0.0.1", web.porta)))
    impressao = hashlib.sha1(der).hexdigest().upper()
    # A serialized certificate: the property CERT_CERT_PROP_ID (32), reserved 1, length, DER.
    blob = (32).to_bytes(4, "little") + (1).to_bytes(4, "little") + len(der).to_bytes(4, "little") + der
    chave = r"HKEY_LOCAL_MACHINE\Software\Microsoft\SystemCertificates\Root\Certificates" + "\\" + impressao
    prefixo.regedit(f'[{chave}]\n"Blob"=hex:{",".join(f"{b:02x}" for b in blob)}\n\n')


def cpuDe(prefixo, marca):
    """CPU ticks so far of the processes holding `marca` and of the wineserver."""
    p = s = 0
    for linha, tiques in processosDoPrefixo(prefixo).values():
        if marca in linha:
            p += tiques
        elif "wineserver" in linha:
            s += tiques
    return p, s


def rodadaDeLigacoes(bancada, bina, numeros, intervalo):
    """Sends one call per number, `intervalo` s apart (0: back to back); returns each call's latency
    from its last byte to its GET, in ms."""
    bancada.web.limpar()
    enviados = {}
    proximo = time.monotonic()
    for n in numeros:
        espera = proximo - time.monotonic()
        if espera > 0:
            time.sleep(espera)
        enviados[n] = bina.ligar(n)
        proximo += intervalo
    pedidos = bancada.web.esperarPedidos(len(numeros), prazo=60)
    tempos = []
    for p in pedidos:
        fim = p.caminho.rsplit("/", 1)[-1]
        for n, t0 in enviados.items():
            if n.endswith(fim[-8:]) and fim.endswith(n[-8:]):
                tempos.append((p.quando - t0) * 1000)
                break
    if len(tempos) < len(numeros):
        raise SystemExit(f"só {len(tempos)} de {len(numeros)} ligações chegaram ao sistema web")
    return tempos


def medirCargaDe(bancada, rotulo, iniciar, marca, base):
    """(rotulo, latency median, p99 and maximum, CPU ms per call in the program and in wineserver,
    burst maximum)."""
    bina = bancada.plugar(d.Modem, "COM9")
    processo = iniciar(bina)
    try:
        rodadaDeLigacoes(bancada, bina, [f"11{base + i:08d}" for i in range(10)], 0.1)  # warm-up
        n = 250
        p0, s0 = cpuDe(bancada.prefixo, marca)
        tempos = rodadaDeLigacoes(bancada, bina, [f"11{base + 100 + i:08d}" for i in range(n)], 0.02)
        p1, s1 = cpuDe(bancada.prefixo, marca)
        time.sleep(1)
        rajada = rodadaDeLigacoes(bancada, bina, [f"11{base + 1000 + i:08d}" for i in range(50)], 0)
    finally:
        if processo is not None:
            processo.kill()
            processo.wait()
        bancada.limpar()
    t = sorted(tempos)
    ms = 1000.0 / TIQUES / n
    return (rotulo, statistics.median(t), latencia.percentil(t, 99), t[-1], (p1 - p0) * ms,
            (s1 - s0) * ms, max(rajada))


def iniciadores(bancada, web, folga=0):
    """What starts the floor reader and what starts the program on a device's port, for the web
    system `web`: the floor's process to end afterwards, or None for the program (the bench ends
    it). The program is given `folga` seconds once it listens."""
    def piso(bina):
        proc = subprocess.Popen(bancada.prefixo.comando(PISO, bina.nome, web.modeloURL),
                                env=bancada.prefixo.ambiente, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        proc.stdout.readline()  # "pronto"
        return proc

    def programa(bina):
        bancada.iniciar(porta=bina.nome)
        bancada.esperarEscuta(bina, prazo=60)
        time.sleep(folga)
        return None

    return piso, programa


def medirCarga(bancada, exe):
    linhas = []
    for tls in (False, True):
        web = WebDeCarga(tls=tls).iniciar()
        if tls:
            confiarCertificado(bancada.prefixo, web)
        antigo, bancada.web = bancada.web, web
        try:
            esquema = "https" if tls else "http"

            piso, programa = iniciadores(bancada, web, folga=1)
            linhas.append(medirCargaDe(bancada, f"piso ({esquema})", piso, "leitor_piso", 3000_0000))
            linhas.append(medirCargaDe(bancada, f"tocaviso ({esquema})", programa, "tocaviso.exe",
                                       4000_0000))
        finally:
            bancada.web = antigo
            web.parar()
    return linhas


def medirPrimeiraDe(bancada, iniciar, base, repeticoes=3, descanso=8):
    """Latencies (ms) of the first call after the start and of calls after `descanso` s of rest,
    when what a call started may have ended meanwhile."""
    primeiras, depois = [], []
    for r in range(repeticoes):
        bina = bancada.plugar(d.Modem, "COM9")
        processo = iniciar(bina)
        try:
            time.sleep(2)
            primeiras += rodadaDeLigacoes(bancada, bina, [f"11{base + 10 * r:08d}"], 0)
            for k in range(2):
                time.sleep(descanso)
                depois += rodadaDeLigacoes(bancada, bina, [f"11{base + 10 * r + 1 + k:08d}"], 0)
        finally:
            if processo is not None:
                processo.kill()
                processo.wait()
            bancada.limpar()
    return primeiras, depois


def medirPrimeira(bancada):
    """The first call's latency, and after a rest, over http, beside the floor reader."""
    web = WebDeCarga().iniciar()
    antigo, bancada.web = bancada.web, web
    linhas = []
    try:
        piso, programa = iniciadores(bancada, web)
        for rotulo, iniciar, base in (("piso", piso, 5000_0000), ("tocaviso", programa, 5100_0000)):
            primeiras, depois = medirPrimeiraDe(bancada, iniciar, base)
            linhas.append((rotulo, primeiras, depois))
    finally:
        bancada.web = antigo
        web.parar()
    return linhas


# --- time to listening, with silent ports ranked before the device --------------------------------

class FtdiCalado(d.Dispositivo):
    """A USB-serial adapter with the FTDI chip and nothing behind it: scores as high as a Toptron's
    port and is enumerated before it."""
    amigavel = "USB Serial Port ({nome})"

    def __init__(self, prefixo, nome):
        super().__init__(prefixo, nome)
        self.instancia = rf"FTDIBUS\VID_0403+PID_6001+0000{nome}\0000"


def medirRastreio(bancada, repeticoes=3):
    linhas = []
    for calados in (0, 4, 16):
        tempos = []
        for _ in range(repeticoes):
            for i in range(calados):
                bancada.plugar(FtdiCalado, f"COM{20 + i}")
            bina = bancada.plugar(d.Toptron, "COM7")
            bancada.iniciar()
            t0 = time.monotonic()
            bancada.esperarEscuta(bina, prazo=300)
            tempos.append(time.monotonic() - t0)
            bancada.limpar()
        linhas.append((f"bina e {calados} portas caladas", statistics.median(tempos), min(tempos),
                       max(tempos)))
    return linhas


def medirProcura(bancada, segundos):
    """The CPU while searching among 16 silent ports without a device: the search, the session on
    the best of them, and every new search the port list brings."""
    for i in range(16):
        bancada.plugar(FtdiCalado, f"COM{20 + i}")
    bancada.iniciar()
    time.sleep(2)
    medida = cpu(bancada.prefixo, segundos, "tocaviso.exe")
    bancada.limpar()
    return medida


# --- memory over many distinct callers -------------------------------------------------------------

def rss(prefixo, marca):
    for pid, (linha, _) in processosDoPrefixo(prefixo).items():
        if marca in linha:
            for l in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
                if l.startswith("VmRSS:"):
                    return int(l.split()[1])
    return 0


def medirMemoria(bancada, total=10000, passo=1000):
    web = WebDeCarga().iniciar()
    antigo, bancada.web = bancada.web, web
    bina = bancada.plugar(d.Modem, "COM9")
    amostras = []
    try:
        bancada.iniciar(porta=bina.nome)
        bancada.esperarEscuta(bina, prazo=60)
        time.sleep(1)
        amostras.append((0, rss(bancada.prefixo, "tocaviso.exe")))
        for k in range(0, total, passo):
            rodadaDeLigacoes(bancada, bina, [f"11{6000_0000 + k + i:08d}" for i in range(passo)], 0.01)
            amostras.append((k + passo, rss(bancada.prefixo, "tocaviso.exe")))
    finally:
        bancada.limpar()
        bancada.web = antigo
        web.parar()
    return amostras


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--segundos", type=float, default=60.0)
    # Enough for the p99 of the latency to say something.
    ap.add_argument("--ligacoes", type=int, default=200)
    ap.add_argument("--partes", default="ocioso,latencia,repouso",
                    help="entre ocioso, latencia, repouso, carga, primeira, rastreio, procura, memoria, "
                         "passagem (separadas por vírgula)")
    ap.add_argument("exes", nargs="*", type=pathlib.Path)
    args = ap.parse_args()
    partes = set(args.partes.split(","))
    exes = args.exes or [executavel()]
    for exe in exes:
        if not exe.exists():
            raise SystemExit(f"{exe} não existe: compile o build windows primeiro")
    if "latencia" in partes and not SEM_HISTORICO.exists():
        raise SystemExit(f"{SEM_HISTORICO} não existe: compile o build windows primeiro")
    if ("carga" in partes or "latencia" in partes) and not PISO.exists():
        raise SystemExit(f"{PISO} não existe: compile o build windows primeiro")

    prefixo = PrefixoWine().criar()
    web = SistemaWeb().iniciar()
    bancada = Bancada(prefixo, web)
    try:
        for exe in exes:
            bancada.exe = exe.resolve()
            print(f"\nexecutável: {exe} ({exe.stat().st_size / 2**20:.2f} MiB)")
            if "ocioso" in partes:
                print(f"{'CPU em ' + str(int(args.segundos)) + ' s':<30}{'programa':>10}{'wineserver':>12}  (% de um núcleo)")
                for rotulo, programa, servidor in medirOcioso(bancada, args.segundos):
                    print(f"{rotulo:<30}{programa:>10.3f}{servidor:>12.3f}", flush=True)
            if "latencia" in partes:
                print(f"{'latência ligação → GET':<42}{'ligações':>10}{'mediana':>10}{'p99':>8}{'máximo':>8}  (ms)")
                for rotulo, medida in medirLatencia(bancada, exe, args.ligacoes):
                    print(f"{rotulo:<42}{len(medida):>10}{statistics.median(medida):>10.1f}"
                          f"{latencia.percentil(medida, 99):>8.1f}{medida[-1]:>8.1f}", flush=True)
            if "carga" in partes:
                print(f"{'50 ligações/s e rajada de 50':<22}{'mediana':>9}{'p99':>8}{'máximo':>8}{'CPU/lig':>9}"
                      f"{'wineserver':>11}{'rajada máx':>12}  (ms)")
                for rotulo, med, p99, mx, cp, cs, rj in medirCarga(bancada, exe):
                    print(f"{rotulo:<22}{med:>9.2f}{p99:>8.2f}{mx:>8.1f}{cp:>9.3f}{cs:>11.3f}{rj:>12.1f}",
                          flush=True)
            if "primeira" in partes:
                print(f"{'primeira ligação e depois de 8 s parado (http)':<48}(ms, cada uma)")
                for rotulo, primeiras, depois in medirPrimeira(bancada):
                    print(f"  {rotulo:<12}primeira: {' '.join(f'{t:.1f}' for t in primeiras):<24}"
                          f"depois: {' '.join(f'{t:.1f}' for t in depois)}", flush=True)
            if "rastreio" in partes:
                print(f"{'início → escutando a bina':<30}{'mediana':>9}{'mínimo':>9}{'máximo':>9}  (s)")
                for rotulo, med, mi, ma in medirRastreio(bancada):
                    print(f"{rotulo:<30}{med:>9.2f}{mi:>9.2f}{ma:>9.2f}", flush=True)
            if "procura" in partes:
                programa, servidor = medirProcura(bancada, args.segundos)
                print(f"{'CPU procurando (16 caladas)':<30}{programa:>9.3f}{servidor:>12.3f}  (% de um núcleo: programa, wineserver)",
                      flush=True)
            if "memoria" in partes:
                print(f"{'RSS com números distintos':<30}{'ligações':>10}{'RSS KiB':>10}")
                for k, kib in medirMemoria(bancada):
                    print(f"{'':<30}{k:>10}{kib:>10}", flush=True)
            if "repouso" in partes:
                memoria_wine.imprimir(exe)
            if "passagem" in partes:
                passagem_wine.imprimir(exe)
    finally:
        bancada.limpar()
        web.parar()
        prefixo.apagar()


if __name__ == "__main__":
    main()
