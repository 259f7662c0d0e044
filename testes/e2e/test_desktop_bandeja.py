"""The tray on Wine's desktop: the icon's menu and tooltip, the status scene after a call, the
address change from it, the port menu, the Pronto scene, and two scenes asked for at once."""
import os
import re
import signal
import time

from simuladores import dispositivos as d
from simuladores import leitor
from simuladores.bancada import registrarTempo as anotarTempo

ALTURA = 760
T, S = "t", "s"
SITUACAO_COM7 = "A bina está conectada na COM7 (Toptron) e pronta para avisar."


def estrutura(entradas):
    return [k[0] for k, _, _ in entradas]


def registrarTempo(nome, segundos):
    anotarTempo(f"{nome}: {segundos * 1000:.0f} ms")


def esperarPrimeiroQuadro(b, desde, prazo=10.0):
    """Seconds from `desde` to the first screenshot where a scene covers the desktop's middle."""
    fundo = None
    fim = desde + prazo
    while time.monotonic() < fim:
        tela = b.tela.capturar()
        fundo = fundo or tela.pixel(5, 5)
        if tela.pixel(600, 380) != fundo:
            return time.monotonic() - desde
    raise AssertionError("nenhuma cena apareceu")


def test_menu_na_ordem_e_dica_muda_quando_a_bina_entra(escritorio):
    b = escritorio
    b.configurar()  # no device yet
    b.iniciarNaMesa()
    b.esperarLog("tocaviso 1.3.0", prazo=60)
    b.icone()
    assert estrutura(b.abrirMenu(botao=1)) == [T, T, T, T, S, T, T, S, T, T, T, T, S, T]
    b.tela.teclas("Escape")
    assert estrutura(b.abrirMenu(botao=3)) == [T, T, T, T, S, T, T, S, T, T, T, T, S, T]
    b.tela.teclas("Escape")
    procurando = b.dica("dica-procurando")
    assert procurando, "a dica não apareceu"

    bina = b.plugar(d.Toptron, "COM7")
    b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=60)
    conectada = b.dica("dica-conectada")
    assert conectada and conectada[0] > procurando[0] + 60, (procurando, conectada)
    # The port section now lists the device's port under the automatic option.
    assert estrutura(b.abrirMenu()) == [T, T, T, T, S, T, T, T, S, T, T, T, T, S, T]
    b.tela.teclas("Escape")
    assert bina


def test_situacao_mostra_a_porta_e_a_ultima_ligacao_e_leva_a_configuracao(escritorio):
    b = escritorio
    bina = b.plugar(d.Toptron, "COM7")
    b.configurar(ddd="11")
    b.iniciarNaMesa()
    b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=60)
    bina.ligar("1133330001")
    linha = next(l for l in [b.prefixo.esperarLog("LIGAÇÃO de 1133330001")] if l)
    cru = [l for l in b.prefixo.log().splitlines() if "LIGAÇÃO de 1133330001" in l][0]
    hora = re.match(r"\d{4}/\d\d/\d\d (\d\d:\d\d)", cru).group(1)
    assert linha
    # The line tells what became of the alert: wait for the web system's answer.
    b.esperarLog(lambda l: l.startswith("ok 200 ") and "1133330001" in l)

    clique = b.escolherNoMenu(1)
    registrarTempo("menu → primeiro quadro (situação)", esperarPrimeiroQuadro(b, clique))
    param = [f"endereco={b.enderecoDoSistema}", f"situacao={SITUACAO_COM7}",
             f"ultima=11 3333-0001, às {hora} — aviso entregue", "ativa=1", "marca=escudo", "lista=1"]
    x, y = b.esperarCena(b.cenaEsperada("sobre", ALTURA, param=param), "sobre-ligacao")

    ax, ay = b.area("sobre", ALTURA, "trocar", param=param)
    b.tela.clicar(x + ax, y + ay)
    # Off the next scene's parts: where "Trocar o endereço" was, the pointer lights one of them up.
    b.tela.xdotool("mousemove", 5, 5)
    b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant", valores={"tenant": "loja", "ddd": "11"}),
                  "configurar-preenchida")
    b.tela.teclas("Escape")
    b.semCena()


