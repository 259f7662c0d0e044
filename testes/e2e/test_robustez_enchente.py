"""A device that floods the port for megabytes without a pause: the program's memory stays flat
(measured from /proc of the Wine process) and the frame that follows the flood is alerted."""
import threading
import time

from simuladores import dispositivos as d
from simuladores import processo

MEGAS = 12
# Far below what keeping the flood would take (its size, and more while the buffer grows).
CRESCIMENTO_MAXIMO_KIB = 4 * 1024


def test_enchente_sem_pausa_nao_cresce_a_memoria_e_a_ligacao_seguinte_avisa(bancada):
    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.iniciar()
    bancada.esperarEscuta(bina)
    time.sleep(1)
    pids = processo.programa(bancada.prefixo)
    assert len(pids) == 1, pids
    pid = pids[0]
    antes = processo.memoriaKiB(pid)

    # The pty takes a few KiB at a time, so the writer waits on the program's reads: the flood
    # never pauses for as long as the program takes to read it.
    bloco = bytes([0xFE]) * 65536
    escritor = threading.Thread(target=lambda: [bina.porta.escrever(bloco) for _ in range(MEGAS * 16)])
    inicio = time.monotonic()
    escritor.start()
    pico = antes
    while escritor.is_alive():
        pico = max(pico, processo.memoriaKiB(pid))
        time.sleep(0.05)
    escritor.join()
    duracao = time.monotonic() - inicio
    # The program reads the flood's tail, then the line stays silent long enough for the parser to
    # drop what it holds before the call comes.
    bina.porta.esperarLido()
    time.sleep(1.5)
    pico = max(pico, processo.memoriaKiB(pid))
    print(f"enchente de {MEGAS} MiB em {duracao:.1f}s: memória {antes} KiB antes, pico {pico} KiB")

    bina.ligar("1133334444")
    pedidos = bancada.web.esperarPedidos(1, prazo=20)
    assert [p.caminho for p in pedidos] == ["/alertas/ligacao/1133334444"]
    assert pico - antes < CRESCIMENTO_MAXIMO_KIB, (antes, pico)
