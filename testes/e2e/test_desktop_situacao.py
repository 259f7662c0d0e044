"""The status scene on Wine's desktop follows the state while it is open: the same window changes in
place when the device is unplugged, and when a call confirms a port that no device had answered on."""
import re
import time

from simuladores import dispositivos as d
from simuladores import leitor
from simuladores.bancada import Vigia

ALTURA = 760
SITUACAO = 1  # the menu's first entry


def parametros(b, situacao, ultima="", ativa=False, marca=""):
    """The preview tool's data for the status scene; it names the system the alerts go to, the
    bench's."""
    param = [f"endereco={b.enderecoDoSistema}", f"situacao={situacao}"]
    if ultima:
        # The last call's line links to the call list, which the program keeps.
        param += [f"ultima={ultima}", "lista=1"]
    if ativa:
        param.append("ativa=1")
    if marca:
        param.append(f"marca={marca}")
    return param


def cenaDaSituacao(b, *args, **kw):
    return b.cenaEsperada("sobre", ALTURA, param=parametros(b, *args, **kw))


def abrirSituacao(b, esperada, nome):
    """Opens the status scene from the menu; its corner and its one window's X id."""
    b.escolherNoMenu(SITUACAO)
    x, y = b.esperarCena(esperada, nome)
    janelas = b.janelasDeCena()
    assert [j[1:] for j in janelas] == [(esperada.w, esperada.h)], janelas
    return x, y, janelas[0][0]


def lidaDaSituacao(b, situacao, ultima=""):
    """The status scene as a screen reader reads it, once its lines say these texts: the device
    line, the address, the last call's line when there is one (its mark's meaning in words)."""
    linhas = [situacao, f"Avisa o sistema {b.enderecoDoSistema}"]
    if ultima:
        linhas.append(f"Última ligação: {ultima}")
    return leitor.esperarLeitura(b, lambda l: l.nomes("statictext")[2:2 + len(linhas)] == linhas,
                                 nome="Tocaviso está ligado")


def mesmaJanela(vigia, janela):
    assert vigia.vistas, "a janela não foi olhada"
    outras = [v for v in vigia.vistas if v != [janela]]
    assert not outras, f"a cena fechou ou abriu outra janela: {outras[:5]} (de {len(vigia.vistas)} olhadas)"


def test_bina_retirada_com_a_situacao_aberta_muda_a_mesma_janela(escritorio):
    b = escritorio
    bina = b.plugar(d.Toptron, "COM7")
    b.configurar()
    b.iniciarNaMesa()
    b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=60)
    conectada = cenaDaSituacao(b, "A bina está conectada na COM7 (Toptron) e pronta para avisar.", ativa=True)
    nada = "Não achei a bina. Confira se o cabo USB está ligado no computador."
    semBina = cenaDaSituacao(b, nada)
    x, y, janela = abrirSituacao(b, conectada, "situacao-conectada")
    lidaDaSituacao(b, "A bina está conectada na COM7 (Toptron) e pronta para avisar.")

    with Vigia(b) as vigia:
        bina.remover()  # the USB cable pulled: the port goes from the system's list too
        b.esperarLog("nenhuma porta serial encontrada", prazo=60)
        b.esperarCena(semBina, "situacao-bina-retirada", em=(x, y))
        lidaDaSituacao(b, nada)
    mesmaJanela(vigia, janela)

    # The buttons still answer, at their places in the scene as it is now.
    ax, ay = b.area("sobre", ALTURA, "ok", param=parametros(b, nada))
    b.tela.clicar(x + ax, y + ay)
    b.semCena()


def test_porta_configurada_calada_fica_esperando_e_a_primeira_ligacao_a_confirma(escritorio):
    b = escritorio
    # A unit whose firmware ignores the identification probe, on the port written in the settings.
    bina = b.plugar(d.Toptron, "COM7", responde=False)
    b.configurar(porta="COM7", modelo="toptron", ddd="11")
    b.iniciarNaMesa()
    linha = b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=60)
    assert linha == "[COM7] monitorando: modelo=toptron baud=19200 confirmada=false", linha
    assert bina.recebido.count(b"h") >= 1  # the probe was sent, once, and nothing answered it
    esperando = cenaDaSituacao(b, "A porta COM7 está aberta, mas a bina ainda não deu sinal. Se ela estiver em "
                                  "outra porta, escolha a porta no ícone perto do relógio.")
    x, y, janela = abrirSituacao(b, esperando, "situacao-porta-esperando")

    with Vigia(b) as vigia:
        bina.ligar("1133337777")
        pedidos = b.web.esperarPedidos(1, prazo=30)
        assert [p.caminho for p in pedidos] == ["/alertas/ligacao/1133337777"]
        cru = b.esperarLog(lambda l: "LIGAÇÃO de 1133337777" in l)
        hora = re.match(r"\d{4}/\d\d/\d\d (\d\d:\d\d)", next(
            l for l in b.prefixo.log().splitlines() if "LIGAÇÃO de 1133337777" in l)).group(1)
        assert cru
        b.esperarLog(lambda l: l.startswith("ok 200 ") and "1133337777" in l)
        # A line more than before: the card grows downwards, its top where it was.
        confirmada = cenaDaSituacao(b, "A bina está conectada na COM7 (Toptron) e pronta para avisar.",
                                    ultima=f"11 3333-7777, às {hora} — aviso entregue", ativa=True,
                                    marca="escudo")
        b.esperarCena(confirmada, "situacao-confirmada-pela-ligacao", em=(x, y))
        lidaDaSituacao(b, "A bina está conectada na COM7 (Toptron) e pronta para avisar.",
                       f"11 3333-7777, às {hora} — aviso entregue")
    mesmaJanela(vigia, janela)
    assert esperando.h < confirmada.h == b.janelasDeCena()[0][2], (esperando.h, confirmada.h, b.janelasDeCena())
    assert bina.recebido.count(b"h") == 1
    # A configured port is not remembered.
    assert "ultima_porta" not in b.config()
    b.tela.teclas("Escape")
    b.semCena()
