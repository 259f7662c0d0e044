"""The first start on a desktop, driven by keyboard and mouse: the configuration scene, its
validation, saving, declining; each screen compared with what the preview tool renders."""
import json

from simuladores import leitor
from simuladores.bancada import gravarTela

ALTURA = 760  # Wine's desktop is all work area for the scene window
DOMINIO = ".tocaviso.brevanta.com.br"


def test_primeira_subida_digita_e_conecta_e_o_icone_aparece(escritorio):
    b = escritorio
    b.iniciarNaMesa()
    vazia = b.cenaEsperada("configurar", ALTURA, foco="tenant")
    b.esperarCena(vazia, "configurar-vazia")
    # The pointer starts in the middle of the screen, which on the compact card is the address
    # field: off the card, it lights nothing up once the focus leaves the field.
    b.tela.xdotool("mousemove", 5, 5)
    b.tela.digitar("minhaloja")
    b.tela.teclas("Tab")
    b.tela.digitar("51")
    digitada = b.cenaEsperada("configurar", ALTURA, foco="ddd", valores={"tenant": "minhaloja", "ddd": "51"})
    b.esperarCena(digitada, "configurar-digitada")
    # What a screen reader is told: the same texts, the values typed, the focus where it is.
    lida = leitor.lerCena(b, nome="Conectar a bina ao seu sistema")
    assert lida.nomes("statictext")[:2] == [
        "Conectar a bina ao seu sistema",
        "Quando o telefone tocar, quem está ligando aparece na tela do seu sistema."], lida
    assert [(p["nome"], p["valor"]) for p in lida.partes if p["papel"] == "text"] == [
        ("Endereço do seu sistema", "minhaloja"), ("DDD da loja", "51")], lida
    assert lida.focada()["nome"] == "DDD da loja"
    assert lida.nomes("pushbutton")[-4:] == ["Conectar", "Agora não", "Ajuda", "Fechar"], lida
    b.tela.teclas("Return")
    b.esperarLog("configurado: tenant=minhaloja ddd=51")
    cfg = json.loads((b.prefixo.pastaDados / "tocaviso.json").read_text(encoding="utf-8"))
    assert (cfg["tenant"], cfg["ddd"]) == ("minhaloja", "51")
    b.esperarLog("tocaviso 1.3.0 — tenant=minhaloja porta=auto modelo=auto")
    b.icone()


def test_entrada_invalida_mostra_os_erros_e_a_janela_fica(escritorio):
    b = escritorio
    b.iniciarNaMesa()
    b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant"), "configurar-vazia")
    b.tela.teclas("Tab")
    b.tela.digitar("5")
    b.tela.teclas("Return")
    erros = b.cenaEsperada("configurar", ALTURA, foco="tenant", valores={"ddd": "5"}, validar=True)
    b.esperarCena(erros, "configurar-erros")
    assert not (b.prefixo.pastaDados / "tocaviso.json").exists()
    # Typing clears the tenant's error only; the window stays until the input is valid.
    b.tela.digitar("loja-centro")
    b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant", valores={"ddd": "5", "tenant": "loja-centro"},
                                 erros={"ddd": "Digite os 2 números do DDD da loja."}), "configurar-um-erro")
    b.tela.teclas("Tab", "BackSpace")
    b.tela.digitar("11")
    b.tela.teclas("Return")
    b.esperarLog("configurado: tenant=loja-centro ddd=11")


def test_agora_nao_ou_escape_termina_sem_gravar(escritorio):
    b = escritorio
    for como in ("clique", "escape"):
        p = b.iniciarNaMesa()
        x, y = b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant"), "configurar-vazia")
        b.tela.digitar("naogravar")
        if como == "escape":
            b.tela.teclas("Escape")
        else:
            ax, ay = b.area("configurar", ALTURA, "nao")
            b.tela.clicar(x + ax, y + ay)
        assert b.esperarFim(p) == 0
        b.semCena()
        assert not (b.prefixo.pastaDados / "tocaviso.json").exists()
        assert not any("configurado" in l for l in b.linhas())
        assert not any(l.startswith("tocaviso 1.3.0") for l in b.linhas())


GUARDADA = ("A configuração do Tocaviso estava com problema e foi guardada como tocaviso.json.invalido. "
            "Confira os dados.")


