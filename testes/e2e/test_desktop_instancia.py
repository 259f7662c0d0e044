"""One running copy on the desktop: the restart from the menu, the removal from the menu and from
another process, each ending the running copy and showing its notice; a newer copy and a removal
that come while the tray menu is open."""
import time

from simuladores import leitor
from simuladores.bancada import registrarTempo
from simuladores.processo import vivo

ALTURA = 760
REMOVIDO = "texto=O Tocaviso foi removido deste computador."
# With no port the menu holds 14 entries: Reiniciar is the 12th, Remover the 14th.
REINICIAR, REMOVER = 12, 14


def iniciarResidente(b):
    b.configurar()
    p = b.iniciarNaMesa()
    b.esperarLog("tocaviso 1.3.0", prazo=60)
    b.icone()
    return p


def inicios(b):
    return [l for l in b.linhas() if l.startswith("tocaviso 1.3.0 — ")]


def test_reiniciar_volta_como_outro_processo(escritorio):
    b = escritorio
    iniciarResidente(b)
    b.escolherNoMenu(REINICIAR)
    # The old copy closed its tray and ended; the new one runs as the program starts itself.
    novas = b.esperarCopias(lambda c: len(c) == 1 and "--pos-troca" in c[0])
    assert "--segundo-plano --pos-troca" in novas[0]
    fim = time.monotonic() + 30
    while len(inicios(b)) < 2 and time.monotonic() < fim:
        time.sleep(0.2)
    assert len(inicios(b)) == 2, b.linhas()[-20:]
    b.icone()  # the new copy's icon
    assert [k for k, _, _ in b.abrirMenu()][:3] == ["texto"] * 3
    b.tela.teclas("Escape")


def test_remover_pelo_menu_pergunta_antes_e_so_remove_com_remover(escritorio):
    b = escritorio
    # A call list from earlier runs: its callers' numbers go with the rest.
    b.prefixo.pastaDados.mkdir(parents=True, exist_ok=True)
    historico = b.prefixo.pastaDados / "ligacoes.json"
    historico.write_text('{"ligacoes": [{"hora": "%s", "numero": "1133330001", "porta": "COM7", '
                         '"modelo": "toptron", "aviso": "entregue", "http": 200}]}'
                         % time.strftime("%Y-%m-%d %H:%M:%S"), encoding="utf-8")
    p = iniciarResidente(b)
    pergunta = b.cenaEsperada("remover", ALTURA)
    # A second click on the icon, Esc, Enter (its first button is Cancelar) and Alt+F4 keep it.
    for tecla in ("Escape", "Return", "alt+F4"):
        b.escolherNoMenu(REMOVER)
        b.esperarCena(pergunta, "remover-pergunta")
        b.tela.teclas(tecla)
        b.semCena()
        time.sleep(1)
        b.semCena(prazo=0.5)
        assert (b.prefixo.pastaDados / "tocaviso.json").exists() and historico.exists(), tecla
        assert p.poll() is None, tecla
    assert not [l for l in b.linhas() if "removido" in l]

    b.escolherNoMenu(REMOVER)
    x, y = b.esperarCena(pergunta, "remover-pergunta")
    # Read out: the question, and the safe answer as the one Enter gives.
    lida = leitor.lerCena(b, nome="Remover o Tocaviso deste computador?")
    assert lida.nomes("statictext") == ["Remover o Tocaviso deste computador?",
                                        "Ele para de avisar as ligações e apaga a configuração e as últimas ligações.",
                                        "Tocaviso 1.3.0"], lida
    assert lida.nomes("pushbutton") == ["Cancelar", "Remover", "Fechar"], lida
    assert "default" in lida.parte("Cancelar")["estados"]
    rx, ry = b.area("remover", ALTURA, "remover")
    b.tela.clicar(x + rx, y + ry)
    REMOVIDO_SEM_AJUDA = [REMOVIDO, "ajuda=0"]
    x, y = b.esperarCena(b.cenaEsperada("info", ALTURA, param=REMOVIDO_SEM_AJUDA), "info-removido")
    assert not (b.prefixo.pastaDados / "tocaviso.json").exists()
    assert p.poll() is None  # ends only after the user closes the notice
    ox, oy = b.area("info", ALTURA, "ok", param=REMOVIDO_SEM_AJUDA)
    b.tela.clicar(x + ox, y + oy)
    assert b.esperarFim(p, prazo=20) == 0
    # The log went with the configuration (it holds every caller's number): the file the running
    # copy had open is gone once it ended.
    assert [a.name for a in b.prefixo.pastaDados.glob("*")] == []


