"""An alert that does not reach the web system, on Wine's desktop: the tray shows the attention icon
and one balloon, the tooltip and the status scene say the alert failed and why; the balloon goes
once a later alert is delivered."""
import os
import re
import subprocess
import time

from simuladores import dispositivos as d
from simuladores import leitor
from simuladores.bancada import pastaTelas
from simuladores.imagem import lerPng

ALTURA = 760
SITUACAO_COM7 = "A bina está conectada na COM7 (Toptron) e pronta para avisar."
MOTIVO = "sem conexão com a internet ou com o sistema"


def ampliada(img, k=3):
    """The image k times larger, each pixel a k×k block: tesseract misses the balloon's small type."""
    from simuladores.imagem import Imagem
    linhas = bytearray()
    for y in range(img.h):
        linha = bytearray()
        for x in range(img.w):
            linha += bytes(img.pixel(x, y)) * k
        linhas += bytes(linha) * k
    return Imagem(img.w * k, img.h * k, bytes(linhas))


def ler(caminho, *opcoes):
    """The text tesseract reads in a screenshot, in Portuguese, on one line. One thread: with every
    core busy (the whole suite at once) its threads waiting on each other made one read of a small
    crop take most of a test's time limit."""
    r = subprocess.run(["tesseract", caminho, "stdout", "-l", "por", *opcoes], check=True, timeout=120,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                       env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return " ".join(r.stdout.split())


def lerBalao(b, nome):
    """The text of the balloon area above the notification area, read now; the crop is saved."""
    tela = b.tela.capturar()
    # The balloon that names the caller is some 610 px wide and 60 high, just above the taskbar;
    # read as one block of lines (tesseract's page analysis finds nothing in a wider crop).
    recorte = tela.recorte(tela.w - 900, tela.h - 160, 900, 120)
    recorte.gravarPng(os.path.join(pastaTelas(), f"{nome}.png"))
    caminho = os.path.join(pastaTelas(), f"{nome}-ampliado.png")
    ampliada(recorte).gravarPng(caminho)
    return ler(caminho, "--psm", "6")


def balaoNaTela(b):
    """Whether a balloon stands above the notification area: its light box over the dark desktop."""
    tela = b.tela.capturar()
    claros = 0
    for x in range(tela.w - 900, tela.w - 80, 4):
        for y in range(tela.h - 160, tela.h - 44, 4):
            claros += min(tela.pixel(x, y)) > 200
    return claros > 100


def esperarBalao(b, prazo=20.0):
    """Waits until a balloon is up; whether it came in time. The screen is looked at, not read:
    reading a crop takes longer than the balloon takes to show."""
    fim = time.monotonic() + prazo
    while not balaoNaTela(b):
        if time.monotonic() >= fim:
            return False
        time.sleep(0.2)
    return True


def lerBalaoAte(b, nome, pronto, prazo=10.0):
    """Reads the balloon until `pronto(texto)` or the time is over; at least twice, so one slow read
    never decides alone."""
    fim = time.monotonic() + prazo
    lido, leituras = "", 0
    while not pronto(lido) and (time.monotonic() < fim or leituras < 2):
        lido = lerBalao(b, nome)
        leituras += 1
    return lido


def atencao(tela, x, y):
    """Whether the tray icon around (x, y) is the attention one: its badge is greyed (the usual one
    is vivid all over but for its white handset), darker than the taskbar's grey."""
    cinzas = 0
    for xx in range(x - 12, x + 7):
        for yy in range(y - 9, y + 9):
            p = tela.pixel(xx, yy)
            cinzas += max(p) - min(p) < 24 and max(p) < 185
    return cinzas > 40


def test_aviso_que_nao_chega_aparece_como_falho(escritorio):
    b = escritorio
    bina = b.plugar(d.Toptron, "COM7")
    # Nothing listens on port 9 of this machine: each attempt is refused at once.
    b.configurar(ddd="11", url="http://127.0.0.1:9/alertas/{numero}")
    b.iniciarNaMesa()
    b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=60)
    # Confirmed and no alert yet: the usual icon.
    x, y = b.icone()
    tela = b.tela.capturar()
    tela.recorte(x - 40, y - 20, 60, 30).gravarPng(os.path.join(pastaTelas(), "icone-normal.png"))
    assert not atencao(tela, x, y)

    time.sleep(0.5)
    bina.ligar("1133336666")
    cru = b.esperarLog(lambda l: "LIGAÇÃO de 1133336666" in l)
    assert cru
    linha = [l for l in b.prefixo.log().splitlines() if "LIGAÇÃO de 1133336666" in l][0]
    hora = re.match(r"\d{4}/\d\d/\d\d (\d\d:\d\d)", linha).group(1)
    b.esperarLog(lambda l: l.startswith("ERRO ao avisar ligação de 1133336666:"), prazo=60)
    # Before: "O último aviso não chegou ao sistema: ..." named nobody.
    b.esperarLog(lambda l: l.endswith("aviso na bandeja: O aviso da ligação de 11 3333-6666 não chegou ao "
                                      f"sistema da loja: {MOTIVO}"))

    # The balloon, read off the screen once it is up.
    assert esperarBalao(b), "o balão não apareceu"
    lido = lerBalaoAte(b, "balao-aviso", lambda t: "chegou" in t)
    assert "não chegou ao sistema" in lido, lido
    assert "3333-6666" in lido, lido

    # The attention icon, and the tooltip that says why.
    x, y = b.icone()
    tela = b.tela.capturar()
    tela.recorte(x - 40, y - 20, 60, 30).gravarPng(os.path.join(pastaTelas(), "icone-atencao.png"))
    assert atencao(tela, x, y)
    # The balloon may still be up beside the tooltip and look like it to the bench: what counts is
    # the tooltip's text on the screenshot the hover took, read until it shows.
    lido = ""
    fim = time.monotonic() + 30
    # The whole text is pinned by the native tooltip tests; OCR reads "ao" as "zo" at times here.
    while time.monotonic() < fim and "Tocaviso — o último aviso não chegou" not in lido:
        assert b.dica("dica-aviso-falhou"), "a dica não apareceu"
        tela = lerPng(os.path.join(pastaTelas(), "dica-aviso-falhou.png"))
        caminho = os.path.join(pastaTelas(), "dica-aviso-falhou-ampliada.png")
        ampliada(tela.recorte(tela.w - 640, tela.h - 120, 640, 120)).gravarPng(caminho)
        # The tooltip may stand over the balloon: read as one block of lines.
        lido = ler(caminho, "--psm", "6")
    assert "Tocaviso — o último aviso não chegou" in lido, lido

    # The status scene: the device line and the last-call line, each true on its own; the
    # headline and the system's line say the alerts are not getting through (before: "Tocaviso
    # está ligado" over a green check).
    b.escolherNoMenu(1)
    param = ["endereco=127.0.0.1:9", f"situacao={SITUACAO_COM7}",
             f"ultima=11 3333-6666, às {hora} — o aviso não chegou ao sistema ({MOTIVO})",
             "ativa=1", "marca=aviso", "lista=1", "falhou=1", "reenviar=1"]
    x, y = b.esperarCena(b.cenaEsperada("sobre", ALTURA, param=param), "sobre-aviso-falhou")
    # Read out, the failed alert's mark says it in words.
    lida = leitor.lerCena(b, nome="O último aviso não chegou ao sistema")
    assert lida.nomes("statictext")[2:5] == [
        SITUACAO_COM7, "Avisa o sistema 127.0.0.1:9",
        f"Última ligação: 11 3333-6666, às {hora} — o aviso não chegou ao sistema ({MOTIVO})"], lida
    ax, ay = b.area("sobre", ALTURA, "ok", param=param)
    b.tela.clicar(x + ax, y + ay)
    b.semCena()
    # The same failure again raises no second balloon.
    bina.ligar("1144447777")
    b.esperarLog(lambda l: l.startswith("ERRO ao avisar ligação de 1144447777:"), prazo=60)
    time.sleep(1)
    assert sum("aviso na bandeja:" in l for l in b.prefixo.log().splitlines()) == 1


