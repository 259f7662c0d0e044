#!/usr/bin/env python3
"""The hand-over to a new copy under Wine: how long the device's port goes unheard, from the old copy
closing it to the new one opening it, and how many calls are lost, with a call every 0.15 s, in a
restart from the tray's menu and in a download of the same version started over the running copy.

The device sits on a port that behaves as a real one between two programs: nothing holds the line's
other end while no program has the port open, so what the device sends then is gone (a simulator's
pseudo-terminal would keep it for the next program), and each opening and closing is seen as it
happens (the pseudo-terminal's master hangs up while nobody holds the other end). Not a test: it
reports figures. Usage:
    /usr/bin/python3 testes/desempenho/passagem_wine.py [--voltas 20] [exe]
"""
import argparse
import os
import pathlib
import select
import statistics
import sys
import threading
import time

RAIZ = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(RAIZ / "testes" / "e2e"))

from simuladores import dispositivos as d  # noqa: E402
from simuladores.bancada import bancadaMontada  # noqa: E402
from simuladores.porta import PortaSimulada  # noqa: E402

INTERVALO = 0.15


class PortaComoAReal(PortaSimulada):
    """The port of PortaSimulada without the simulator's own hold on the line: writes while no
    program has it open are dropped (and noted), openings and closings are noted with their times."""

    def __init__(self, dosdevices, nome):
        super().__init__(dosdevices, nome)
        self.mudancas = []     # (monotonic time, open)
        self.descartes = []    # monotonic times of writes dropped while nobody listened
        self.aberta = False
        self._mudou = threading.Lock()

    def conectar(self):
        super().conectar()
        os.close(self.slave)
        self.slave = None
        self.aberta = False
        threading.Thread(target=self._vigiar, args=(self.master, self._parar), daemon=True).start()
        return self

    def _olhar(self, fd):
        """Whether a program holds the port now; notes the change when it is one."""
        sondagem = select.poll()
        sondagem.register(fd, 0)  # POLLHUP is always reported
        eventos = sondagem.poll(0)
        aberta = not (eventos and eventos[0][1] & select.POLLHUP)
        with self._mudou:
            if aberta != self.aberta:
                self.aberta = aberta
                self.mudancas.append((time.monotonic(), aberta))
        return aberta

    def _vigiar(self, fd, parar):
        while not parar.is_set():
            self._olhar(fd)
            time.sleep(0.001)

    def escrever(self, dados):
        # Looked at here too, not only by the watcher: on a loaded machine that thread may not run
        # for seconds, and a write it took for heard would reach a program only by the pty's grace.
        with self._escrita:
            if self.master is not None and not self._olhar(self.master):
                agora = time.monotonic()
                self.descartes.append(agora)
                return agora
        return super().escrever(dados)


class Toptron(d.Toptron):
    def __init__(self, prefixo, nome):
        super().__init__(prefixo, nome)
        self.porta = PortaComoAReal(prefixo.dosdevices, self.nome)
        self.porta.ao_receber = self._receber


def ligarSemParar(bina, parar, enviadas):
    """A call every INTERVALO s, each from a number of its own, until `parar`: (time, number)."""
    n = 0
    proxima = time.monotonic()
    while not parar.is_set():
        numero = f"1133{n:06d}"
        enviadas.append((bina.ligar(numero), numero))
        n += 1
        proxima += INTERVALO
        time.sleep(max(0.0, proxima - time.monotonic()))


def vao(porta, desde):
    """Seconds from the first closing of the port after `desde` to the opening that follows."""
    fechou = next((t for t, aberta in porta.mudancas if t >= desde and not aberta), None)
    if fechou is None:
        return None
    abriu = next((t for t, aberta in porta.mudancas if t > fechou and aberta), None)
    return None if abriu is None else abriu - fechou


def medirTipo(b, bina, rotulo, passar, voltas):
    b.web.limpar()
    parar, enviadas = threading.Event(), []
    ligando = threading.Thread(target=ligarSemParar, args=(bina, parar, enviadas), daemon=True)
    ligando.start()
    vaos = []
    try:
        for _ in range(voltas):
            antes, desde = len(b.linhas()), time.monotonic()
            passar()
            b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), desde=antes, prazo=60)
            b.icone()
            time.sleep(1)
            vaos.append(vao(bina.porta, desde))
    finally:
        parar.set()
        ligando.join()
    # The last calls' alerts: until none has come for two seconds.
    contagem, desde = -1, time.monotonic()
    while time.monotonic() - desde < 2:
        if len(b.web.pedidos) != contagem:
            contagem, desde = len(b.web.pedidos), time.monotonic()
        time.sleep(0.1)
    chegaram = {p.caminho.rsplit("/", 1)[-1] for p in b.web.pedidos}
    perdidas = [(t, n) for t, n in enviadas if n not in chegaram]
    descartes = set(bina.porta.descartes)
    noVao = sum(1 for t, _ in perdidas if t in descartes)
    medidos = [v for v in vaos if v is not None]
    for t, n in perdidas:
        if t not in descartes:
            fechou = max((x for x, aberta in bina.porta.mudancas if not aberta and x <= t), default=None)
            antes = f"{t - fechou:.3f} s depois de a porta fechar" if fechou else "antes de a porta fechar"
            print(f"  {rotulo}: {n} perdida com a porta aberta, {antes}", flush=True)
    return (rotulo, len(medidos), statistics.median(medidos), max(medidos), len(enviadas),
            len(perdidas), noVao)


def medir(exe=None, voltas=20, registro=None):
    linhas = []
    with bancadaMontada(comTela=True) as b:
        if exe:
            b.exe = pathlib.Path(exe).resolve()
        bina = b.plugar(Toptron, "COM7")
        b.configurar()
        b.iniciarNaMesa()
        b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=60)
        b.icone()

        def reiniciar():
            entradas = b.abrirMenu()
            b.fecharMenu()
            b.escolherNoMenu(len(entradas) - 2)  # Reiniciar: the entry before the last separator

        baixado = b.baixar("Tocaviso_Loja.exe")
        # Not the installed copy's very bytes, which would only show its status scene: another
        # build of the same version, which hands over to the installed copy every time.
        with open(baixado, "ab") as f:
            f.write(b"\0")
        linhas.append(medirTipo(b, bina, "Reiniciar no menu", reiniciar, voltas))
        linhas.append(medirTipo(b, bina, "arquivo baixado aberto", lambda: b.iniciarNaMesa(exe=baixado),
                                voltas))
        if registro:
            pathlib.Path(registro).write_text(b.prefixo.log(), encoding="utf-8")
    return linhas


def imprimir(exe=None, voltas=20, registro=None):
    print(f"{'passagem (porta sem ninguém)':<28}{'voltas':>7}{'mediana':>9}{'máximo':>8}"
          f"{'ligações':>10}{'perdidas':>10}{'no vão':>8}  (s; uma ligação a cada {INTERVALO} s)")
    for rotulo, n, med, mx, total, perdidas, noVao in medir(exe, voltas, registro):
        print(f"{rotulo:<28}{n:>7}{med:>9.3f}{mx:>8.3f}{total:>10}{perdidas:>10}{noVao:>8}", flush=True)


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--voltas", type=int, default=20)
    ap.add_argument("--registro", help="guarda aqui o tocaviso.log das voltas")
    ap.add_argument("exe", nargs="?")
    a = ap.parse_args()
    imprimir(a.exe, a.voltas, a.registro)
