"""The first start on a desktop, driven by keyboard and mouse: the configuration scene, its
validation, saving, declining; each screen compared with what the preview tool renders."""
import json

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