def comOSistemaRecusando(b):
    """The program listening on a Toptron bina, with the web system refusing every attempt of the
    next call (the ones after it are answered)."""
    bina = b.plugar(d.Toptron, "COM7")
    b.configurar(ddd="11")
    b.iniciarNaMesa()
    b.esperarEscuta(bina, prazo=60)
    b.icone()
    with b.web._cv:
        b.web.roteiro = [500, 500, 500]
    return bina


def test_balao_da_falha_some_quando_um_aviso_seguinte_chega(escritorio):
    b = escritorio
    bina = comOSistemaRecusando(b)
    bina.ligar("1133336666")
    b.esperarLog(lambda l: l.endswith("aviso na bandeja: O aviso da ligação de 11 3333-6666 não chegou ao "
                                      "sistema da loja: o sistema respondeu com erro 500"), prazo=60)
    assert esperarBalao(b, prazo=10), "o balão não apareceu"
    visto = time.monotonic()
    lido = lerBalaoAte(b, "balao-antes-da-entrega", lambda t: "chegou" in t)
    assert "não chegou" in lido, lido  # OCR reads "ao" as "zo" at times here

    # The next call reaches the system: the balloon saying otherwise goes, long before its own 15 s.
    antes = len(b.linhas())
    bina.ligar("1144447777")
    b.esperarLog(lambda l: l.startswith("ok 200") and "1144447777" in l, desde=antes, prazo=20)
    lido = lerBalao(b, "balao-depois-da-entrega")
    while "chegou" in lido and time.monotonic() < visto + 12:
        lido = lerBalao(b, "balao-depois-da-entrega")
    assert "chegou" not in lido, lido
    assert time.monotonic() < visto + 15, "o balão podia ter sumido sozinho"


