#include "instalacao/tarefa.hpp"

#include <cstdint>

#include "base/utf.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {
namespace {

// Element content: the three markup characters escaped (a Windows path cannot hold a double quote).
std::string escaparXml(std::string_view s) {
  // The path comes from the profile's folder names (LOCALAPPDATA may say anything): a byte that is
  // no UTF-8, or a character XML cannot hold even escaped (most controls), would make the whole
  // definition unreadable to the scheduler, so it stands as U+FFFD.
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const PontoUtf8 p = lerUtf8(s, i);
    const char32_t c = p.ponto;
    const bool cabe = p.valido && (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                                   (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000);
    if (!cabe)
      r += "\xEF\xBF\xBD";
    else if (c == '&')
      r += "&amp;";
    else if (c == '<')
      r += "&lt;";
    else if (c == '>')
      r += "&gt;";
    else
      r.append(s.substr(i, p.tamanho));
    i += p.tamanho;
  }
  return r;
}

}  // namespace

std::string xmlReabrir(const std::string& exe) {
  // The whole document is fixed but for the command, so it is written out as the scheduler will
  // store it; the tests compare it byte for byte.
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo>\n"
         "    <Description>Reabre o Tocaviso se ele for fechado.</Description>\n"
         "  </RegistrationInfo>\n"
         "  <Triggers>\n"
         "    <TimeTrigger>\n"
         "      <StartBoundary>2020-01-01T00:00:00</StartBoundary>\n"
         "      <Enabled>true</Enabled>\n"
         "      <Repetition>\n"
         "        <Interval>PT1M</Interval>\n"
         "        <StopAtDurationEnd>false</StopAtDurationEnd>\n"
         "      </Repetition>\n"
         "    </TimeTrigger>\n"
         "  </Triggers>\n"
         "  <Principals>\n"
         "    <Principal id=\"Author\">\n"
         "      <LogonType>InteractiveToken</LogonType>\n"
         "      <RunLevel>LeastPrivilege</RunLevel>\n"
         "    </Principal>\n"
         "  </Principals>\n"
         "  <Settings>\n"
         "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
         "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
         "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
         "    <AllowHardTerminate>false</AllowHardTerminate>\n"
         "    <StartWhenAvailable>true</StartWhenAvailable>\n"
         "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n"
         "    <IdleSettings>\n"
         "      <StopOnIdleEnd>false</StopOnIdleEnd>\n"
         "      <RestartOnIdle>false</RestartOnIdle>\n"
         "    </IdleSettings>\n"
         "    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
         "    <Enabled>true</Enabled>\n"
         "    <Hidden>false</Hidden>\n"
         "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
         "    <Priority>7</Priority>\n"
         "  </Settings>\n"
         "  <Actions Context=\"Author\">\n"
         "    <Exec>\n"
         "      <Command>" +
         escaparXml(exe) +
         "</Command>\n"
         "      <Arguments>--segundo-plano</Arguments>\n"
         "    </Exec>\n"
         "  </Actions>\n"
         "</Task>";
}

std::string utf16LEbom(std::string_view texto) {
  std::string r = "\xFF\xFE";
  auto unidade = [&r](uint32_t u) {
    r += static_cast<char>(u & 0xFF);
    r += static_cast<char>(u >> 8);
  };
  // largo() gives code points where wchar_t is 32 bits and UTF-16 units where it is 16; pairs are
  // made here for the first case and pass through unchanged in the second.
  for (wchar_t w : largo(texto)) {
    uint32_t cp = static_cast<uint32_t>(w);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unidade(0xD800 + (cp >> 10));
      unidade(0xDC00 + (cp & 0x3FF));
    } else {
      unidade(cp);
    }
  }
  return r;
}

std::vector<std::string> argumentosCriarTarefa(const std::string& nome,
                                               const std::string& arquivoXml) {
  // "/f" replaces a task of the same name, as the COM way's TASK_CREATE_OR_UPDATE does.
  return {"/create", "/tn", nome, "/xml", arquivoXml, "/f"};
}

std::vector<std::string> argumentosApagarTarefa(const std::string& nome) {
  return {"/delete", "/tn", nome, "/f"};
}

Status registrarReabrir(const std::string& exe, Agendador& com, Agendador& ferramenta) {
  const std::string xml = xmlReabrir(exe);
  const std::string nome(kNomeTarefa);
  auto r = com.registrar(nome, xml);
  if (r) {
    logf("tarefa %q registrada para %s", nome, exe);
    return r;
  }
  logf("aviso: Agendador de Tarefas por COM: %v; usando schtasks", r.erro());
  if (auto f = ferramenta.registrar(nome, xml); !f) return f;
  logf("tarefa %q registrada por schtasks para %s", nome, exe);
  return sucesso();
}

std::vector<std::string> argumentosConsultarTarefa(const std::string& nome) {
  return {"/query", "/tn", nome};
}

Resultado<bool> existeReabrir(Agendador& com, Agendador& ferramenta) {
  const std::string nome(kNomeTarefa);
  if (auto r = com.existe(nome)) return r;
  return ferramenta.existe(nome);
}

Status cuidarDaTarefa(const std::string& exe, PassoTarefa passo, Agendador& com,
                      Agendador& ferramenta) {
  if (passo == PassoTarefa::Nenhum) return sucesso();
  if (passo == PassoTarefa::Apagar) return removerReabrir(com, ferramenta);
  if (passo == PassoTarefa::SeFaltar) {
    if (auto ha = existeReabrir(com, ferramenta); ha && ha.valor()) {
      logf("tarefa %q já registrada", kNomeTarefa);
      return sucesso();
    }
  }
  return registrarReabrir(exe, com, ferramenta);
}

Status removerReabrir(Agendador& com, Agendador& ferramenta) {
  const std::string nome(kNomeTarefa);
  if (com.apagar(nome)) return sucesso();
  return ferramenta.apagar(nome);
}

}  // namespace tocaviso
