"""A device pulled out of the USB port and plugged back: the session ends with the disconnection,
the monitor keeps retrying, and the next session takes calls again."""
import time

from simuladores import dispositivos as d


def test_bina_desconectada_e_reconectada_volta_a_avisar(bancada):
    bancada.chamarizes()
    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.iniciar()
    bancada.esperarEscuta(bina)

    bina.remover()  # the pty master closes and the port leaves the device list
    linha = bancada.esperarLog(lambda l: "COM7 desconectada" in l, prazo=15)
    assert linha.endswith(" — tentando de novo a cada 5s"), linha
    depois = len(bancada.linhas())

    time.sleep(6)  # at least one retry without the device: it must not spin nor log again
    assert sum("desconectada" in l for l in bancada.linhas()) == 1

    bina.instalar()
    bancada.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=30, desde=depois)
    bina.ligar("1133334444")
    pedidos = bancada.web.esperarPedidos(1, prazo=15)
    assert [p.caminho for p in pedidos] == ["/alertas/ligacao/1133334444"]


def test_bina_desconectada_sem_sair_da_lista_de_portas(bancada):
    # A cable that fails while Windows still lists the adapter: the port cannot be read, the
    # search keeps choosing it, and the call goes through as soon as the device answers again.
    bancada.chamarizes()
    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.iniciar()
    bancada.esperarEscuta(bina)
    bina.desconectar()
    bancada.esperarLog(lambda l: "COM7 desconectada" in l, prazo=15)
    depois = len(bancada.linhas())
    bina.conectar()
    bancada.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=30, desde=depois)
    bina.ligar("1133334444")
    assert [p.caminho for p in bancada.web.esperarPedidos(1, prazo=15)] == ["/alertas/ligacao/1133334444"]
