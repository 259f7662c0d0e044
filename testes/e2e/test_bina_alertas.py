"""What the web system sees for calls from a Toptron found automatically: one GET per call, repeats
within 15 seconds dropped, server errors retried, client errors not; and the test alert of the
command line with its exit status."""
import re
import time

import pytest

from simuladores import dispositivos as d
from simuladores.servidor import SistemaWeb


@pytest.fixture(scope="module")
def toptron(maquina):
    maquina.chamarizes()
    bina = maquina.plugar(d.Toptron, "COM7")
    maquina.iniciar()
    maquina.esperarEscuta(bina)
    yield maquina, bina
    maquina.limpar()


@pytest.fixture
def ligacao(toptron):
    bancada, bina = toptron
    bancada.web.limpar()
    return bancada, bina


def caminhos(pedidos):
    return [p.caminho for p in pedidos]


def test_repeticao_em_menos_de_15s_da_um_alerta_e_outro_numero_da_outro(ligacao):
    bancada, bina = ligacao
    bina.ligar("1133330001")
    bancada.web.esperarPedidos(1, prazo=15)
    bina.ligar("1133330001", linha="2")
    bina.ligar("1133330002")
    # Calls are dispatched in the order they arrive: once the second number is logged, the repeat
    # before it was either alerted (a second line for it) or dropped.
    bancada.esperarLog("LIGAÇÃO de 1133330002 (toptron linha 1)", prazo=15)
    log = bancada.linhas()
    assert log.count("LIGAÇÃO de 1133330001 (toptron linha 1)") == 1, log
    assert not any(l.startswith("LIGAÇÃO de 1133330001 (toptron linha 2)") for l in log), log
    pedidos = bancada.web.esperarPedidos(2, prazo=15)
    assert sorted(caminhos(pedidos)) == ["/alertas/ligacao/1133330001", "/alertas/ligacao/1133330002"], pedidos


def test_503_e_depois_200_da_dois_pedidos_com_espera_de_2s(ligacao):
    bancada, bina = ligacao
    bancada.web.limpar(roteiro=[503])
    bina.ligar("1133330003")
    pedidos = bancada.web.esperarPedidos(2, prazo=20)
    assert caminhos(pedidos) == ["/alertas/ligacao/1133330003"] * 2
    intervalo = pedidos[1].quando - pedidos[0].quando
    assert 1.8 <= intervalo <= 4.0, intervalo
    url = bancada.web.modeloURL.replace("{numero}", "1133330003")
    # The line comes when the attempts for this call are over: no third one can follow.
    bancada.esperarLog(f"ok 200 {url} — resposta do sistema: <html> <body> Cliente: Fulano de Tal </body> </html>")
    assert len(bancada.web.pedidos) == 2


def test_404_falha_sem_nova_tentativa(ligacao):
    bancada, bina = ligacao
    bancada.web.limpar(roteiro=[404])
    bina.ligar("1133330004")
    url = bancada.web.modeloURL.replace("{numero}", "1133330004")
    # Logged once the attempts for this call are over: a retry would have come before it.
    bancada.esperarLog(f"ERRO ao avisar ligação de 1133330004: HTTP 404 em {url}", prazo=15)
    assert caminhos(bancada.web.pedidos) == ["/alertas/ligacao/1133330004"]


def test_testar_sai_com_0_no_sucesso_e_1_na_falha(ligacao):
    bancada, _ = ligacao
    # The test alert runs beside the resident copy, without de-duplication.
    r = bancada.executar("--testar", "33330005")
    assert r.returncode == 0
    assert caminhos(bancada.web.pedidos) == ["/alertas/ligacao/1133330005"]
    assert bancada.web.pedidos[0].cabecalhos.get("User-Agent") == "tocaviso/1.3.0"
    url = bancada.web.modeloURL.replace("{numero}", "1133330005")
    # Run from a console the result is told there too: the HTTP status and the time taken.
    saida = r.stdout.decode("utf-8").splitlines()
    assert saida[0].startswith(f"ok 200 {url} — resposta do sistema:"), saida
    assert re.fullmatch(r"teste: aviso entregue em \d+,\d\d s", saida[-1]), saida

    bancada.web.limpar(roteiro=[404])
    r = bancada.executar("--testar", "33330005")
    assert r.returncode == 1
    bancada.esperarLog(f"ERRO: HTTP 404 em {url}")
    saida = r.stdout.decode("utf-8").splitlines()
    assert saida[0] == f"ERRO: HTTP 404 em {url}", saida
    assert re.fullmatch(r"teste: o aviso não chegou ao sistema \(\d+,\d\d s\)", saida[-1]), saida

    # A text that is not a phone number fails before any network access.
    bancada.web.limpar()
    r = bancada.executar("--testar", "123")
    assert r.returncode == 1
    bancada.esperarLog("ERRO: teste precisa de um número válido e do tenant configurado")
    assert r.stdout == "ERRO: teste precisa de um número válido e do tenant configurado\n".encode()
    assert bancada.web.pedidos == []


def test_certificado_que_nao_e_confiavel_falha_sem_mandar_o_pedido(ligacao):
    # The certificate checks stay on: a self-signed server never sees the request.
    bancada, _ = ligacao
    falso = SistemaWeb(tls=True).iniciar()
    try:
        bancada.configurar(url=falso.modeloURL)
        r = bancada.executar("--testar", "33330006")
        assert r.returncode == 1
        url = falso.modeloURL.replace("{numero}", "1133330006")
        bancada.esperarLog(f"ERRO: GET {url}")
        assert falso.pedidos == []
    finally:
        falso.parar()
        bancada.configurar()
