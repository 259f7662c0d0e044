"""The end-to-end tests' fixtures, from the one bench in simuladores/: `maquina` (a Wine prefix, an X
display when asked for, a local web system, per test module) and `bancada` (the same, emptied after
each test); `mesa` and `escritorio` are the same with an X display always, for the desktop tests."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from simuladores.bancada import bancada, escritorio, maquina, mesa  # noqa: E402,F401  (fixtures)