def test_remover_de_outro_processo_fecha_a_copia_em_uso_e_avisa(escritorio):
    b = escritorio
    iniciarResidente(b)
    inicio = time.monotonic()
    remocao = b.iniciarNaMesa("--remover")
    # Wine takes its time to start a process while the rest of the test run loads the machine.
    b.esperarCopias(lambda c: any("--remover" in x for x in c), prazo=60)
    pedido = time.monotonic()
    b.esperarCopias(lambda c: all("--remover" in x for x in c))
    saida = time.monotonic() - inicio
    registrarTempo(f"--remover visto rodando → cópia em uso terminada: {(time.monotonic() - pedido) * 1000:.0f} ms")
    x, y = b.esperarCena(b.cenaEsperada("info", ALTURA, param=[REMOVIDO]), "info-removido-outro")
    assert not (b.prefixo.pastaDados / "tocaviso.json").exists()
    b.tela.teclas("Return")
    ox, oy = b.area("info", ALTURA, "ok", param=[REMOVIDO])
    if remocao.poll() is None:
        b.tela.clicar(x + ox, y + oy)
    assert b.esperarFim(remocao, prazo=20) == 0
    # Starting Wine for the remover takes most of this; the running copy itself quits in 0.5 s.
    assert saida < 10, saida


def test_abrir_de_novo_mostra_a_situacao_da_copia_em_uso(escritorio):
    """The Start menu or the desktop shortcut while it runs, or the same file downloaded again:
    the running copy shows its status scene, and the second copy ends without a notice of its own
    and replaces nothing. (Before, the same download replaced the running copy, a new process with
    --pos-troca, and showed nothing for 20 s or more.)"""
    b = escritorio
    b.configurar()
    instalado = b.copiaInstalada()
    b.iniciarNaMesa(exe=instalado)
    b.esperarLog("nenhuma porta serial encontrada", prazo=60)
    b.icone()
    situacao = b.cenaEsperada("sobre", ALTURA, param=[
        f"endereco={b.enderecoDoSistema}",
        "situacao=Não achei a bina. Confira se o cabo USB está ligado no computador."])
    emUso = b.esperarCopias(lambda c: len(c) == 1)
    for nome, exe in (("sobre-aberto-de-novo", instalado), ("sobre-baixado-de-novo", b.baixar(exe=instalado))):
        antes = len(b.linhas())
        b.iniciarNaMesa(exe=exe)
        x, y = b.esperarCena(situacao, nome, prazo=15)
        assert b.esperarCopias(lambda c: len(c) == 1) == emUso, "the running copy stays"
        assert not any(l.startswith("O Tocaviso já está ligado") for l in b.linhas()[antes:])
        assert not any(l.startswith("tocaviso 1.3.0") for l in b.linhas()[antes:])
        ox, oy = b.area("sobre", ALTURA, "ok", param=["endereco=x"])
        b.tela.clicar(x + ox, y + oy)
        b.semCena()


def test_com_o_menu_aberto_uma_copia_nova_assume_e_o_remover_remove(escritorio):
    """The menu's own loop holds up neither another file taking over nor a removal: the running
    copy ends at once, as with the menu closed (it used to outwait the newer copy's 15 s, and a
    removal gave up with "remoção cancelada")."""
    b = escritorio
    iniciarResidente(b)
    [antiga] = b.prefixo.pidsDasCopias()
    assert len(b.abrirMenu()) >= 8
    outro = b.prefixo.pasta / "drive_c" / "Loja Nova" / "tocaviso.exe"
    outro.parent.mkdir(exist_ok=True)
    # Another build of the same version: the very bytes installed would only show the running
    # copy's status scene.
    outro.write_bytes(b.exe.read_bytes() + b"\0")
    antes = len(b.linhas())
    t0 = time.monotonic()
    b.iniciarNaMesa(exe=outro)
    while vivo(antiga) and time.monotonic() - t0 < 30:
        time.sleep(0.05)
    registrarTempo(f"cópia nova com o menu aberto → cópia em uso terminada: {(time.monotonic() - t0) * 1000:.0f} ms")
    assert not vivo(antiga)
    # The newer file hands over to the installed copy, which runs on.
    b.esperarLog(lambda l: l.startswith("tocaviso 1.3.0 — "), desde=antes, prazo=60)
    assert not any(l.startswith("Não consegui fechar") for l in b.linhas()[antes:])
    b.esperarCopias(lambda c: len(c) == 1 and "--pos-troca" in c[0], prazo=30)

    b.icone()
    assert len(b.abrirMenu()) >= 8
    remocao = b.iniciarNaMesa("--remover")
    b.esperarCopias(lambda c: c and all("--remover" in x for x in c), prazo=60)
    x, y = b.esperarCena(b.cenaEsperada("info", ALTURA, param=[REMOVIDO]), "info-removido-com-menu")
    assert not (b.prefixo.pastaDados / "tocaviso.json").exists()
    assert not any("remoção cancelada" in l for l in b.linhas())
    ox, oy = b.area("info", ALTURA, "ok", param=[REMOVIDO])
    b.tela.clicar(x + ox, y + oy)
    assert b.esperarFim(remocao, prazo=20) == 0
