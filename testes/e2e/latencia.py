#!/usr/bin/env python3
"""Latency of the main job under Wine: from the simulator's last byte of a call to the GET arriving
at the local web system, for a Toptron frame and for a modem caller-ID block.

Not a test: it reports figures. Usage: /usr/bin/python3 testes/e2e/latencia.py [--ligacoes N]
(TOCAVISO_EXE picks another executable than build/windows/tocaviso.exe).
"""
import argparse
import math
import pathlib
import random
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from simuladores import dispositivos as d  # noqa: E402
from simuladores.bancada import bancadaMontada  # noqa: E402
from simuladores.wine import executavel  # noqa: E402


def percentil(ordenados, p):
    """The value below which p % of the (sorted) figures lie, by the nearest rank."""
    return ordenados[min(len(ordenados) - 1, max(0, math.ceil(p / 100 * len(ordenados)) - 1))]


def medir(bancada, classe, nome, n, antes=None, iniciar=None):
    """Latencies in ms of n calls; `antes(bancada)` prepares the data folder before the start.
    `iniciar(bina)`, when given, starts what reads the device instead of the program (and returns
    the process to end afterwards)."""
    bancada.chamarizes()
    bina = bancada.plugar(classe, nome)
    if antes:
        antes(bancada)
    processo = None
    if iniciar:
        processo = iniciar(bina)
    else:
        bancada.iniciar()
        bancada.esperarEscuta(bina, prazo=60)
    time.sleep(1)
    try:
        return _ligar(bancada, classe, bina, n)
    finally:
        if processo is not None:
            processo.kill()
            processo.wait()
        bancada.limpar()


def _ligar(bancada, classe, bina, n):
    tempos = []
    # Calls at irregular moments: a fixed rhythm would lock onto the serial read's 200 ms cycle and
    # show one point of it instead of the spread a shop sees.
    sorteio = random.Random(1234)
    for i in range(n):
        bancada.web.limpar()
        # A new number each time: the same one within 15 s would be dropped as a repeat.
        numero = f"11{3000_0000 + i:08d}"
        t0 = bina.ligar(numero)
        pedidos = bancada.web.esperarPedidos(1, prazo=20)
        if not pedidos:
            raise SystemExit(f"{classe.__name__}: a ligação {i} ({numero}) não chegou ao sistema web")
        tempos.append((pedidos[0].quando - t0) * 1000)
        time.sleep(0.3 + sorteio.random() * 0.4)
    return tempos


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--ligacoes", type=int, default=50)
    args = ap.parse_args()
    if args.ligacoes < 1:
        ap.error("--ligacoes deve ser pelo menos 1")
    exe = executavel()
    if not exe.exists():
        raise SystemExit(f"{exe} não existe: compile o build windows primeiro")

    with bancadaMontada() as bancada:
        print(f"executável: {exe}")
        print(f"{'dispositivo':<22}{'ligações':>9}{'mediana':>10}{'p90':>10}{'p99':>10}{'máximo':>10}{'mínimo':>10}  (ms)")
        for rotulo, classe, nome in (("Toptron (quadro A)", d.Toptron, "COM7"),
                                     ("modem (bloco NMBR)", d.Modem, "COM9")):
            t = sorted(medir(bancada, classe, nome, args.ligacoes))
            print(f"{rotulo:<22}{len(t):>9}{statistics.median(t):>10.1f}{percentil(t, 90):>10.1f}"
                  f"{percentil(t, 99):>10.1f}{t[-1]:>10.1f}{t[0]:>10.1f}", flush=True)


if __name__ == "__main__":
    main()
