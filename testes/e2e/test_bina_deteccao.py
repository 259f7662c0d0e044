"""Automatic port: each kind of caller-ID device is found among a printer, a Bluetooth link and the
motherboard's port, and a call it reports reaches the web system as one GET."""
import time

import pytest

from simuladores import dispositivos as d

CASOS = [
    # class, port, number as the device sends it, expected model in the session line
    pytest.param(d.Toptron, "COM7", "1133334444", "toptron", id="toptron-ftdi"),
    pytest.param(d.IcBox, "COM8", "33334444", "icbox", id="icbox-115200"),
    pytest.param(d.Modem, "COM9", "1133334444", "modem", id="modem"),
    pytest.param(d.DecodificadorFSK, "COM10", "1133334444", "auto", id="fsk"),
    pytest.param(d.Generico, "COM11", "33334444", "auto", id="generico"),
]


@pytest.mark.parametrize("classe,nome,numero,modelo", CASOS)
def test_bina_achada_entre_chamarizes_e_ligacao_vira_um_get(bancada, classe, nome, numero, modelo):
    chamarizes = bancada.chamarizes()
    bina = bancada.plugar(classe, nome)
    bancada.iniciar()

    linha = bancada.esperarEscuta(bina)
    assert f"modelo={modelo} " in linha, linha
    bina.ligar(numero)

    pedidos = bancada.web.esperarPedidos(1, prazo=15)
    assert [p.caminho for p in pedidos] == ["/alertas/ligacao/1133334444"]
    assert pedidos[0].cabecalhos.get("User-Agent") == "tocaviso/1.3.0"
    bancada.esperarLog("ok 200 http://127.0.0.1:")
    assert "LIGAÇÃO de 1133334444 (" in "\n".join(bancada.linhas())
    # The port that answered is remembered for the next start.
    cfg = bancada.esperarConfig(lambda c: c.get("ultima_porta") == nome)
    assert cfg.get("ultima_porta") == nome, cfg
    # Printers and Bluetooth links are never opened for probing; nothing was written to them.
    for c in chamarizes:
        assert c.recebido == b"", (c.nome, bytes(c.recebido))


def test_toptron_acerta_o_relogio_uma_vez(bancada):
    bancada.chamarizes()
    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.iniciar()
    bancada.esperarEscuta(bina)
    # The clock's last byte goes out just before that line; the simulator may not have read it yet.
    fim = time.monotonic() + 10
    while not bina.relogios and time.monotonic() < fim:
        time.sleep(0.02)
    assert len(bina.relogios) == 1, bina.relogios
    dia, mes, hora, minuto, segundo = bina.relogios[0]
    assert 1 <= dia <= 31 and 1 <= mes <= 12 and hora < 24 and minuto < 60 and segundo < 60


def test_modem_recebe_os_comandos_de_identificacao_de_chamadas(bancada):
    bancada.chamarizes()
    bina = bancada.plugar(d.Modem, "COM9")
    bancada.iniciar()
    bancada.esperarEscuta(bina)
    assert bina.comandos[-4:] == ["ATZ", "AT+VCID=1", "AT#CID=1", "AT+CLIP=1"], bina.comandos
    log = "\n".join(bancada.linhas())
    assert '[COM9] AT+CLIP=1 -> "\\r\\nOK\\r\\n"' in log


def test_icbox_so_responde_a_115200_e_a_sessao_fica_nessa_velocidade(bancada):
    bancada.chamarizes()
    bina = bancada.plugar(d.IcBox, "COM8")
    bancada.iniciar()
    linha = bancada.esperarEscuta(bina)
    assert "baud=115200" in linha, linha
    bancada.esperarLog("rastreador: COM8 respondeu como IcBox")
    assert bina.porta.velocidade() == 115200
    cfg = bancada.esperarConfig(lambda c: c.get("ultimo_baud") == 115200)
    assert (cfg.get("ultima_porta"), cfg.get("ultimo_baud")) == ("COM8", 115200), cfg


def test_decodificador_em_outra_velocidade_troca_de_velocidade_apos_lixo(bancada):
    # A decoder at 1200 while the session listens at 9600: the first call arrives unreadable, the
    # session moves to the next speed of its rotation (1200) and the next call gets through.
    bina = bancada.plugar(d.DecodificadorFSK, "COM10")
    bina.velocidades = {1200}
    bancada.iniciar()
    bancada.esperarEscuta(bina)
    bina.ligar("1133334444")
    bancada.esperarLog("[COM10] chegou lixo: tentando a velocidade 1200 na próxima ligação", prazo=10)
    assert bancada.web.pedidos == []
    # The next message arrives in two reads: the half frame waits in the parser for the rest.
    quadro = d.mensagemFSK("1133334444")
    antes = len(bancada.linhas())
    bina.enviar(quadro[:9])
    bancada.esperarLog(lambda l: l.startswith("[COM10] << "), desde=antes, prazo=10)
    bina.enviar(quadro[9:])
    pedidos = bancada.web.esperarPedidos(1, prazo=15)
    assert [p.caminho for p in pedidos] == ["/alertas/ligacao/1133334444"]


def test_porta_configurada_nao_sonda_e_nao_e_lembrada(bancada):
    # A port chosen by hand is opened as configured: no search, nothing saved back; the configured
    # model is asked once with its own harmless probe, which confirms it.
    bancada.chamarizes()
    bina = bancada.plugar(d.IcBox, "COM8")
    bancada.iniciar(porta="COM8", modelo="icbox", baud=115200)
    linha = bancada.esperarEscuta(bina)
    assert linha == "[COM8] monitorando: modelo=icbox baud=115200 confirmada=true", linha
    bina.ligar("1133334444")
    assert [p.caminho for p in bancada.web.esperarPedidos(1, prazo=15)] == ["/alertas/ligacao/1133334444"]
    assert bina.recebido.count(b"@CX") == 1
    assert "ultima_porta" not in bancada.config()


def test_porta_de_impressora_escolhida_e_so_escutada(bancada):
    # The shop chose a port that looks like a receipt printer: it is opened and listened to, and
    # nothing at all is written to it (no probe, no clock, no modem commands); a device that does
    # sit there is still heard.
    impressora = bancada.plugar(d.Impressora, "COM6")
    bancada.iniciar(porta="COM6")
    linha = bancada.esperarEscuta(impressora)
    assert linha == "[COM6] monitorando: modelo=auto baud=9600 confirmada=false", linha
    impressora.enviar(b"Chamada 1133334444 em 15/03 14:12\r\n")
    assert [p.caminho for p in bancada.web.esperarPedidos(1, prazo=15)] == ["/alertas/ligacao/1133334444"]
    assert impressora.recebido == b"", bytes(impressora.recebido)
    assert "ultima_porta" not in bancada.config()
