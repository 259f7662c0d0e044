"""A web system that trickles its answer: the program keeps no thread and no connection past each
attempt's deadline (counted in /proc of the Wine process)."""
import time

import pytest

from simuladores import dispositivos as d
from simuladores import processo
from simuladores.servidor import ServidorGotejando


@pytest.fixture
def gotejando():
    s = ServidorGotejando().iniciar()
    yield s
    s.parar()


def test_servidor_que_goteja_nao_deixa_threads_nem_conexoes(bancada, gotejando):
    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.iniciar(url=gotejando.modeloURL)
    bancada.esperarEscuta(bina)
    time.sleep(1)
    pids = processo.programa(bancada.prefixo)
    assert len(pids) == 1, pids
    pid = pids[0]
    threadsAntes, descritoresAntes = processo.threads(pid), processo.descritores(pid)

    numeros = [f"113333000{i}" for i in range(5)]
    for n in numeros:
        bina.ligar(n)
        time.sleep(0.3)
    # Each alert: three attempts of 10 s, 2 and 5 s apart.
    pico = threadsAntes
    # About 37 s each, side by side; a loaded machine starts the threads later.
    fim = time.monotonic() + 120
    while time.monotonic() < fim:
        pico = max(pico, processo.threads(pid))
        if all(any(l.startswith(f"ERRO ao avisar ligação de {n}:") for l in bancada.linhas())
               for n in numeros):
            break
        time.sleep(0.2)
    for n in numeros:
        bancada.esperarLog(f"ERRO ao avisar ligação de {n}: GET ", prazo=1)
    # The alert threads log their error just before they end and give back their handles.
    fim = time.monotonic() + 10
    while True:
        threadsDepois, descritoresDepois = processo.threads(pid), processo.descritores(pid)
        extra = max(0, threadsDepois - threadsAntes)
        if (extra <= 1 and descritoresDepois <= descritoresAntes + 4 * extra) or time.monotonic() >= fim:
            break
        time.sleep(0.1)
    print(f"{len(numeros)} alertas, {gotejando.atendidas} tentativas: threads {threadsAntes} → pico "
          f"{pico} → {threadsDepois}; descritores {descritoresAntes} → {descritoresDepois}; "
          f"conexões abertas no servidor {gotejando.abertas}")
    assert gotejando.atendidas == 3 * len(numeros)
    assert processo.conexoesTcp(pid, gotejando.porta) == 0
    assert gotejando.abertas == 0
    # The dispatcher's one worker starts with the first alert and stays; nothing per alert does.
    assert threadsDepois <= threadsAntes + 1
    # Under Wine a thread holds four host descriptors of its own (its server pipes).
    assert descritoresDepois <= descritoresAntes + 4 * extra
