"""Start-up of the real executable: version, bad command line, first configuration, file beside
the executable."""
import shutil

from conftest import EXE

ARQUIVO_MINHALOJA = (
    b'{\n'
    b'  "tenant": "minhaloja",\n'
    b'  "porta": "auto",\n'
    b'  "modelo": "auto",\n'
    b'  "baud": 0,\n'
    b'  "ddd": "51",\n'
    b'  "url": ""\n'
    b'}\n'
)


def test_versao_na_saida_padrao(wine):
    r = wine.rodar("--versao")
    assert r.returncode == 0
    assert r.stdout == b"tocaviso 1.3.0\n"


def test_opcao_ruim_sai_2_com_uso_e_sem_log(wine):
    r = wine.rodar("--tenant=loja", "--nao-existe")
    assert r.returncode == 2
    erro = r.stderr.decode("utf-8")
    assert "opção desconhecida: -nao-existe" in erro
    for opcao in ("--tenant texto", "--baud inteiro", "--segundo-plano", "--versao", "--oculto"):
        assert opcao in erro
    assert not wine.log.exists()
    assert not (wine.dados / "tocaviso.json").exists()


def test_primeira_subida_grava_a_configuracao_e_a_linha_de_inicio(wine):
    wine.iniciar("--tenant=MinhaLoja", "--ddd", "51")
    assert wine.esperar_log("tocaviso 1.3.0 — tenant=minhaloja porta=auto modelo=auto")
    assert (wine.dados / "tocaviso.json").read_bytes() == ARQUIVO_MINHALOJA
    assert (wine.dados / "queda.log").read_bytes() == b""


def test_tenant_invalido_pede_de_novo(wine):
    r = wine.rodar("--tenant=-loja")
    assert r.returncode == 0
    assert ('configuração inválida (tenant inválido: "-loja" (use o subdomínio do cliente, ex.: dev)): '
            'pedindo de novo') in wine.mensagens_log()
    assert not (wine.dados / "tocaviso.json").exists()


def test_arquivo_com_bom_ao_lado_do_executavel(wine):
    pasta = wine.prefixo / "drive_c" / "Loja Ação"
    pasta.mkdir(exist_ok=True)
    exe = pasta / "tocaviso.exe"
    shutil.copy(EXE, exe)
    (pasta / "tocaviso.json").write_bytes(
        b'\xef\xbb\xbf{"Tenant": "BomLoja", "ddd": "21", "porta": " COM7 ", "desconhecida": 1}')
    wine.iniciar(exe=exe)
    assert wine.esperar_log("tocaviso 1.3.0 — tenant=bomloja porta=COM7 modelo=auto")
    gravado = (wine.dados / "tocaviso.json").read_text(encoding="utf-8")
    assert '"tenant": "bomloja"' in gravado and '"ddd": "21"' in gravado