def test_escolher_a_porta_no_menu_grava_e_reinicia_nela(escritorio):
    b = escritorio
    b.plugar(d.Bluetooth, "COM5")
    bina = b.plugar(d.Toptron, "COM7")
    b.configurar()
    b.iniciarNaMesa()
    b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=60)
    entradas = b.abrirMenu()
    b.tela.teclas("Escape")
    # Header at 6, automatic at 7, then the ports best first: the Toptron's COM7 is the 8th.
    assert estrutura(entradas)[:9] == [T, T, T, T, S, T, T, T, T]
    antes = len(b.linhas())
    b.escolherNoMenu(8)
    cfg = b.esperarConfig(lambda c: c.get("porta") == "COM7")
    assert cfg["porta"] == "COM7"
    b.esperarLog(lambda l: l.startswith("[COM7] monitorando:") and "confirmada=true" in l, desde=antes, prazo=30)
    bina.ligar("1133330002")
    b.web.esperarPedidos(1, prazo=15)


def test_pronto_depois_de_instalar_sem_bina_e_com_bina(escritorio):
    b = escritorio
    b.configurar()
    b.iniciarNaMesa("--instalado", "--segundo-plano", "--pos-troca")
    b.esperarLog("tocaviso 1.3.0", prazo=60)
    b.esperarCena(b.cenaEsperada("pronto", ALTURA), "pronto-nada", prazo=30)
    b.tela.teclas("Return")
    b.semCena()
    b.limpar()

    b.plugar(d.Toptron, "COM7")
    b.configurar()
    b.iniciarNaMesa("--instalado", "--segundo-plano", "--pos-troca")
    # Confetti keeps falling over the card's top: every moment of its first seconds is masked
    # out, and moments of the next half minute, for a loaded machine whose screenshots and
    # comparisons come seconds apart.
    confete = [0.3 + 0.12 * k for k in range(70)] + [9.0 + 0.53 * k for k in range(60)]
    b.esperarCena(b.cenaEsperada("pronto", ALTURA, param=["bina=COM7, Toptron"], tempos=confete), "pronto-bina",
                  prazo=60)
    b.tela.teclas("Return")
    b.semCena()


def test_pronto_nomeia_o_sistema_quando_ninguem_digitou_o_tenant(escritorio):
    # As the installing copy hands over when the tenant came from the file name or the command line.
    b = escritorio
    b.configurar()
    b.iniciarNaMesa("--instalado", "--segundo-plano", "--pos-troca", "--tenant=loja")
    b.esperarLog("tocaviso 1.3.0", prazo=60)
    sistema = b.web.modeloURL.split("/")[2]  # the alerts go to the local web system
    b.esperarCena(b.cenaEsperada("pronto", ALTURA, param=[f"sistema={sistema}"]), "pronto-sistema", prazo=30)
    b.tela.teclas("Return")
    b.semCena()


def situacaoSemPorta(b):
    return [f"endereco={b.enderecoDoSistema}",
            "situacao=Não achei a bina. Confira se o cabo USB está ligado no computador."]
SITUACAO, AJUDA, TROCAR = 1, 3, 4


def iniciarSemPorta(b):
    b.configurar()
    b.iniciarNaMesa()
    # With no port at all the search says so at once, and the status scene shows it.
    b.esperarLog("nenhuma porta serial encontrada", prazo=60)


def semOutraCena(b):
    """No scene closes into another one: the desktop stays clear for a while."""
    b.semCena()
    time.sleep(1.5)
    b.semCena(prazo=0.5)


def test_um_pedido_com_uma_cena_aberta_a_traz_ou_a_troca_sem_perder_o_digitado(escritorio):
    b = escritorio
    iniciarSemPorta(b)
    situacao = b.cenaEsperada("sobre", ALTURA, param=situacaoSemPorta(b))
    b.escolherNoMenu(SITUACAO)
    b.esperarCena(situacao, "sobre")
    b.escolherNoMenu(SITUACAO)  # the same scene again: it stays, alone
    b.esperarCena(situacao, "sobre-pedida-de-novo", prazo=5)
    b.escolherNoMenu(AJUDA)  # another scene: the status scene has nothing typed, so it gives way
    b.esperarCena(b.cenaEsperada("ajuda", ALTURA), "ajuda-no-lugar-da-situacao")
    b.escolherNoMenu(TROCAR)
    configurar = b.cenaEsperada("configurar", ALTURA, foco="tenant", valores={"tenant": "loja", "ddd": "11"})
    b.esperarCena(configurar, "configurar-no-lugar-da-ajuda")
    b.escolherNoMenu(SITUACAO)  # the fields would lose what was typed: the configuration stays
    time.sleep(2)
    b.esperarCena(configurar, "configurar-continua", prazo=5)
    b.tela.teclas("Escape")
    semOutraCena(b)


