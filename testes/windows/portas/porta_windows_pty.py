#!/usr/bin/python3
"""Runs the serial tests of testes_windows.exe against a real line: the end-to-end bench's simulated
port (a pseudo-terminal linked into the Wine prefix as a COM port), with a peer on it that echoes,
tells the line speed on "?" and hangs up on "!".

    WINEPREFIX=<prefix> /usr/bin/python3 testes/windows/portas/porta_windows_pty.py build/windows/testes_windows.exe
"""
import os
import subprocess
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "e2e"))
from simuladores.porta import PortaSimulada  # noqa: E402

NOME = "COM44"


def main():
    exe = sys.argv[1]
    porta = PortaSimulada(Path(os.environ["WINEPREFIX"]) / "dosdevices", NOME)

    def responder(dados):
        for b in dados:
            if b == ord("!"):
                # Pulled out from another thread: unplugging waits for this reader thread to end.
                threading.Thread(target=porta.desconectar).start()
                return
            porta.escrever(bytes([b]))
            if b == ord("?"):
                porta.escrever(f"{porta.velocidade()}\n".encode())

    porta.ao_receber = responder
    porta.conectar()
    try:
        ambiente = dict(os.environ, TOCAVISO_COM_ECO=NOME)
        r = subprocess.run(["wine", exe, "--gtest_filter=SerialWindows*:RastreioWindows*"] + sys.argv[2:],
                           env=ambiente, timeout=300)
        return r.returncode
    finally:
        porta.desconectar()


if __name__ == "__main__":
    sys.exit(main())
