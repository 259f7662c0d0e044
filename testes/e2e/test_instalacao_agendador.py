"""A Task Scheduler that does not answer (its service's process halted) holds up neither a start,
nor the rest of the registration, nor a removal: the reopen task is done apart, and again later."""
import os
import signal
import time

from simuladores import dispositivos as d


def test_agendador_calado_nao_segura_a_subida_e_a_tarefa_vem_depois(bancada):
    """The Task Scheduler's service stopped (its process halted) while a start by hand runs: the
    copy listens and alerts at once, the Run value, the uninstall entry and the shortcuts are
    made, and the task is registered once the scheduler answers again. A removal meanwhile
    removes the rest and ends."""
    prefixo = bancada.prefixo
    bina = bancada.plugar(d.Toptron, "COM7")
    bancada.configurar()
    instalado = bancada.copiaInstalada()
    # A first start by hand registers everything, which starts the scheduler's service (under Wine
    # a svchost of its own); then a "cleaner" takes it all away and only the copy is ended.
    antes = len(bancada.linhas())
    prefixo.iniciar(instalado)
    bancada.esperarTarefa(desde=antes)
    for pid in bancada.esperarPids(1):
        os.kill(pid, signal.SIGKILL)
    assert bancada.esperarPids(0) == []
    bancada.desfazerIntegracao()
    [servico] = [pid for pid, argv in prefixo._doPrefixo()
                 if argv[0].lower().endswith("svchost.exe") and "netsvcs" in argv]
    os.kill(servico, signal.SIGSTOP)
    try:
        antes = len(bancada.linhas())
        t0 = time.monotonic()
        prefixo.iniciar(instalado)
        bancada.esperarLog(lambda l: l.startswith("[COM7] monitorando:"), desde=antes, prazo=45)
        bancada.medida("subida pelo usuário com o Agendador calado, até escutar a bina", time.monotonic() - t0)
        bina.ligar("1133330005")
        assert [p.caminho for p in bancada.web.esperarPedidos(1)] == ["/alertas/ligacao/1133330005"]
        # The repair apart does the rest before it asks the scheduler: the uninstall entry last.
        bancada.esperarLog(lambda l: l.startswith("registro: HKCU") and '"NoRepair" = 1' in l, desde=antes)
        assert bancada.integracao() == {"run": True, "desinstalar": True, "tarefa": False,
                                        "atalhos": [True, True]}
        # The registering process gives up by itself; the copy says when it tries again.
        bancada.esperarLog('aviso: a tarefa "Tocaviso Reabrir" não foi registrada (o Agendador de '
                           "Tarefas não respondeu): tento de novo daqui a 1 min", desde=antes, prazo=60)
    finally:
        os.kill(servico, signal.SIGCONT)
    bancada.esperarLog(lambda l: l.startswith('tarefa "Tocaviso Reabrir" registrada para'), desde=antes,
                       prazo=120)
    assert prefixo.arquivoTarefa.exists()
    assert len(bancada.esperarPids(1)) == 1

    # The removal, with the scheduler halted again: everything else goes, and it ends.
    os.kill(servico, signal.SIGSTOP)
    try:
        t0 = time.monotonic()
        r = bancada.executar("--remover", exe=instalado, prazo=90)
        bancada.medida("remoção com o Agendador calado", time.monotonic() - t0)
    finally:
        os.kill(servico, signal.SIGCONT)
    saida = r.stdout.decode("utf-8").splitlines()
    assert r.returncode == 0 and "O Tocaviso foi removido deste computador." in saida, saida
    assert any(l.endswith('aviso: a tarefa "Tocaviso Reabrir" pode ter ficado: tocaviso.exe --integrar '
                          "saiu com o código 2") for l in saida), saida
    assert bancada.integracao() == {"run": False, "desinstalar": False, "tarefa": True,
                                    "atalhos": [False, False]}
