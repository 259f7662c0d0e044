"""The end-to-end tests' fixtures, from the one bench in simuladores/: `maquina` (a Wine prefix, an X
display when asked for, a local web system, per test module) and `bancada` (the same, emptied after
each test)."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from simuladores.bancada import bancada, maquina  # noqa: E402,F401  (fixtures)
