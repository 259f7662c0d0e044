"""The call list on Wine's desktop, read as a person reads it (tesseract with its Portuguese data):
three calls with the web system refusing the second, the list from the tray menu, the same list
after a restart, a resend once the system answers again, a number copied by choosing its row; a
resend with the list open in the same run; a long list and a small screen; and a history file that
decodes after kills at random moments."""
import datetime
import json
import random
import re
import subprocess
import tempfile
import time

from simuladores import dispositivos as d
from simuladores import leitor
from simuladores.bancada import gravarTela
from simuladores.imagem import Imagem, lerXwd
from simuladores.wine import PrefixoWine

LISTA = 2  # the menu's second entry
LARGURA = 540  # the scene window at the desktop's 96 DPI


def mesa(b):
    return b.prefixo.MESA


def cinza(r, g, bb):
    return (r * 299 + g * 587 + bb * 114) // 1000


def semCor(r, g, bb):
    """White text on the button's gradient: the gradient's weakest channel is dark everywhere,
    while its luminance is close to the text's; uncoloured pixels stay grey."""
    maior, menor = max(r, g, bb), min(r, g, bb)
    return menor if maior - menor > 80 else cinza(r, g, bb)


def lerCena(b, tela=None):
    """The text of the scene window centred on the desktop (on the screen now, or on a screenshot
    taken before), with each word's centre on the screen: the window's column cut out, turned
    grey, negated (dark text on light, as tesseract wants) and doubled in size. The words also come
    from a second reading made for the coloured button."""
    w, h = mesa(b)
    x0 = (w - LARGURA) // 2
    tela = tela or b.tela.capturar()
    recorte = tela.recorte(x0, 0, LARGURA, h)
    linhas, palavras, _ = lerRecorte(recorte, x0, h, cinza)
    _, doBotao, _ = lerRecorte(recorte, x0, h, semCor)
    return linhas, palavras + doBotao, tela


