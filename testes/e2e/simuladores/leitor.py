"""What a screen reader is told of the program's scene window: the tests' reading client
(build/windows/leitor_acessivel.exe, built with the Windows tests) run in the bench's prefix,
looking into the program's Wine desktop, writing the parts MSAA gives to a file.

The screenshots check what a scene draws; this checks what it says."""
import datetime
import itertools
import json
import os
import pathlib
import subprocess
import time

from .wine import RAIZ

_numeros = itertools.count()


def leitor():
    """The reading client (TOCAVISO_LEITOR overrides it)."""
    return pathlib.Path(os.environ.get("TOCAVISO_LEITOR", RAIZ / "build" / "windows" / "leitor_acessivel.exe"))


class Leitura:
    """The parts of one scene in the order a reader walks them; each a dict with "nivel", "papel"
    (MSAA's role: dialog, statictext, text, pushbutton, link, list, listitem, alert), "nome",
    "valor", "descricao", "atalho", "acao", "estados" and "lugar" (x, y, w, h on the screen)."""

    def __init__(self, partes):
        self.partes = partes

    @property
    def titulo(self):
        return self.partes[0]["nome"] if self.partes else None

    def nomes(self, papel):
        """The names of the parts of that role, in reading order."""
        return [p["nome"] for p in self.partes if p["papel"] == papel]

    def parte(self, nome, papel=None):
        for p in self.partes:
            if p["nome"] == nome and (papel is None or p["papel"] == papel):
                return p
        raise AssertionError(f"nenhuma parte {papel or ''} {nome!r}: {self}")

    def focada(self):
        """The part with the keyboard's focus, if any."""
        return next((p for p in self.partes if "focused" in p["estados"]), None)

    def filhos(self, parte):
        """The parts right under `parte`."""
        i = self.partes.index(parte)
        r = []
        for p in self.partes[i + 1:]:
            if p["nivel"] <= parte["nivel"]:
                break
            if p["nivel"] == parte["nivel"] + 1:
                r.append(p)
        return r

    def __repr__(self):
        return "\n".join("  " * p["nivel"] + f'{p["papel"]} {p["nome"]!r}'
                         + (f' = {p["valor"]!r}' if p["valor"] else "") for p in self.partes)


def lerCena(b, nome=None, prazo=30.0):
    """Runs the client once in the bench's prefix: the parts of the scene window on the program's
    desktop (of the scene whose dialog is named `nome`, when given, waited for up to `prazo`
    seconds); None when none showed."""
    if not leitor().exists():
        raise AssertionError(f"falta o leitor {leitor()}: compile com 'cmake --build --preset windows'")
    arquivo = b.prefixo.pasta / "drive_c" / f"leitura-{os.getpid()}-{next(_numeros)}.json"
    # The client looks into the program's desktop (the one iniciarNaMesa starts it in) from outside:
    # a process that joins it has Wine set its work area up again (see leitor_acessivel.cpp).
    args = ["wine", str(leitor()), b.prefixo.caminhoWindows(arquivo), "--mesa", "tocaviso",
            "--esperar", str(prazo)]
    if nome:
        args += ["--nome", nome]
    try:
        r = subprocess.run(args, env=b.prefixo.ambiente, timeout=prazo + 60, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        assert r.returncode in (0, 1), f"o leitor saiu com {r.returncode}"
        linhas = [json.loads(l) for l in arquivo.read_text(encoding="utf-8").splitlines() if l.strip()]
    finally:
        arquivo.unlink(missing_ok=True)
    assert linhas and linhas[-1] == {"fim": True}, linhas
    if any("erro" in l for l in linhas):
        return None
    return Leitura([l for l in linhas if "papel" in l])


def esperarLeitura(b, teste, nome=None, prazo=40.0):
    """Reads the scene until `teste(leitura)` holds; the reading, or AssertionError with the last."""
    fim = time.monotonic() + prazo
    while True:
        lida = lerCena(b, nome=nome, prazo=max(1.0, fim - time.monotonic()))
        if lida and teste(lida):
            return lida
        if time.monotonic() >= fim:
            raise AssertionError(f"a leitura esperada não veio em {prazo:.0f} s; a última:\n{lida}")
        time.sleep(0.2)


def quando(hora, agora=None):
    """How the call list names the moment of a call at `hora` (a datetime): "hoje às 14:05",
    "ontem às 23:59" or "28/12 às 09:01", as of `agora`."""
    agora = agora or datetime.datetime.now()
    dias = (agora.date() - hora.date()).days
    dia = {0: "hoje", 1: "ontem"}.get(dias, hora.strftime("%d/%m"))
    return f"{dia} às {hora.strftime('%H:%M')}"


def momentos(b, numero):
    """The minutes the program may have recorded the call of `numero` at (datetimes): that of its
    "LIGAÇÃO de" log line, and the next one too when the line was written in a minute's last
    second (the record takes the clock a moment after the line)."""
    linhas = [l for l in b.prefixo.log().splitlines() if f"LIGAÇÃO de {numero} " in l]
    assert linhas, f"a ligação de {numero} não está no registro"
    t = datetime.datetime.strptime(linhas[-1][:19], "%Y/%m/%d %H:%M:%S")
    minuto = t.replace(second=0)
    return [minuto, minuto + datetime.timedelta(minutes=1)] if t.second == 59 else [minuto]