def test_logon_com_arquivo_estragado_guarda_os_bytes_pergunta_uma_vez_e_depois_se_cala(escritorio):
    b = escritorio
    arquivo = b.prefixo.pastaDados / "tocaviso.json"
    invalido = b.prefixo.pastaDados / "tocaviso.json.invalido"
    arquivo.parent.mkdir(parents=True, exist_ok=True)
    estragado = b"\0" * 4096
    arquivo.write_bytes(estragado)
    exe = b.copiaInstalada()
    p = b.iniciarNaMesa("--segundo-plano")  # as the Run value and the reopen task start it
    x, y = b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant", param=[f"texto={GUARDADA}"]),
                         "configurar-arquivo-estragado", prazo=60)
    # Moved before the scene showed, with its bytes as they were.
    assert invalido.read_bytes() == estragado
    assert not arquivo.exists()
    # The reopen task's next start finds the scene's copy running and ends in silence.
    assert b.executar("--segundo-plano", exe=exe, prazo=60).returncode == 0
    assert len(b.janelasDeCena()) == 1, b.janelasDeCena()
    ax, ay = b.area("configurar", ALTURA, "nao")
    b.tela.clicar(x + ax, y + ay)  # "Agora não"
    assert b.esperarFim(p) == 0
    b.semCena()

    # Nothing to use and nothing unusable any more: a logon start ends without a word.
    p = b.iniciarNaMesa("--segundo-plano")
    assert b.esperarFim(p, prazo=60) == 0
    b.semCena(prazo=1)
    assert not arquivo.exists()
    assert invalido.read_bytes() == estragado
    assert not any("configurado" in l for l in b.linhas())


def test_logon_com_ddd_invalido_pergunta_com_o_que_se_leu_e_segue_com_o_corrigido(escritorio):
    b = escritorio
    arquivo = b.prefixo.pastaDados / "tocaviso.json"
    arquivo.parent.mkdir(parents=True, exist_ok=True)
    lido = (b'{\n  "tenant": "loja",\n  "porta": "auto",\n  "modelo": "auto",\n  "baud": 0,\n  "ddd": "5",\n'
            b'  "url": "' + b.web.modeloURL.encode() + b'"\n}\n')
    arquivo.write_bytes(lido)
    exe = b.copiaInstalada()
    b.iniciarNaMesa("--segundo-plano")
    b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant", valores={"tenant": "loja", "ddd": "5"},
                                 param=[f"texto={GUARDADA}"]), "configurar-ddd-invalido", prazo=60)
    assert (b.prefixo.pastaDados / "tocaviso.json.invalido").read_bytes() == lido
    b.tela.teclas("Tab", "BackSpace")
    b.tela.digitar("51")
    b.tela.teclas("Return")
    b.esperarLog("configurado: tenant=loja ddd=51")
    b.esperarLog("tocaviso 1.3.0 — tenant=loja porta=auto modelo=auto")
    b.semCena()
    b.icone()
    # The rest of what was read stays: the alerts still go to the shop's own address.
    assert (b.config()["tenant"], b.config()["ddd"], b.config()["url"]) == ("loja", "51", b.web.modeloURL)
    # The next logon start finds it running, asks nothing and ends.
    assert b.executar("--segundo-plano", exe=exe, prazo=60).returncode == 0
    b.semCena(prazo=1)


def valorDoCampo(b, nome):
    lida = leitor.lerCena(b, nome="Conectar a bina ao seu sistema")
    return next(p["valor"] for p in lida.partes if p["papel"] == "text" and p["nome"] == nome)


def test_endereco_digitado_vira_o_nome_e_um_nome_longo_fica_inteiro(escritorio):
    # Before: typed key by key, the address became the tenant "httpsloja-centrotocavisobrevantacombrcli"
    # (every key's filter dropped the colon, slashes and dots, and the field cut at 40); a stored
    # name of 41 to 63 characters was cut at the first key.
    b = escritorio
    b.iniciarNaMesa()
    b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant"), "configurar-vazia")
    b.tela.xdotool("mousemove", 5, 5)
    b.tela.digitar("https://Loja-Centro")
    # Still being typed, the address shows as it is, scheme and all.
    assert valorDoCampo(b, "Endereço do seu sistema") == "https://loja-centro"
    gravarTela(b.tela.capturar(), "configurar-endereco-em-curso")
    b.tela.digitar(DOMINIO + "/clientes")
    assert valorDoCampo(b, "Endereço do seu sistema") == "loja-centro/clientes"
    b.tela.teclas("Tab")
    b.tela.digitar("51")
    b.tela.teclas("Return")
    b.esperarLog("configurado: tenant=loja-centro ddd=51")
    assert b.config()["tenant"] == "loja-centro"


def test_nome_longo_guardado_fica_inteiro_e_o_que_passa_eh_recusado(escritorio):
    # A long name, 63 characters as the rule allows, is kept whole when the field is edited; a
    # character more is refused, not cut.
    b = escritorio
    longo = "loja-" + "a" * 57
    b.configurar(tenant=longo, ddd="51")
    b.iniciarNaMesa()
    b.icone()
    b.escolherNoMenu(4)  # "Trocar o endereço do sistema"
    b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant", valores={"tenant": longo, "ddd": "51"}),
                  "configurar-nome-longo")
    b.tela.digitar("b")
    assert valorDoCampo(b, "Endereço do seu sistema") == longo + "b"
    b.tela.digitar("cd")
    assert valorDoCampo(b, "Endereço do seu sistema") == longo + "b"
    gravarTela(b.tela.capturar(), "configurar-nome-longo-recusado")
    b.tela.teclas("Return")
    cfg = b.esperarConfig(lambda c: c.get("tenant") == longo + "b")
    assert len(cfg["tenant"]) == 63