def lerRecorte(recorte, x0, h, tom):
    linhas = bytearray()
    for y in range(h):
        linha = bytearray()
        base = y * LARGURA * 3
        for x in range(LARGURA):
            r, g, bb = recorte.rgb[base + 3 * x:base + 3 * x + 3]
            v = 255 - tom(r, g, bb)
            linha += bytes((v, v, v)) * 2
        linhas += linha * 2
    with tempfile.TemporaryDirectory() as pasta:
        Imagem(2 * LARGURA, 2 * h, bytes(linhas)).gravarPng(f"{pasta}/cena.png")
        subprocess.run(["tesseract", f"{pasta}/cena.png", f"{pasta}/cena", "-l", "por", "tsv"], check=True,
                       timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tsv = open(f"{pasta}/cena.tsv", encoding="utf-8").read().splitlines()
    palavras, porLinha = [], {}
    for linha in tsv[1:]:
        c = linha.split("\t")
        if len(c) < 12 or not c[11].strip():
            continue
        chave = (int(c[2]), int(c[3]), int(c[4]))
        x, y, ww, hh = (int(v) for v in c[6:10])
        palavras.append((c[11], x0 + (x + ww // 2) // 2, (y + hh // 2) // 2))
        porLinha.setdefault(chave, []).append(c[11])
    return [" ".join(p) for p in porLinha.values()], palavras, None


def esperarLeitura(b, teste, nome, prazo=40.0):
    """Reads the scene until `teste(linhas)` holds; saves the screenshot as `nome`.png."""
    fim = time.monotonic() + prazo
    while True:
        linhas, palavras, tela = lerCena(b)
        if teste(linhas):
            gravarTela(tela, nome)
            return linhas, palavras
        if time.monotonic() >= fim:
            gravarTela(tela, nome + "-falhou")
            raise AssertionError(f"{nome}: {linhas}")
        time.sleep(0.3)


def comoNaTela(numero):
    """How a row shows the number's last eight digits ("3333-0002"), as a pattern: the calls here
    differ in their last digits, and OCR now and then misreads one of the first four on a row lit
    up by the selection (a 3 read as 5)."""
    return re.compile(r"\d{4}-" + numero[-4:])


def linhaCom(linhas, numero):
    alvo = comoNaTela(numero)
    for i, l in enumerate(linhas):
        if alvo.search(l.replace(" ", "")):
            return i
    return -1


def listaCom(numeros):
    """The rows' first lines hold these numbers (as "11 3333-0003"), newest first."""
    def teste(linhas):
        pos = [linhaCom(linhas, n) for n in numeros]
        return "Últimas ligações" in " ".join(linhas) and all(p >= 0 for p in pos) and pos == sorted(pos)
    return teste


def linhaDe(linhas, numero):
    i = linhaCom(linhas, numero)
    return " ".join(linhas[i:i + 3])


def palavra(palavras, texto, perto=None):
    # White on the button's gradient, a word may come with stray marks around it.
    achadas = [(x, y) for t, x, y in palavras if texto.lower() in t.lower()]
    assert achadas, (texto, palavras)
    if perto is None:
        return achadas[0]
    return min(achadas, key=lambda p: abs(p[1] - perto[1]))


def numeroNaTela(palavras, numero):
    alvo = comoNaTela(numero)
    for t, x, y in palavras:
        if alvo.search(t):
            return x, y
    raise AssertionError((numero, palavras))


def abrirLista(b):
    b.escolherNoMenu(LISTA)
    # Xvfb has no window manager: keys go to the window under the pointer.
    w, h = mesa(b)
    time.sleep(0.5)
    b.tela.xdotool("mousemove", w // 2, 40)


def ligarAteChegar(b, bina, numero):
    """Calls until the program logs the call: under a loaded machine the simulated line sometimes
    loses a byte of a frame, which the program then rightly lists as a call without a number."""
    for _ in range(3):
        antes = len(b.linhas())
        bina.ligar(numero)
        try:
            linha = b.esperarLog(lambda l: l.startswith(f"LIGAÇÃO de {numero}") or l.startswith("ignorado:"),
                                 desde=antes, prazo=10)
        except AssertionError:
            linha = ""  # a frame that lost its first byte is no call at all
        if linha.startswith("LIGAÇÃO"):
            return
        time.sleep(16)  # past the repeat window, so the next try is no repeat of the garbled one
    raise AssertionError(f"a ligação de {numero} não chegou inteira")


def reenviarAteEntregue(b, numeros, numero, palavras, nome):
    """Clicks the "Reenviar" of `numero`'s row (read in `palavras`), which the system now answers,
    and reads the list still open until that row says "aviso entregue"; its lines and words."""
    pedidos = len(b.web.esperarPedidos(0))
    x, y = palavra(palavras, "reenviar", perto=numeroNaTela(palavras, numero))
    b.tela.clicar(x, y)
    novos = b.web.esperarPedidos(pedidos + 1, prazo=20)
    assert novos[-1].caminho == f"/alertas/ligacao/{numero}", novos
    b.tela.xdotool("mousemove", mesa(b)[0] // 2, 40)
    linhas, palavras = esperarLeitura(
        b, lambda l: listaCom(numeros)(l) and "entregue" in linhaDe(l, numero), nome)
    assert "não chegou" not in " ".join(linhas), linhas
    return linhas, palavras


RECUSADA = "o aviso não chegou ao sistema (o sistema respondeu com erro 500)"


def linhasLidas(b, esperadas):
    """The list as a screen reader reads it, once its rows say, newest first, these (number, what
    became of its alert): each row whole, with its time, and "Reenviar" on the failed ones only."""
    def linhas(numero, aviso):
        return {f"{numero[:2]} {numero[2:6]}-{numero[6:]}, {leitor.quando(m)}, {aviso}"
                for m in leitor.momentos(b, numero)}
    alvo = [linhas(n, a) for n, a in esperadas]
    lida = leitor.esperarLeitura(
        b, lambda l: len(l.nomes("listitem")) == len(alvo) and all(i in a for i, a in zip(l.nomes("listitem"), alvo)),
        nome="Últimas ligações")
    for item, (_, aviso) in zip(lida.nomes("listitem"), esperadas):
        assert [p["nome"] for p in lida.filhos(lida.parte(item))] == (["Reenviar"] if aviso == RECUSADA else [])
    return lida


def test_tres_ligacoes_a_segunda_recusada_reinicio_reenvio_e_copia(escritorio):
    b = escritorio
    bina = b.plugar(d.Toptron, "COM7")
    b.configurar(ddd="11")
    b.iniciarNaMesa()
    b.esperarEscuta(bina, prazo=60)

    abrirLista(b)
    esperarLeitura(b, lambda l: "Nenhuma ligação ainda." in " ".join(l), "ligacoes-vazia")
    assert leitor.lerCena(b, nome="Últimas ligações").nomes("statictext")[1] == "Nenhuma ligação ainda."
    b.fecharCena()

    ligarAteChegar(b, bina, "1133330001")
    b.web.esperarPedidos(1, prazo=15)
    with b.web._cv:
        b.web.roteiro = [500, 500, 500]  # every attempt of the second call
    ligarAteChegar(b, bina, "1133330002")
    b.esperarLog(lambda l: l.startswith("ERRO ao avisar ligação de 1133330002"), prazo=30)
    ligarAteChegar(b, bina, "1133330003")
    b.web.esperarPedidos(5, prazo=15)
    b.esperarLog(lambda l: l.startswith("ok 200") and "1133330003" in l, prazo=15)

    numeros = ["1133330003", "1133330002", "1133330001"]
    abrirLista(b)
    linhas, palavras = esperarLeitura(b, listaCom(numeros), "ligacoes-poucas")
    assert "não chegou" in linhaDe(linhas, "1133330002"), linhas
    # The resend button on the failed row, across its two lines (a row is 54 pixels apart from the
    # next), and on no other.
    _, y = numeroNaTela(palavras, "1133330002")
    reenviar = [(x, yy) for t, x, yy in palavras if "reenviar" in t.lower()]
    assert reenviar and all(0 <= yy - y < 24 for _, yy in reenviar), (reenviar, y, linhas)
    assert "entregue" in linhaDe(linhas, "1133330001") and "entregue" in linhaDe(linhas, "1133330003"), linhas
    linhasLidas(b, [("1133330003", "aviso entregue"), ("1133330002", RECUSADA), ("1133330001", "aviso entregue")])
    b.fecharCena()

    # Reiniciar: the entry before the last separator.
    entradas = b.abrirMenu()
    b.fecharMenu()
    antes = len(b.linhas())
    b.escolherNoMenu(len(entradas) - 2)
    b.esperarLog(lambda l: l.startswith("tocaviso 1.3.0"), desde=antes, prazo=60)
    b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), desde=antes, prazo=60)
    abrirLista(b)
    depois, palavras = esperarLeitura(b, listaCom(numeros), "ligacoes-reiniciado")
    assert "não chegou" in linhaDe(depois, "1133330002"), depois
    _, palavras = reenviarAteEntregue(b, numeros, "1133330002", palavras, "ligacoes-reenviado")
    linhasLidas(b, [("1133330003", "aviso entregue"), ("1133330002", "aviso entregue"),
                    ("1133330001", "aviso entregue")])

    x, y = numeroNaTela(palavras, "1133330001")
    b.tela.clicar(x, y)
    # "Número copiado" shows for a moment only, less than one reading takes: the screen is kept
    # for a while first and read afterwards.
    despejos = []
    fim = time.monotonic() + 4
    while time.monotonic() < fim:
        despejos.append(b.tela.despejar())
        time.sleep(0.05)
    telas = [lerXwd(d) for d in despejos[::2]]
    fim = time.monotonic() + 10
    while b.areaDeTransferencia() != "1133330001" and time.monotonic() < fim:
        time.sleep(0.2)
    assert b.areaDeTransferencia() == "1133330001"
    lidas = []
    for tela in telas:
        linhas, _, _ = lerCena(b, tela)
        if "Número copiado" in " ".join(linhas):
            gravarTela(tela, "ligacoes-copiado")
            break
        lidas.append(linhas)
    else:
        gravarTela(telas[len(telas) // 3], "ligacoes-copiado-falhou")
        raise AssertionError(lidas)
    b.fecharCena()


def test_reenvio_com_a_lista_aberta_numa_linha_que_nao_eh_a_mais_nova(escritorio):
    """A failed call, a later one delivered, the list open: "Reenviar" on the failed one turns its row
    into "aviso entregue" once the system answers, in the list still open (it used to stay
    "enviando o aviso…" until the list was opened again)."""
    b = escritorio
    bina = b.plugar(d.Toptron, "COM7")
    b.configurar(ddd="11")
    b.iniciarNaMesa()
    b.esperarEscuta(bina, prazo=60)
    with b.web._cv:
        b.web.roteiro = [500, 500, 500]  # every attempt of the first call
    ligarAteChegar(b, bina, "1133330004")
    b.esperarLog(lambda l: l.startswith("ERRO ao avisar ligação de 1133330004"), prazo=30)
    ligarAteChegar(b, bina, "1133330005")
    b.esperarLog(lambda l: l.startswith("ok 200") and "1133330005" in l, prazo=15)

    numeros = ["1133330005", "1133330004"]
    abrirLista(b)
    linhas, palavras = esperarLeitura(b, listaCom(numeros), "ligacoes-antes-do-reenvio")
    assert "não chegou" in linhaDe(linhas, "1133330004"), linhas
    reenviarAteEntregue(b, numeros, "1133330004", palavras, "ligacoes-reenviado-aberta")
    b.fecharCena()


def historico(n, hoje):
    """A history file of `n` calls a minute apart, newest first, every third one failed."""
    lista = []
    for i in range(n):
        quando = hoje - datetime.timedelta(minutes=7 * i)
        item = {"hora": quando.strftime("%Y-%m-%d %H:%M:%S"), "numero": f"11333340{i:02d}", "porta": "COM7",
                "modelo": "toptron"}
        if i % 3 == 1:
            item.update(aviso="falhou", falha="http", http=500)
        else:
            item.update(aviso="entregue", http=200)
        lista.append(item)
    return json.dumps({"ligacoes": lista}, indent=2)


def test_muitas_ligacoes_em_paginas_e_na_tela_pequena(escritorio):
    # Before: one call a page on a 600-pixel screen and three at 760, the window changing size and
    # place from page to page, and a call that came moving the page being read.
    b = escritorio
    b.configurar(ddd="11")
    (b.prefixo.pastaDados / "ligacoes.json").write_text(historico(40, datetime.datetime.now()), encoding="utf-8")
    bina = b.plugar(d.Toptron, "COM7")
    for nome, tamanho, cabem in (("ligacoes-muitas", None, 8), ("ligacoes-tela-pequena", (1024, 600), 5)):
        if tamanho:
            PrefixoWine.MESA = tamanho
        try:
            inicio = len(b.linhas())
            b.iniciarNaMesa()
            b.esperarLog("tocaviso 1.3.0", prazo=60, desde=inicio)
            abrirLista(b)
            primeiras = [f"11333340{i:02d}" for i in range(cabem)]
            linhas, palavras = esperarLeitura(b, listaCom(primeiras), nome)
            assert "Mais antigas" in " ".join(linhas), linhas
            antes = b.janelasDeCena()
            # Counted with the same tolerance for a misread digit as the rows were found with.
            visiveis = sum(1 for i in range(40) if linhaCom(linhas, f"11333340{i:02d}") >= 0)
            assert visiveis >= cabem, linhas
            x, y = palavra(palavras, "antigas")
            b.tela.clicar(x, y)
            b.tela.xdotool("mousemove", mesa(b)[0] // 2, 40)
            primeira = f"11333340{visiveis:02d}"
            esperarLeitura(b, lambda l: linhaCom(l, primeira) >= 0 and "Mais recentes" in " ".join(l), nome + "-2")
            # The next page has the window's size (and so its place).
            assert [(w, h) for _, w, h in b.janelasDeCena()] == [(w, h) for _, w, h in antes]
            if tamanho:
                # A call while the second page is read: the page stays as it was, and says so.
                b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=60, desde=inicio)
                bina.ligar("1199990000")
                b.esperarLog("LIGAÇÃO de 1199990000")
                linhas, _ = esperarLeitura(b, lambda l: "nova, em Mais recentes" in " ".join(l), nome + "-ligacao-nova")
                assert linhaCom(linhas, primeira) >= 0, linhas
                assert linhaCom(linhas, "1199990000") < 0, linhas
            b.fecharCena()
        finally:
            b.prefixo.encerrar()
            if tamanho:
                PrefixoWine.MESA = (1200, 760)


def test_morto_a_qualquer_momento_deixa_um_historico_que_se_le(escritorio):
    b = escritorio
    bina = b.plugar(d.Toptron, "COM7")
    arquivo = b.prefixo.pastaDados / "ligacoes.json"
    acaso = random.Random(21)
    numero = 0
    lidas = []
    b.configurar()
    for volta in range(30):
        antes = len(b.linhas())
        b.iniciarNaMesa()
        b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), desde=antes, prazo=90)
        # Calls keep coming, a different number each (no repeat is dropped), until the kill.
        morte = time.monotonic() + acaso.uniform(0.2, 2.5)
        while time.monotonic() < morte:
            numero += 1
            bina.ligar(f"11344{numero:05d}")
            time.sleep(acaso.uniform(0.05, 0.3))
        subprocess.run(["wineserver", "-k"], env=b.prefixo.ambiente, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        b.prefixo.esperarServidor()
        if arquivo.exists():
            dados = json.loads(arquivo.read_text(encoding="utf-8"))  # whole, or this fails
            assert isinstance(dados["ligacoes"], list), f"volta {volta}"
            # A frame garbled on the simulated line is listed without a number.
            assert all(l["numero"] == "" or re.fullmatch(r"11344\d{5}", l["numero"]) for l in dados["ligacoes"]), \
                f"volta {volta}"
            lidas.append(len(dados["ligacoes"]))
        assert not (b.prefixo.pastaDados / "ligacoes.json.invalido").exists(), f"volta {volta}"
    assert lidas and lidas[-1] > 0, lidas
    print(f"ligações no histórico depois de 30 mortes: {lidas[-1]}")
