#!/usr/bin/env python3
"""Figures of the resident program under Wine, each beside a reference measured in the same run:
CPU while idle with no device and with a silent device connected (next to an idle Wine program,
cmd.exe waiting for input, in the same prefix), and the latency from a call's last byte to the GET
(testes/e2e/latencia.py). And the resident memory at rest, before and after a scene, beside the
empty resident program build/windows/piso_residente.exe on the same desktop (memoria_wine.py).

Not a test: it reports figures. Usage:
    /usr/bin/python3 testes/desempenho/figuras_wine.py [--segundos 60] [--ligacoes 30] [exe ...]
With several executables (an older build, say) each is measured in turn in the same prefix.
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import time

RAIZ = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(RAIZ / "testes" / "e2e"))

import latencia  # noqa: E402
import memoria_wine  # noqa: E402
from simuladores import dispositivos as d  # noqa: E402
from simuladores.bancada import Bancada  # noqa: E402
from simuladores.servidor import SistemaWeb  # noqa: E402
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


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--segundos", type=float, default=60.0)
    ap.add_argument("--ligacoes", type=int, default=30)
    ap.add_argument("exes", nargs="*", type=pathlib.Path)
    args = ap.parse_args()
    exes = args.exes or [executavel()]
    for exe in exes:
        if not exe.exists():
            raise SystemExit(f"{exe} não existe: compile o build windows primeiro")

    prefixo = PrefixoWine().criar()
    web = SistemaWeb().iniciar()
    bancada = Bancada(prefixo, web)
    try:
        for exe in exes:
            bancada.exe = exe.resolve()
            print(f"\nexecutável: {exe} ({exe.stat().st_size / 2**20:.2f} MiB)")
            print(f"{'CPU em ' + str(int(args.segundos)) + ' s':<30}{'programa':>10}{'wineserver':>12}  (% de um núcleo)")
            for rotulo, programa, servidor in medirOcioso(bancada, args.segundos):
                print(f"{rotulo:<30}{programa:>10.3f}{servidor:>12.3f}", flush=True)
            print(f"{'latência ligação → GET':<30}{'ligações':>10}{'mediana':>10}{'p90':>8}{'máximo':>8}  (ms)")
            for rotulo, classe, nome in (("Toptron (quadro A)", d.Toptron, "COM7"),
                                         ("modem (bloco NMBR)", d.Modem, "COM9")):
                t = sorted(latencia.medir(bancada, classe, nome, args.ligacoes))
                p90 = t[min(len(t) - 1, int(round(0.9 * (len(t) - 1))))]
                print(f"{rotulo:<30}{len(t):>10}{statistics.median(t):>10.1f}{p90:>8.1f}{t[-1]:>8.1f}",
                      flush=True)
            memoria_wine.imprimir(exe)
    finally:
        bancada.limpar()
        web.parar()
        prefixo.apagar()


if __name__ == "__main__":
    main()