def test_situacao_com_o_aviso_falho_reenvia_pela_linha_da_ultima_ligacao(escritorio):
    b = escritorio
    bina = comOSistemaRecusando(b)  # the resend gets 200
    bina.ligar("1133332222")
    b.esperarLog(lambda l: "LIGAÇÃO de 1133332222" in l)
    linha = [l for l in b.prefixo.log().splitlines() if "LIGAÇÃO de 1133332222" in l][0]
    hora = re.match(r"\d{4}/\d\d/\d\d (\d\d:\d\d)", linha).group(1)
    b.esperarLog(lambda l: l.endswith("aviso na bandeja: O aviso da ligação de 11 3333-2222 não chegou ao "
                                      "sistema da loja: o sistema respondeu com erro 500"), prazo=60)
    b.escolherNoMenu(1)
    endereco = b.enderecoDoSistema
    param = [f"endereco={endereco}", f"situacao={SITUACAO_COM7}",
             f"ultima=11 3333-2222, às {hora} — o aviso não chegou ao sistema (o sistema respondeu com erro 500)",
             "ativa=1", "marca=aviso", "lista=1", "falhou=1", "reenviar=1"]
    x, y = b.esperarCena(b.cenaEsperada("sobre", ALTURA, param=param), "sobre-reenviar")
    lida = leitor.lerCena(b, nome="O último aviso não chegou ao sistema")
    assert lida.nomes("link")[:3] == ["Enviar um aviso de teste", "Reenviar", "Ver as últimas ligações"], lida
    antes = len(b.linhas())
    ax, ay = b.area("sobre", ALTURA, "reenviar", param=param)
    b.tela.clicar(x + ax, y + ay)
    b.tela.xdotool("mousemove", 5, 5)
    b.esperarLog(lambda l: l.startswith("ok 200") and "1133332222" in l, desde=antes, prazo=20)
    # The scene comes back and tells the alert went through: no failure left to show.
    entregue = [f"endereco={endereco}", f"situacao={SITUACAO_COM7}",
                f"ultima=11 3333-2222, às {hora} — aviso entregue", "ativa=1", "marca=escudo", "lista=1"]
    b.esperarCena(b.cenaEsperada("sobre", ALTURA, param=entregue), "sobre-reenviado")
