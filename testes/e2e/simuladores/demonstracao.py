"""The main job shown end to end: a simulated Toptron among a printer, a Bluetooth link and the
motherboard's port; a local web system; tocaviso.exe under Wine finds the device, a call comes in
and the alert arrives. Run by ferramentas/demonstrar.sh."""
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))

from simuladores import dispositivos as d  # noqa: E402
from simuladores.bancada import bancadaMontada  # noqa: E402
from simuladores.wine import executavel  # noqa: E402


def passo(texto):
    print(f"\n==> {texto}", flush=True)


class Eco:
    """Prints the program's log lines as they appear."""

    def __init__(self, prefixo):
        self.prefixo = prefixo
        self.vistas = 0

    def mostrar(self):
        linhas = self.prefixo.linhasLog()
        for l in linhas[self.vistas:]:
            print(f"    log | {l}", flush=True)
        self.vistas = len(linhas)


def main():
    exe = executavel()
    if not exe.exists():
        raise SystemExit(f"{exe} não existe")
    passo("criando um Windows de teste (prefixo do Wine)")
    # A private virtual display, so that the program makes its tray and its windows as on a desktop;
    # nothing shows on the developer's own screen.
    with bancadaMontada(comTela=True) as bancada:
        prefixo, web = bancada.prefixo, bancada.web
        eco = Eco(prefixo)
        print(f"    as janelas do programa vão para uma tela virtual só desta demonstração (Xvfb {bancada.tela.display})")
        print(f"    sistema web local em http://127.0.0.1:{web.porta}/alertas/ligacao/{{numero}}")
        passo("ligando as portas seriais: impressora (COM6), Bluetooth (COM5), porta da placa (COM1) "
              "e a bina Toptron num adaptador FTDI (COM7)")
        bancada.chamarizes()
        bina = bancada.plugar(d.Toptron, "COM7")
        passo(f"rodando {exe.name} sob Wine, com porta e modelo automáticos")
        # On Wine's own desktop, whose taskbar has the notification area for the tray icon.
        bancada.configurar()
        bancada.iniciarNaMesa(exe=exe)
        fim = time.monotonic() + 60
        while not any(l.startswith("[COM7] monitorando:") for l in prefixo.linhasLog()):
            eco.mostrar()
            if time.monotonic() > fim:
                raise SystemExit("o programa não achou a bina em 60 s")
            time.sleep(0.1)
        eco.mostrar()
        passo("o telefone toca: a bina manda o quadro da ligação de (11) 3333-4444 na linha 1")
        t0 = bina.ligar("1133334444")
        pedidos = web.esperarPedidos(1, prazo=20)
        if not pedidos:
            eco.mostrar()
            raise SystemExit("o alerta não chegou ao sistema web")
        p = pedidos[0]
        passo(f"o sistema web recebeu o alerta {(p.quando - t0) * 1000:.0f} ms depois do último byte da bina")
        print(f"    GET {p.caminho}")
        print(f"    User-Agent: {p.cabecalhos.get('User-Agent')}")
        fim = time.monotonic() + 5
        while not any(l.startswith("ok 200 ") for l in prefixo.linhasLog()) and time.monotonic() < fim:
            time.sleep(0.1)
        eco.mostrar()
        print("\npronto.")


if __name__ == "__main__":
    main()
