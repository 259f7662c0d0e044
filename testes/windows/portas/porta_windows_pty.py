#!/usr/bin/python3
"""Runs the serial tests of testes_windows.exe against a real line: a pseudo-terminal linked into the
Wine prefix as a COM port, with a peer on the master that echoes, tells the line speed on "?" and
hangs up on "!".

    WINEPREFIX=<prefix> /usr/bin/python3 testes/windows/portas/porta_windows_pty.py build/windows/testes_windows.exe
"""
import os
import pty
import select
import subprocess
import sys
import termios
import threading
import tty
from pathlib import Path

NOME = "COM44"
VELOCIDADES = {getattr(termios, f"B{v}"): v for v in
               (1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200) if hasattr(termios, f"B{v}")}


def par(master, slave, parar):
    while not parar.is_set():
        try:
            prontos, _, _ = select.select([master], [], [], 0.05)
            if not prontos:
                continue
            dados = os.read(master, 4096)
        except OSError:
            continue  # EIO while the program has the slave closed
        for b in dados:
            if b == ord("!"):
                parar.set()
                os.close(master)
                os.close(slave)
                return
            os.write(master, bytes([b]))
            if b == ord("?"):
                v = VELOCIDADES.get(termios.tcgetattr(master)[4], 0)
                os.write(master, f"{v}\n".encode())


def main():
    exe = sys.argv[1]
    prefixo = Path(os.environ["WINEPREFIX"])
    link = prefixo / "dosdevices" / NOME.lower()
    master, slave = pty.openpty()
    tty.setraw(slave)
    if link.is_symlink() or link.exists():
        link.unlink()
    link.symlink_to(os.ttyname(slave))
    parar = threading.Event()
    threading.Thread(target=par, args=(master, slave, parar), daemon=True).start()
    try:
        ambiente = dict(os.environ, TOCAVISO_COM_ECO=NOME)
        r = subprocess.run(["wine", exe, "--gtest_filter=SerialWindows*:RastreioWindows*"] + sys.argv[2:],
                           env=ambiente, timeout=300)
        return r.returncode
    finally:
        parar.set()
        if link.is_symlink():
            link.unlink()


if __name__ == "__main__":
    sys.exit(main())
