"""The data folder on a full disk (a small tmpfs mounted over it, which needs root): log lines are
written whole or not at all, the log stays valid UTF-8, the configuration file stays whole, and
alerts go on. And a configuration file that cannot be decoded is kept beside it before the first
save replaces it."""
import errno
import json
import os
import re
import subprocess
import time

import pytest

from simuladores import dispositivos as d

DATA_HORA = re.compile(rb"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ")


@pytest.fixture
def pastaPequena(bancada):
    """The bench's data folder as a 1 MiB tmpfs; the test is skipped, saying why, where that cannot
    be mounted."""
    pasta = bancada.prefixo.pastaDados
    pasta.mkdir(parents=True, exist_ok=True)
    if os.geteuid() != 0:
        pytest.skip("montar um tmpfs sobre a pasta de dados pede root: teste do disco cheio pulado")
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", str(pasta)],
                       capture_output=True, text=True)
    if r.returncode != 0:
        pytest.skip(f"não foi possível montar um tmpfs em {pasta}: {r.stderr.strip()}; teste pulado")
    try:
        yield pasta
    finally:
        bancada.prefixo.encerrar()  # the program holds the log open
        subprocess.run(["umount", str(pasta)], check=False)


def encher(caminho):
    """Writes until the disk refuses a single byte more."""
    with open(caminho, "wb", buffering=0) as f:
        for tamanho in (65536, 4096, 1):
            try:
                while True:
                    f.write(b"\0" * tamanho)
            except OSError as e:
                assert e.errno == errno.ENOSPC, e


def test_pasta_de_dados_cheia_nao_corta_linhas_nem_a_configuracao(bancada, pastaPequena):
    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.iniciar()
    bancada.esperarEscuta(bina)
    cfg = bancada.esperarConfig(lambda c: c.get("ultima_porta") == "COM7")
    assert cfg.get("ultima_porta") == "COM7", cfg

    encher(pastaPequena / "enchimento")
    # Lines of every length, so that one of them meets the end of the space half-way.
    for i in range(60):
        bina.enviar(("ação " * (1 + i % 37)).encode())
        time.sleep(0.05)
    bina.porta.esperarLido()
    time.sleep(1.5)  # the silence after which the parser drops what it holds
    bina.ligar("1133334444")
    assert [p.caminho for p in bancada.web.esperarPedidos(1, prazo=15)] == ["/alertas/ligacao/1133334444"]

    (pastaPequena / "enchimento").unlink()
    bina.ligar("1133335555")
    bancada.esperarLog("LIGAÇÃO de 1133335555 (toptron linha 1)", prazo=15)

    bruto = bancada.prefixo.arquivoLog.read_bytes()
    bruto.decode("utf-8")  # strict: raises on any invalid byte
    linhas = bruto.split(b"\n")
    assert linhas[-1] == b""
    for linha in linhas[:-1]:
        assert DATA_HORA.match(linha), linha
        assert not DATA_HORA.search(linha, 1), f"pedaço de linha colado na seguinte: {linha!r}"
    assert bancada.config() == cfg
    assert not (pastaPequena / "tocaviso.json.tmp").exists()


def test_configuracao_que_nao_decodifica_e_guardada_antes_de_ser_substituida(bancada):
    pasta = bancada.prefixo.pastaDados
    pasta.mkdir(parents=True, exist_ok=True)
    ruim = '{"tenant": "loja", "url": "https://meu.sistema/{numero}", "ddd": "11",'.encode()
    (pasta / "tocaviso.json").write_bytes(ruim)
    bancada.iniciarSemConfig("--tenant", "loja")
    bancada.esperarLog("tocaviso 1.3.0", prazo=60)
    assert (pasta / "tocaviso.json.invalido").read_bytes() == ruim
    assert json.loads((pasta / "tocaviso.json").read_text(encoding="utf-8"))["tenant"] == "loja"
    caminho = bancada.prefixo.caminhoWindows(pasta / "tocaviso.json")
    bancada.esperarLog(f"aviso: {caminho} não pôde ser lido; o original foi guardado em {caminho}.invalido")
