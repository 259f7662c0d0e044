"""Start-up of the real executable: version, bad command line, first configuration, file beside
the executable."""
import shutil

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


def test_versao_na_saida_padrao(bancada):
    r = bancada.executar("--versao")
    assert r.returncode == 0
    assert r.stdout == b"tocaviso 1.3.0\n"


def test_opcao_ruim_sai_2_com_uso_e_sem_log(bancada):
    r = bancada.executar("--tenant=loja", "--nao-existe")
    assert r.returncode == 2
    erro = r.stderr.decode("utf-8")
    assert "opção desconhecida: -nao-existe" in erro
    for opcao in ("--tenant texto", "--baud inteiro", "--versao", "--testar texto"):
        assert opcao in erro
    # the switches the program writes for itself work, but a person is not shown them
    for interna in ("segundo-plano", "pos-troca", "instalado", "oculto"):
        assert interna not in erro
    assert not bancada.prefixo.arquivoLog.exists()
    assert not (bancada.prefixo.pastaDados / "tocaviso.json").exists()


def test_ajuda_do_windows_mostra_o_uso_e_sai_0(bancada):
    for pedido in ("/?", "-?", "/h", "--help"):
        r = bancada.executar(pedido)
        assert r.returncode == 0, pedido
        uso = r.stdout.decode("utf-8")
        assert uso.startswith("Uso: tocaviso"), pedido
        assert "start /wait tocaviso --testar" in uso
        assert "segundo-plano" not in uso
    # nothing started: no log, no configuration asked for or saved
    assert not bancada.prefixo.arquivoLog.exists()
    assert not (bancada.prefixo.pastaDados / "tocaviso.json").exists()


def test_primeira_subida_grava_a_configuracao_e_a_linha_de_inicio(bancada):
    bancada.iniciarSemConfig("--tenant=MinhaLoja", "--ddd", "51")
    bancada.esperarLog("tocaviso 1.3.0 — tenant=minhaloja porta=auto modelo=auto")
    dados = bancada.prefixo.pastaDados
    assert (dados / "tocaviso.json").read_bytes() == ARQUIVO_MINHALOJA
    assert (dados / "queda.log").read_bytes() == b""


def test_tenant_invalido_pede_de_novo(bancada):
    r = bancada.executar("--tenant=-loja")
    assert r.returncode == 0
    assert ('configuração inválida (tenant inválido: "-loja" (use o subdomínio do cliente, ex.: dev)): '
            'pedindo de novo') in bancada.linhas()
    assert not (bancada.prefixo.pastaDados / "tocaviso.json").exists()


def test_ddd_da_linha_de_comando_so_com_codigo_em_uso(bancada):
    for ddd, motivo in (("20", "esse DDD não existe"), ("00", "o DDD não começa com 0")):
        r = bancada.executar("--tenant=loja", "--ddd", ddd)
        assert r.returncode == 0, ddd
        assert (f'configuração inválida (ddd inválido: "{ddd}" ({motivo})): pedindo de novo'
                in bancada.linhas()), ddd
        assert not (bancada.prefixo.pastaDados / "tocaviso.json").exists(), ddd


def test_arquivo_com_bom_ao_lado_do_executavel(bancada):
    pasta = bancada.prefixo.pasta / "drive_c" / "Loja Ação"
    pasta.mkdir(exist_ok=True)
    exe = pasta / "tocaviso.exe"
    shutil.copy(bancada.exe, exe)
    (pasta / "tocaviso.json").write_bytes(
        b'\xef\xbb\xbf{"Tenant": "BomLoja", "ddd": "21", "porta": " COM7 ", "desconhecida": 1}')
    bancada.iniciarSemConfig(exe=exe)
    bancada.esperarLog("tocaviso 1.3.0 — tenant=bomloja porta=COM7 modelo=auto")
    gravado = (bancada.prefixo.pastaDados / "tocaviso.json").read_text(encoding="utf-8")
    assert '"tenant": "bomloja"' in gravado and '"ddd": "21"' in gravado
