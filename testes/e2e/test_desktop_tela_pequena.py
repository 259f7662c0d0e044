"""A 1024×600 screen on Wine's desktop: the configuration scene comes up compact, fitted to the work
area, with its hint box folded; one click on the box's title lays it out again with the box open,
and the keyboard still types into it; each screen compared with what the preview tool renders."""
import pytest

from simuladores.wine import PrefixoWine

MESA = (1024, 600)
ALTURA = 600  # Wine's desktop is all work area for the scene window


@pytest.fixture(scope="module", autouse=True)
def telaPequena():
    """This module's desktop is a small laptop's screen (set before the bench starts it)."""
    antes = PrefixoWine.MESA
    PrefixoWine.MESA = MESA
    yield
    PrefixoWine.MESA = antes


def test_configuracao_compacta_abre_a_dica_com_um_clique_e_segue_no_teclado(escritorio):
    b = escritorio
    p = b.iniciarNaMesa()
    dobrada = b.cenaEsperada("configurar", ALTURA, foco="tenant")
    assert dobrada.h <= ALTURA * 0.97
    x, y = b.esperarCena(dobrada, "pequena-configurar")
    ax, ay = b.area("configurar", ALTURA, "dica:tenant")
    b.tela.clicar(x + ax, y + ay)
    # Off the card, so that nothing on it is lit by the pointer.
    b.tela.xdotool("mousemove", 5, 5)
    aberta = b.cenaEsperada("configurar", ALTURA, foco="tenant", dicas=["tenant"])
    assert aberta.h <= ALTURA * 0.97
    b.esperarCena(aberta, "pequena-configurar-dica")
    b.tela.digitar("minhaloja")
    b.esperarCena(b.cenaEsperada("configurar", ALTURA, foco="tenant", dicas=["tenant"],
                                 valores={"tenant": "minhaloja"}), "pequena-configurar-digitada")
    b.tela.teclas("Escape")
    assert b.esperarFim(p) == 0
    b.semCena()
    assert not (b.prefixo.pastaDados / "tocaviso.json").exists()
