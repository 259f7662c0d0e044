"""The end-to-end tests' fixtures, from the one bench in simuladores/: `maquina` (a Wine prefix, an X
display when asked for, a local web system, per test module) and `bancada` (the same, emptied after
each test); `mesa` and `escritorio` are the same with an X display always, for the desktop tests.

With pytest-xdist (`-n auto --dist loadfile`, as ferramentas/testar.sh runs them) the modules run
side by side, each whole on one worker: a module's prefix, display and web system are its own."""
import os
import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from simuladores.bancada import (arquivoDeMedidas, arquivoDeTempos, bancada, escritorio,  # noqa: E402,F401
                                 guardarRegistros, juntarPartes, maquina, mesa)

PASTA = pathlib.Path(__file__).resolve().parent


def pytest_xdist_auto_num_workers(config):
    """Workers for `-n auto`: one per module up to three per core (TOCAVISO_E2E_TRABALHADORES sets
    the number). A module mostly waits on Wine, on the simulated devices and on the program's own
    timers, so more modules than cores run well side by side; only the start of each prefix
    computes."""
    pedido = os.environ.get("TOCAVISO_E2E_TRABALHADORES")
    if pedido:
        return int(pedido)
    modulos = len(list(PASTA.glob("test_*.py")))
    nucleos = len(os.sched_getaffinity(0))
    return max(1, min(modulos, 3 * nucleos))


def pytest_collection_modifyitems(session, config, items):
    """Modules with more tests first (a stable sort keeps each module's own order): with fewer
    workers than modules, the long ones start at once instead of last."""
    contagem = {}
    for item in items:
        contagem[item.fspath] = contagem.get(item.fspath, 0) + 1
    items.sort(key=lambda item: -contagem[item.fspath])


def pytest_sessionfinish(session):
    # Only the process that ran the workers (or the only process) joins their parts of the files.
    if hasattr(session.config, "workerinput"):
        return
    juntarPartes(arquivoDeTempos())
    juntarPartes(arquivoDeMedidas())


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A failed test keeps the program's own log of its run (tocaviso.log, its .old and queda.log)
    in build/e2e/falhas/<test>/, beside the screenshots, and shows the log's end in its report: a
    failure in CI can then be read from CI's output alone. Taken before the bench empties the data
    folder for the next test."""
    resultado = yield
    relatorio = resultado.get_result()
    if not relatorio.failed:
        return
    for nome in ("mesa", "maquina"):
        b = item.funcargs.get(nome)
        if b is not None:
            pasta, cauda = guardarRegistros(b.prefixo, item.nodeid)
            relatorio.sections.append((f"tocaviso.log (inteiro em {pasta})", cauda))
            return
