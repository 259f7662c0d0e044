"""Calls that come without the caller's number, on Wine's desktop, read as a screen reader reads
them: each is a row of the call list ("Número privado", "Número não identificado") and the status
scene's last call, with no alert sent; the same frame again is a repeat, another one is not. Five in a
row raise one notice and one balloon about the line's caller ID, which the status scene shows while
it holds; a call with a number ends it."""
import time

from simuladores import dispositivos as d
from simuladores import leitor

LISTA, SITUACAO = 2, 1
SEM_AVISO = "sem aviso: a bina não mandou o número"
SEM_IDENTIFICACAO = ("A bina está recebendo ligações sem o número de quem liga. Peça à operadora para "
                     "conferir o serviço de identificação de chamadas desta linha.")


def privada(data):
    """A modem's caller-ID message in hex: a withheld caller ("P"), dated `data`."""
    return b"\r\nRING\r\n\r\nMESG = " + d.mensagemFSK("P", data=data).hex().upper().encode() + b"\r\n"


INDISPONIVEL = b"\r\nRING\r\n\r\nDATE = 0315\r\nTIME = 1412\r\nNMBR = O\r\n\r\nRING\r\n"


def semNumero(b, bina, quadro, quem="número privado"):
    """Sends a frame without a number and waits for its call line in the log."""
    antes = len(b.linhas())
    bina.enviar(quadro)
    b.esperarLog(lambda l: l.startswith(f"LIGAÇÃO de {quem} (modem) — {SEM_AVISO}"), desde=antes, prazo=20)


def ligacoes(b):
    return sum(l.startswith("LIGAÇÃO de") for l in b.linhas())


def situacao(b):
    b.escolherNoMenu(SITUACAO)
    lida = leitor.lerCena(b, nome="Tocaviso está ligado")
    assert lida, "a cena da situação não abriu"
    b.fecharCena()
    return lida.nomes("statictext")


def test_ligacoes_sem_numero_listadas_e_a_bina_sem_identificacao(escritorio):
    b = escritorio
    bina = b.plugar(d.Modem, "COM3")
    b.configurar(ddd="11")
    b.iniciarNaMesa()
    b.esperarEscuta(bina, prazo=60)
    b.esperarLog(lambda l: l.startswith("[COM3] monitorando:") and "confirmada=true" in l, prazo=60)

    semNumero(b, bina, privada("03151412"))
    # The same frame again is that call repeated; another minute, or another reason, another call.
    bina.enviar(privada("03151412"))
    semNumero(b, bina, privada("03151413"))
    semNumero(b, bina, INDISPONIVEL, "número não identificado")
    time.sleep(1)
    assert ligacoes(b) == 3, b.prefixo.log()
    assert b.web.esperarPedidos(0) == [], "nenhum GET: o endereço precisa do número"

    b.escolherNoMenu(LISTA)
    lida = leitor.esperarLeitura(b, lambda l: len(l.nomes("listitem")) == 3, nome="Últimas ligações")
    quando = {leitor.quando(m) for m in leitor.momentos(b, "número não identificado")}
    itens = lida.nomes("listitem")
    assert any(itens[0] == f"Número não identificado, {q}, {SEM_AVISO}" for q in quando), itens
    assert [i.split(",")[0] for i in itens] == ["Número não identificado", "Número privado",
                                               "Número privado"], itens
    assert all(i.endswith(SEM_AVISO) for i in itens), itens
    # Nothing to send again.
    assert "Reenviar" not in lida.nomes("pushbutton"), lida
    b.fecharCena()
    ultima = [t for t in situacao(b) if t.startswith("Última ligação")]
    assert len(ultima) == 1 and ultima[0].startswith("Última ligação: Número não identificado, às ") \
        and ultima[0].endswith(f" — {SEM_AVISO}"), ultima

    # Two more make five in a row: one notice, one balloon; a sixth says nothing more.
    semNumero(b, bina, privada("03151414"))
    semNumero(b, bina, privada("03151415"))
    aviso = leitor.esperarLeitura(b, lambda l: SEM_IDENTIFICACAO in l.nomes("statictext"), prazo=30)
    assert aviso.titulo == "Tocaviso", aviso
    b.esperarLog(lambda l: l.endswith(f"aviso na bandeja: {SEM_IDENTIFICACAO}"), prazo=20)
    b.fecharCena()
    semNumero(b, bina, privada("03151416"))
    time.sleep(6)  # past the tray's next look
    assert sum(SEM_IDENTIFICACAO in l for l in b.linhas()) == 2, "um aviso e um balão, uma vez só"
    assert SEM_IDENTIFICACAO in situacao(b)

    # A call with a number: the caller ID works again, and the status scene says nothing of it.
    antes = len(b.linhas())
    bina.ligar("1133334444")
    b.esperarLog(lambda l: l.startswith("LIGAÇÃO de 1133334444 (modem)"), desde=antes, prazo=20)
    b.web.esperarPedidos(1)
    assert SEM_IDENTIFICACAO not in situacao(b)
