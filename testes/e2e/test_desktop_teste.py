"""The test alert from the tray on Wine's desktop, read as a screen reader reads it: the scene says it
is sending while the alert goes through its retries, then that it was delivered with the system's
answer; a second test right after (inside the calls' repeat window) is sent too and, refused, says
why in a failed call's words. Neither test is a call: no list entry, no last call."""
import json
import time

from simuladores import leitor

# No port found: four entries, a separator, the header, the automatic choice, a separator, and then
# the test alert.
TESTE = 9
NUMERO = "5100000000"


def textos(lida):
    return lida.nomes("statictext")


def test_aviso_de_teste_entregue_e_recusado_lido_na_cena(escritorio):
    b = escritorio
    b.configurar(ddd="51")
    b.iniciarNaMesa()
    b.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), prazo=60)
    b.icone()

    # Two server errors: the test waits its two retries (2 s, then 5 s) as the command-line test
    # does, and the scene says it is sending meanwhile.
    with b.web._cv:
        b.web.roteiro = [500, 500]
    b.escolherNoMenu(TESTE)
    enviando = leitor.lerCena(b, nome="Enviando um aviso de teste…", prazo=20)
    assert enviando, "a cena não disse que estava enviando"
    # The system the alerts really go to: the bench's web system, by the address template.
    sistema = b.web.modeloURL.split("//")[1].split("/")[0]
    assert f"Estou mandando o número de teste 51 0000-0000 para o sistema {sistema}. Pode levar " \
           "alguns segundos." in textos(enviando), enviando
    entregue = leitor.esperarLeitura(b, lambda l: l.titulo == "O aviso de teste chegou ao sistema",
                                     prazo=40)
    assert "Resposta do sistema: <html> <body> Cliente: Fulano de Tal </body> </html>" in textos(entregue), \
        entregue
    pedidos = b.web.esperarPedidos(3)
    assert [p.caminho for p in pedidos] == [f"/alertas/ligacao/{NUMERO}"] * 3, pedidos
    b.fecharCena()

    # A second test within 15 s: no repeat window for it. Refused, it says why as a failed call does.
    with b.web._cv:
        b.web.roteiro = [404]
    b.escolherNoMenu(TESTE)
    recusado = leitor.esperarLeitura(b, lambda l: l.titulo == "O aviso de teste não chegou ao sistema",
                                     prazo=40)
    assert "O aviso não chegou ao sistema (o sistema respondeu com erro 404)." in textos(recusado), recusado
    assert "Enviar de novo" in recusado.nomes("pushbutton"), recusado
    assert len(b.web.esperarPedidos(4)) == 4
    b.fecharCena()

    # Not calls: the log has no call line, the list no entry, the status scene no last call.
    log = b.prefixo.log()
    assert "LIGAÇÃO" not in log, log
    assert log.count(f"TESTE: enviando um aviso de teste para {NUMERO}") == 2, log
    assert f"ERRO no aviso de teste para {NUMERO}: HTTP 404 em" in log, log
    lista = b.prefixo.pastaDados / "ligacoes.json"
    assert not lista.exists() or json.loads(lista.read_text(encoding="utf-8"))["ligacoes"] == []
    b.escolherNoMenu(1)
    situacao = leitor.lerCena(b, nome="Tocaviso está ligado")
    assert situacao and not any(t.startswith("Última ligação") for t in textos(situacao)), situacao
    # The status scene offers the test on the system's line.
    assert "Enviar um aviso de teste" in situacao.nomes("link"), situacao
    b.fecharCena()
