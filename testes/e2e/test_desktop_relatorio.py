"""The support report from the tray on Wine's desktop: one plain text on the clipboard and in
relatorio.txt in the data folder, a notice saying where, every section there and no client number
whole, neither in the calls nor in the log's lines."""
from simuladores import dispositivos as d
from simuladores import leitor

# With the device's port listed: four entries, a separator, the header, the automatic choice, COM7,
# a separator, the test alert, the log, and then the report.
RELATORIO = 12
NUMEROS = ["1133330001", "51999887766"]


def test_relatorio_com_cada_secao_e_nenhum_numero_inteiro(escritorio):
    b = escritorio
    bina = b.plugar(d.Toptron, "COM7")
    b.configurar(ddd="11")
    b.iniciarNaMesa()
    b.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), prazo=60)
    for i, numero in enumerate(NUMEROS):
        bina.ligar(numero)
        b.web.esperarPedidos(i + 1, prazo=20)
        b.esperarLog(lambda l: l.startswith("ok 200") and numero in l, prazo=20)

    b.escolherNoMenu(RELATORIO)
    aviso = leitor.lerCena(b, nome="Relatório para o suporte")
    assert aviso, "o aviso do relatório não apareceu"
    caminho = b.prefixo.pastaDados / "relatorio.txt"
    onde = b.prefixo.caminhoWindows(caminho)
    assert ("Copiei um relatório para o suporte: é só colar na conversa com o suporte. Ele também "
            f"ficou salvo em {onde}.") in aviso.nomes("statictext"), aviso

    texto = caminho.read_text(encoding="utf-8")
    assert b.areaDeTransferencia() == texto
    for secao in ["Relatório do Tocaviso para o suporte", "== Versão ==\nTocaviso 1.3.0\nWindows: ",
                  "== Configuração ==", "Tenant: loja\nDDD: 11\n", "== Portas ==\nCOM7 — nota ",
                  "== Bina ==\nA bina está conectada na COM7 (Toptron) e pronta para avisar.\nDesde ",
                  "== Início com o Windows ==", " — aponta para a cópia instalada: sim\n",
                  "Tarefa \"Tocaviso Reabrir\": ", "Tocaviso.lnk: existe",
                  "== Últimas ligações (até 20) ==", " — 51 ****-7766 — COM7 (Toptron) — aviso entregue\n",
                  " — 11 ****-0001 — COM7 (Toptron) — aviso entregue\n",
                  "== Registro (últimas 200 linhas) ==", "LIGAÇÃO de 51 ****-7766 (toptron linha 1)"]:
        assert secao in texto, (secao, texto)
    for numero in NUMEROS:
        # Whole, or as the list and the scenes show it.
        for forma in (numero, numero[2:], f"{numero[:2]} {numero[2:-4]}-{numero[-4:]}"):
            assert forma not in texto, (forma, texto)
    # The log's own lines hold the numbers: the report masked them.
    assert NUMEROS[1] in b.prefixo.log()
