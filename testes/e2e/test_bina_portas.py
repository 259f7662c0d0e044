"""The one-shot port listing: every serial port with its score, best first, without opening any."""
from simuladores import dispositivos as d


def test_portas_loga_a_lista_ordenada_e_nao_abre_nenhuma(bancada):
    aparelhos = bancada.chamarizes()
    aparelhos += [bancada.plugar(d.IcBox, "COM8"), bancada.plugar(d.Toptron, "COM7"),
                  bancada.plugar(d.Generico, "COM11")]
    bancada.configurar(ultima_porta="COM8")  # the listing has no preferred port
    r = bancada.executar("--portas")
    assert r.returncode == 0
    esperadas = [
        "COM7 USB 0403:6001 USB Serial Port (COM7) — nota 80 (chip FTDI, o mesmo da Toptron)",
        "COM8 USB 1A86:7523 USB-SERIAL CH340 (COM8) — nota 55 (conversor USB-serial (CH340))",
        "COM11 USB 2341:0043 Arduino Uno (COM11) — nota 40 (USB)",
        "COM1  — nota 10 (porta serial do computador)",
        "COM5  — nota -50 (Bluetooth)",
        "COM6 USB 04B8:0202 EPSON TM-T20 Receipt (COM6) — nota -100 (parece impressora ou balança)",
    ]
    assert bancada.linhas() == esperadas
    # the same list on the standard output, for the technician at a console
    assert r.stdout.decode("utf-8") == "".join(l + "\n" for l in esperadas)
    for a in aparelhos:
        assert a.recebido == b"", a.nome


def test_portas_sem_porta_serial_diz_que_nao_achou(bancada):
    r = bancada.executar("--portas")
    assert r.returncode == 0
    assert bancada.linhas() == ["Nenhuma porta serial encontrada."]
    assert r.stdout == "Nenhuma porta serial encontrada.\n".encode("utf-8")