def test_escape_fecha_a_situacao_e_a_ajuda_sem_agir(escritorio):
    b = escritorio
    iniciarSemPorta(b)
    antes = len(b.linhas())
    # No click on the scene: the keys go to it as soon as it shows.
    b.escolherNoMenu(SITUACAO)
    b.esperarCena(b.cenaEsperada("sobre", ALTURA, param=situacaoSemPorta(b)), "sobre-antes-do-escape")
    b.tela.teclas("Escape")
    semOutraCena(b)
    b.escolherNoMenu(AJUDA)
    b.esperarCena(b.cenaEsperada("ajuda", ALTURA), "ajuda-antes-do-escape")
    b.tela.teclas("Escape")
    semOutraCena(b)
    assert b.config()["tenant"] == "loja"
    assert not [l for l in b.linhas()[antes:] if "configurado:" in l]


def test_o_que_se_digita_logo_que_a_configuracao_abre_pelo_menu_fica_gravado(escritorio):
    b = escritorio
    iniciarSemPorta(b)
    b.escolherNoMenu(TROCAR)
    b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant", valores={"tenant": "loja", "ddd": "11"}),
                  "configurar-pelo-menu")
    # The pointer stays where the menu was, on the taskbar: no click, no focus asked for.
    b.tela.teclas(*["BackSpace"] * 4)
    b.tela.digitar("nova")
    b.tela.teclas("Return")
    cfg = b.esperarConfig(lambda c: c.get("tenant") == "nova")
    assert cfg["ddd"] == "11"
    b.semCena()


def menuAberto(b):
    w, h = b.prefixo.MESA
    return len(b._lerMenu(b.tela.capturar(), w, h)) >= 8


def test_o_menu_toma_o_teclado_depois_de_uma_cena(escritorio):
    """A scene shown and closed, then the menu: its keys still work (Esc closes it, Down and Return
    choose its first entry), each time; no click on the menu."""
    b = escritorio
    iniciarSemPorta(b)
    situacao = b.cenaEsperada("sobre", ALTURA, param=situacaoSemPorta(b))
    b.escolherNoMenu(SITUACAO)
    b.esperarCena(situacao, "sobre-antes-do-menu")
    b.tela.teclas("Escape")
    semOutraCena(b)
    # The keys failed in most tries, not all: a few rounds, each after a scene.
    for volta in range(3):
        assert len(b.abrirMenu()) >= 8, volta
        b.tela.teclas("Escape")
        fim = time.monotonic() + 5
        while menuAberto(b) and time.monotonic() < fim:
            time.sleep(0.2)
        assert not menuAberto(b), f"volta {volta}: o Esc não fechou o menu"
        assert len(b.abrirMenu()) >= 8, volta
        b.tela.teclas("Down", "Return")
        b.esperarCena(situacao, f"sobre-pelo-teclado-{volta}")
        b.tela.teclas("Escape")
        semOutraCena(b)


ABRIR_REGISTRO = 10  # with no port: the header, "automática", a separator and the test alert before it


def test_abrir_o_registro_abre_como_texto_e_uma_falha_se_diz_em_portugues(escritorio):
    # Before: "Não consegui abrir o registro / Sharing violation." Wine has no handler for ".log",
    # and its shell then tried to run the file, which the program's log writer holds open.
    b = escritorio
    iniciarSemPorta(b)
    b.icone()
    b.escolherNoMenu(ABRIR_REGISTRO)
    fim = time.monotonic() + 30
    bloco = []
    while not bloco and time.monotonic() < fim:
        bloco = b.prefixo.pidsCom("notepad", "tocaviso.log")
        time.sleep(0.2)
    assert bloco, b.prefixo.processos()
    assert not [l for l in b.linhas() if "não consegui abrir o registro" in l]
    for pid in bloco:
        os.kill(pid, signal.SIGKILL)

    # With no handler for text files either, the notice says so in Portuguese; the system's own
    # words stay in the log.
    b.prefixo.regedit("[-HKEY_CLASSES_ROOT\\txtfile]\n")
    antes = len(b.linhas())
    b.escolherNoMenu(ABRIR_REGISTRO)
    b.esperarLog("aviso: não consegui abrir o registro:", desde=antes)
    texto = "O Windows não achou um programa para abrir o arquivo."
    b.esperarCena(b.cenaEsperada("info", ALTURA, param=["titulo=Não consegui abrir o registro", f"texto={texto}"]),
                  "registro-nao-abriu")
    lida = leitor.lerCena(b, nome="Não consegui abrir o registro")
    assert lida.nomes("statictext")[:2] == ["Não consegui abrir o registro", texto], lida
    b.tela.teclas("Return")
    b.semCena()
