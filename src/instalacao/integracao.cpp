#include "instalacao/integracao.hpp"

#include "base/formatar.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {
namespace {

std::string citado(const std::string& exe) { return "\"" + exe + "\""; }

// Each change goes to the log with the full key, and so does each refused one (some are optional
// and their callers carry on), so support staff can see what the program left in a user's registry
// and undo it by hand if ever needed; a value that is already right is neither written nor logged
// (every start of the installed copy refreshes the uninstall entry).
Status gravarTexto(ChaveUsuario& k, std::string_view chave, const std::string& nome,
                   const std::string& valor) {
  if (auto atual = k.lerTexto(nome); atual && atual.valor() == valor) return sucesso();
  auto r = k.gravarTexto(nome, valor);
  if (r)
    logf("registro: HKCU\\%s %q = %q", chave, nome, valor);
  else
    logf("aviso: registro: não foi possível gravar HKCU\\%s %q: %v", chave, nome, r.erro());
  return r;
}

Status gravarNumero(ChaveUsuario& k, std::string_view chave, const std::string& nome,
                    uint32_t valor) {
  if (auto atual = k.lerNumero(nome); atual && atual.valor() == valor) return sucesso();
  auto r = k.gravarNumero(nome, valor);
  if (r)
    logf("registro: HKCU\\%s %q = %d", chave, nome, valor);
  else
    logf("aviso: registro: não foi possível gravar HKCU\\%s %q: %v", chave, nome, r.erro());
  return r;
}

void cancelarLimpezaPendente(RegistroUsuario& r) {
  auto k = r.abrir(std::string(kChaveRunOnce), false);
  if (!k) return;
  auto a = k.valor()->apagarValor(std::string(kValorRun));
  if (a) {
    logf("registro: apagado HKCU\\%s %q", kChaveRunOnce, kValorRun);
  } else if (!a.erro().eh(TipoErro::NaoExiste)) {
    logf("aviso: %v", a.erro());
  }
}

// For the values whose failure does not fail the call: it is logged all the same.
void seFalhou(const Status& r) {
  if (!r) logf("aviso: %v", r.erro());
}

}  // namespace

std::string textoRun(const std::string& exe) { return citado(exe) + " --segundo-plano"; }
std::string textoRemover(const std::string& exe) { return citado(exe) + " --remover"; }

std::string pastaDoExecutavel(const std::string& exe) {
  // Windows paths whatever the build: the native tests check the texts for C:\... paths.
  const size_t i = exe.find_last_of("\\/");
  if (i == std::string::npos) return {};
  // "C:\tocaviso.exe" lives in "C:\", not in the drive-relative "C:".
  if (i == 2 && exe[1] == ':') return exe.substr(0, 3);
  return exe.substr(0, i);
}

std::vector<std::pair<std::string, std::string>> textosDesinstalar(const std::string& exe,
                                                                   std::string_view versao,
                                                                   std::string_view site) {
  return {
      {"DisplayName", "Tocaviso"},
      {"Publisher", "Brevanta LTDA"},
      {"URLInfoAbout", std::string(site)},
      {"DisplayVersion", std::string(versao)},
      {"DisplayIcon", exe + ",0"},
      {"InstallLocation", pastaDoExecutavel(exe)},
      {"UninstallString", textoRemover(exe)},
      // A script removes without a scene, and reads the result in the exit status.
      {"QuietUninstallString", textoRemover(exe) + " --silencioso"},
  };
}

uint32_t tamanhoEstimado(int64_t bytes) {
  if (bytes <= 0) return 0;
  const int64_t kib = bytes / 1024;
  return kib > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(kib);
}

std::string dataInstalacao(const std::tm& dia) {
  return formatar("%04d%02d%02d", dia.tm_year + 1900, dia.tm_mon + 1, dia.tm_mday);
}

Status ligar(Integracao& i, const std::string& exe) {
  auto run = i.registro.abrir(std::string(kChaveRun), true);
  if (!run) return run.erro();
  if (auto r = gravarTexto(*run.valor(), kChaveRun, std::string(kValorRun), textoRun(exe)); !r)
    return r;
  cancelarLimpezaPendente(i.registro);
  // The shortcuts (and the task) only help a program that starts with Windows; their failures are
  // reported but do not undo the Run value.
  if (auto r = criarAtalhos(i.atalhos, exe); !r)
    logf("aviso: não foi possível criar os atalhos: %v", r.erro());
  return sucesso();
}

Status registrarDesinstalar(Integracao& i, const std::string& exe, std::string_view versao,
                            std::string_view site) {
  auto aberta = i.registro.abrir(std::string(kChaveDesinstalar), true);
  if (!aberta) return aberta.erro();
  ChaveUsuario& k = *aberta.valor();
  for (const auto& [nome, valor] : textosDesinstalar(exe, versao, site)) {
    if (auto r = gravarTexto(k, kChaveDesinstalar, nome, valor); !r) return r;
  }
  if (!k.lerTexto("InstallDate")) {
    seFalhou(gravarTexto(k, kChaveDesinstalar, "InstallDate", dataInstalacao(i.hoje())));
  }
  if (auto bytes = i.tamanhoArquivo(exe)) {
    seFalhou(gravarNumero(k, kChaveDesinstalar, "EstimatedSize", tamanhoEstimado(*bytes)));
  }
  seFalhou(gravarNumero(k, kChaveDesinstalar, "NoModify", 1));
  seFalhou(gravarNumero(k, kChaveDesinstalar, "NoRepair", 1));
  return sucesso();
}

Status desligar(Integracao& i) {
  seFalhou(removerAtalhos(i.atalhos));
  if (auto r = i.registro.apagarArvore(std::string(kChaveDesinstalar)); r) {
    logf("registro: apagada HKCU\\%s", kChaveDesinstalar);
  } else if (!r.erro().eh(TipoErro::NaoExiste)) {
    logf("aviso: %v", r.erro());
  }
  auto run = i.registro.abrir(std::string(kChaveRun), false);
  if (!run) return sucesso();
  auto r = run.valor()->apagarValor(std::string(kValorRun));
  if (r) {
    logf("registro: apagado HKCU\\%s %q", kChaveRun, kValorRun);
  } else if (!r.erro().eh(TipoErro::NaoExiste)) {
    return r;
  }
  return sucesso();
}

std::optional<std::string> exeDoRun(Integracao& i) {
  auto run = i.registro.abrir(std::string(kChaveRun), false);
  if (!run) return std::nullopt;
  auto texto = run.valor()->lerTexto(std::string(kValorRun));
  if (!texto) return std::nullopt;
  const std::string& t = texto.valor();
  if (t.size() < 2 || t[0] != '"') return std::nullopt;
  const size_t fim = t.find('"', 1);
  if (fim == std::string::npos) return std::nullopt;
  return t.substr(1, fim - 1);
}

Resultado<PassoTarefa> repararIntegracao(Integracao& i, const std::string& exe) {
  auto run = i.registro.abrir(std::string(kChaveRun), true);
  if (!run) return run.erro();
  auto atual = run.valor()->lerTexto(std::string(kValorRun));
  // Another file in the Run value (or none): the task and the shortcuts may name it too.
  if (!atual || atual.valor() != textoRun(exe)) {
    if (auto r = ligar(i, exe); !r) return r.erro();
    return PassoTarefa::Registrar;
  }
  cancelarLimpezaPendente(i.registro);
  if (auto r = criarAtalhosQueFaltam(i.atalhos, exe); !r)
    logf("aviso: não foi possível criar os atalhos: %v", r.erro());
  return PassoTarefa::SeFaltar;
}

}  // namespace tocaviso
