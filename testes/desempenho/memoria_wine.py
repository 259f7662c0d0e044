"""Memory of the resident program at rest under Wine, beside its floor measured in the same run: the
empty resident program build/windows/piso_residente.exe (a window, a tray icon, the same system DLLs),
on the same Wine desktop of the same prefix. Reported: resident memory (VmRSS) of each, the program's
own share (the difference), at rest with a silent device after a start by hand, in the same process
after its status scene was shown and closed (twice, the time to the scene given each time), at rest
after a logon start, in that process after one call was alerted, at the next logon start with that
call in the list, and in a process that showed the Pronto scene of an installation; and where the
difference lies, by kind of mapping (/proc/<pid>/smaps), at rest, after the status scene and after the call.

Used by figuras_wine.py; alone: /usr/bin/python3 testes/desempenho/memoria_wine.py [exe]
"""
import os
import pathlib
import subprocess
import sys
import time

RAIZ = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(RAIZ / "testes" / "e2e"))

from simuladores import dispositivos as d  # noqa: E402
from simuladores.bancada import bancadaMontada  # noqa: E402
from simuladores.wine import PrefixoWine, executavel  # noqa: E402

MiB = 1024 * 1024


def piso():
    return pathlib.Path(os.environ.get("TOCAVISO_PISO", RAIZ / "build" / "windows" / "piso_residente.exe"))


def dlls(exe):
    """The DLLs an executable imports, lower case."""
    saida = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], capture_output=True, text=True).stdout
    return sorted({l.split(":", 1)[1].strip().lower() for l in saida.splitlines() if "DLL Name:" in l})


def pidDe(prefixo, nome, prazo=60.0):
    fim = time.monotonic() + prazo
    while time.monotonic() < fim:
        for pid, argv in prefixo._doPrefixo():
            if argv[0].replace("\\", "/").rsplit("/", 1)[-1].lower() == nome.lower():
                return pid
        time.sleep(0.1)
    raise RuntimeError(f"{nome} não apareceu no prefixo")


def rssKiB(pid):
    for linha in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if linha.startswith("VmRSS:"):
            return int(linha.split()[1])
    raise KeyError("VmRSS")


def parado(pid, segundos=8.0, passo=0.5):
    """VmRSS once it has not changed for `segundos` (at most a minute of waiting), in KiB."""
    fim = time.monotonic() + 60
    ultimo, desde = rssKiB(pid), time.monotonic()
    while time.monotonic() < fim:
        time.sleep(passo)
        agora = rssKiB(pid)
        if agora != ultimo:
            ultimo, desde = agora, time.monotonic()
        elif time.monotonic() - desde >= segundos:
            break
    return ultimo


def esperarFios(pid, n, prazo=120.0):
    """Waits until the process has at most `n` threads (Wine's own end on their own time: WinHTTP
    keeps an idle connection for 30 s, and a thread that goes with it)."""
    fim = time.monotonic() + prazo
    while len(list(pathlib.Path(f"/proc/{pid}/task").iterdir())) > n:
        if time.monotonic() > fim:
            raise RuntimeError(f"o processo não voltou a {n} linhas de execução")
        time.sleep(0.5)


def porTipo(pid, exe):
    """Resident KiB by kind of mapping: the program's own image, Windows DLLs, Wine's Unix
    libraries, thread stacks and heaps (anonymous), and the rest."""
    tipos = {}
    nome = None
    for linha in pathlib.Path(f"/proc/{pid}/smaps").read_text().splitlines():
        campos = linha.split()
        if campos and "-" in campos[0] and len(campos) >= 5 and not campos[0].endswith(":"):
            caminho = " ".join(campos[5:]) if len(campos) > 5 else ""
            base = caminho.rsplit("/", 1)[-1].lower()
            if base == exe.name.lower():
                nome = "imagem do .exe"
            elif base.endswith(".dll") or base.endswith(".drv") or base.endswith(".exe"):
                nome = "DLLs do Windows"
            elif ".so" in base or "wine" in caminho:
                nome = "bibliotecas do Wine e do Linux"
            elif caminho.startswith("[stack") or caminho == "[heap]" or caminho == "":
                nome = "anônima (heaps, pilhas, buffers)"
            else:
                nome = "outros (" + (base or caminho) + ")"
        elif campos and campos[0] == "Rss:" and nome:
            tipos[nome] = tipos.get(nome, 0) + int(campos[1])
    return tipos


