#!/usr/bin/env python3
"""CPU of the resident program at rest under Wine, on Wine's desktop with its tray icon and no scene
open: once with no device at all, once with a Toptron connected and silent. Reports the share of
one core used by tocaviso.exe (user + system time from /proc) over the measured span.

Not a test: it reports figures. Usage: /usr/bin/python3 testes/e2e/ocioso.py [--segundos 60]
"""
import argparse
import os
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from simuladores import dispositivos as d  # noqa: E402
from simuladores.bancada import bancadaMontada  # noqa: E402


def tempoCpu(b):
    """Seconds of CPU used so far by the prefix's tocaviso.exe processes."""
    total = 0
    tique = os.sysconf("SC_CLK_TCK")
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"WINEPREFIX={b.prefixo.pasta}".encode() not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                linha = f.read().decode("utf-8", "replace").lower()
            if "tocaviso.exe" not in linha or "explorer" in linha:
                continue
            with open(f"/proc/{pid}/stat") as f:
                campos = f.read().rsplit(")", 1)[1].split()
            total += (int(campos[11]) + int(campos[12])) / tique
        except OSError:
            continue
    return total


def medir(b, comBina, segundos):
    if comBina:
        bina = b.plugar(d.Toptron, "COM7")
    b.configurar()
    b.iniciarNaMesa()
    if comBina:
        b.esperarEscuta(bina, prazo=60)
    else:
        b.esperarLog("nenhuma porta serial encontrada", prazo=60)
    b.icone()
    time.sleep(5)  # the start-up's own work settles
    c0, t0 = tempoCpu(b), time.monotonic()
    time.sleep(segundos)
    c1, t1 = tempoCpu(b), time.monotonic()
    b.limpar()
    return (c1 - c0) / (t1 - t0) * 100


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--segundos", type=float, default=60)
    a = ap.parse_args()
    with bancadaMontada(comTela=True) as b:
        for comBina in (False, True):
            uso = medir(b, comBina, a.segundos)
            print(f"{'com' if comBina else 'sem'} bina, {a.segundos:.0f} s em repouso: {uso:.2f} % de um núcleo")


if __name__ == "__main__":
    main()