def esperarCena(b, prazo=60.0):
    """Waits until a scene covers the desktop's middle and its opening animation is over; the
    monotonic time at which it was first seen."""
    w, h = PrefixoWine.MESA
    fundo = None
    fim = time.monotonic() + prazo
    while time.monotonic() < fim:
        tela = b.tela.capturar()
        fundo = fundo or tela.pixel(5, 5)
        if tela.pixel(w // 2, h // 2) != fundo:
            visto = time.monotonic()
            time.sleep(3)
            return visto
        time.sleep(0.1)
    raise RuntimeError("a cena não apareceu")


def calado(b, *args):
    """Starts the program with a silent device plugged in; its pid once it listens and its tray
    icon is there."""
    bina = b.plugar(d.Toptron, "COM7")
    b.iniciarNaMesa(*args)
    b.esperarEscuta(bina, prazo=60)
    b.icone()
    return bina, pidDe(b.prefixo, "tocaviso.exe")


def medir(exe=None):
    """Lines (label, KiB), the seconds from a show request to its scene (first and second time),
    and the breakdown of the difference, measured in one prefix."""
    exe = pathlib.Path(exe or executavel()).resolve()
    p = piso().resolve()
    for f in (exe, p):
        if not f.exists():
            raise SystemExit(f"{f} não existe: compile o build windows primeiro")
    linhas = []
    tempos = []
    with bancadaMontada(comTela=True) as b:
        b.exe = exe
        b.iniciarNaMesa(exe=p)
        b.icone()
        pidPiso = pidDe(b.prefixo, p.name)
        rssPiso = parado(pidPiso)
        tiposPiso = porTipo(pidPiso, p)
        b.limpar()

        b.configurar()
        _, pid = calado(b)
        rss = parado(pid)
        tipos = porTipo(pid, b.copiaInstalada())
        # The same process after its status scene was shown and closed, twice: the user opens the
        # program again (the running copy is asked to show itself) and dismisses it with Esc.
        depoisDaSituacao = []
        for _ in range(2):
            t0 = time.monotonic()
            b.prefixo.executar(b.copiaInstalada(), prazo=60)
            tempos.append(esperarCena(b) - t0)
            b.tela.teclas("Escape")
            b.semCena(prazo=15)
            depoisDaSituacao.append(parado(pid))
        tiposDepois = porTipo(pid, b.copiaInstalada())
        b.limpar()

        # As Windows starts it at logon, the way it rests in a shop most days: a start with
        # "--segundo-plano" does not look over the reopen task (the Task Scheduler's COM DLLs,
        # which Wine never unloads, stay out of the process).
        b.configurar()
        bina, pid = calado(b, "--segundo-plano")
        rssLogon = parado(pid)
        # The same process after one call alerted: under Wine, WinHTTP's first request loads
        # crypt32 and bcrypt, whose start loads GnuTLS, and the alerts' worker stays: three
        # threads once the idle connection and its thread are gone.
        bina.ligar("1133330001")
        b.web.esperarPedidos(1)
        esperarFios(pid, 3)
        rssLigacao = parado(pid)
        tiposLigacao = porTipo(pid, b.copiaInstalada())
        # The next logon, with that call in the list: as a shop's program starts on every day
        # after its first call.
        b.parar()
        _, pid = calado(b, "--segundo-plano")
        rssComLista = parado(pid)
        b.limpar()

        # As after an installation: the Pronto scene shows once the device is found; Enter closes it.
        bina = b.plugar(d.Toptron, "COM7")
        b.configurar()
        b.iniciarNaMesa("--instalado", "--segundo-plano", "--pos-troca")
        b.esperarEscuta(bina, prazo=60)
        esperarCena(b)
        b.tela.teclas("Return")
        b.semCena(prazo=15)
        pid = pidDe(b.prefixo, "tocaviso.exe")
        rssPronto = parado(pid)
        b.limpar()
    linhas.append(("piso: programa residente vazio", rssPiso))
    linhas.append(("tocaviso, aparelho calado", rss))
    linhas.append(("  depois da cena da situação", depoisDaSituacao[0]))
    linhas.append(("  depois dela outra vez", depoisDaSituacao[1]))
    linhas.append(("tocaviso subido no login, calado", rssLogon))
    linhas.append(("  depois de uma ligação avisada", rssLigacao))
    linhas.append(("  no login seguinte, com a lista", rssComLista))
    linhas.append(("tocaviso, depois do Pronto", rssPronto))
    return linhas, tempos, (tiposPiso, tipos, tiposDepois, tiposLigacao), dlls(exe) == dlls(p)


def imprimir(exe=None):
    linhas, tempos, (tiposPiso, tipos, tiposDepois, tiposLigacao), mesmas = medir(exe)
    piso_ = linhas[0][1]
    print(f"{'memória residente (VmRSS)':<34}{'MiB':>8}{'própria':>10}")
    for rotulo, kib in linhas:
        propria = "" if kib is piso_ else f"{(kib - piso_) / 1024:>10.2f}"
        print(f"{rotulo:<34}{kib / 1024:>8.2f}{propria}")
    if not mesmas:
        print("  (o piso importa winhttp e dbghelp, que o programa carrega da System32 ao rodar)")
    print("a cena da situação abriu em " + ", ".join(f"{t:.1f} s" for t in tempos)
          + " (pedido de outra cópia até a cena na tela)")
    print(f"{'onde está a diferença':<34}{'piso':>8}{'parado':>10}{'depois':>10}{'ligação':>10}  (MiB)")
    todos = (tiposPiso, tipos, tiposDepois, tiposLigacao)
    for nome in sorted(set().union(*todos)):
        valores = [t.get(nome, 0) / 1024 for t in todos]
        if max(valores) >= 0.05:
            print(f"  {nome:<32}" + "".join(f"{v:>{8 if i == 0 else 10}.2f}" for i, v in enumerate(valores)))


if __name__ == "__main__":
    imprimir(sys.argv[1] if len(sys.argv) > 1 else None)
